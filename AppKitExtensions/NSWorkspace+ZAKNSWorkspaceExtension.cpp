/*
 * Handles the running program's place on the desktop: its task-bar presence, its entry among the
 * user's login items, and passing a prepared e-mail to the user's mail program. The helpers find
 * the executable through /proc/self/exe and take the display name and identifier from the main
 * bundle, falling back to the process name. They also escape text for script string literals. The
 * login-item calls match each item's resolved path against the executable's path. Mail builds one
 * script, chosen by the name of the "mailto:" handler, then compiles and runs it. Hiding the icon
 * asks the user first and, on agreement, arranges a relaunch with the same arguments before
 * terminating.
 */
#include "AppKitExtensions/NSWorkspace+ZAKNSWorkspaceExtension.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "AppKit/NSAlert.h"
#include "AppKit/NSApplication.h"
#include "Carbon/Processes.h"
#include "Carbon/SystemUIMode.h"
#include "Foundation/ChildProcess.h"
#include "Foundation/LSInfo.h"
#include "Foundation/LSSharedFileList.h"
#include "Foundation/NSAppleScript.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSURL.h"

namespace {

std::string ownExecutablePath()
{
    // realpath resolves the link to an absolute path in malloc'd memory, which is freed once
    // copied. Failure yields an empty string, which the login-item checks treat as matching
    // nothing.
    char* real = realpath("/proc/self/exe", nullptr);
    if (!real) return {};
    std::string path = real;
    free(real);
    return path;
}

std::string text(const Id& value)
{
    auto s = dynamic_ref_cast<NSString>(value);
    // A value that is not a string, or is an empty one, gives "", so the caller moves on to its
    // next choice.
    return s && s->length() ? s->UTF8String() : "";
}

// The name the desktop shows for the application.
std::string applicationDisplayName()
{
    auto bundle = NSBundle::mainBundle();
    // The display name wins over the bundle name. With no display name and a bundle name of "Foo",
    // the answer is "Foo". With neither, the process name is used.
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"})
        if (auto name = text(bundle->objectForInfoDictionaryKey(NSString::stringWithUTF8String(key))); !name.empty())
            return name;
    return NSProcessInfo::processInfo()->processName()->UTF8String();
}

std::string applicationIdentifier()
{
    auto identifier = text(NSBundle::mainBundle()->bundleIdentifier());
    // An empty or missing bundle identifier falls back to the process name, so the login item
    // always gets some identifier.
    return identifier.empty() ? NSProcessInfo::processInfo()->processName()->UTF8String() : identifier;
}

// The value as the inside of a script's string literal.
std::string literal(const Ref<NSString>& value)
{
    std::string out;
    // Escaping works byte by byte on the UTF-8 form: a"b\c becomes a\"b\\c. A nil value gives an
    // empty literal. UTF-8 continuation bytes are never quote or backslash bytes.
    for (char c : value ? value->UTF8String() : std::string()) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

enum class MailProgram { Entourage, Mailsmith, Mail };

MailProgram defaultMailProgram()
{
    // The handler's file name, without its directory and extension, is searched case-insensitively
    // for each program's name in turn. No handler, or a name matching neither, chooses the system
    // mail program's script.
    auto application = LSGetApplicationForURL(NSURL::URLWithString("mailto:"_ns));
    auto name = application ? application->path()->lastPathComponent()->stringByDeletingPathExtension() : nullptr;
    if (!name) return MailProgram::Mail;
    if (name->rangeOfString("Entourage"_ns, NSCaseInsensitiveSearch).location != NSNotFound)
        return MailProgram::Entourage;
    if (name->rangeOfString("Mailsmith"_ns, NSCaseInsensitiveSearch).location != NSNotFound)
        return MailProgram::Mailsmith;
    return MailProgram::Mail;
}

Ref<NSString> localized(const char* key)
{
    // Strings come from the ZAKLocalizable table with an empty default value.
    return NSBundle::mainBundle()->localizedStringForKey(NSString::stringWithUTF8String(key), ""_ns,
                                                         "ZAKLocalizable"_ns);
}

// The program's own executable with the arguments it was started with.
std::vector<std::string> relaunchArguments()
{
    // Element 0 is the resolved executable rather than the original argv[0]. Arguments from index
    // 1 are kept in order, and entries that are not strings are skipped.
    std::vector<std::string> argv{ownExecutablePath()};
    auto arguments = NSProcessInfo::processInfo()->arguments();
    for (NSUInteger i = 1; arguments && i < arguments->count(); ++i)
        if (auto a = dynamic_ref_cast<NSString>(arguments->objectAtIndex(i))) argv.push_back(a->UTF8String());
    return argv;
}

}

namespace NSWorkspaceAppKitExt {

void setShowsDockIcon(const Ref<NSWorkspace>& workspace, bool flag)
{
    // Showing the icon takes effect at once: the process becomes a foreground application in the
    // normal UI mode and is brought to the front.
    if (flag) {
        ProcessSerialNumber psn;
        GetCurrentProcess(&psn);
        TransformProcessType(&psn, kProcessTransformToForegroundApplication);
        SetSystemUIMode(kUIModeNormal, 0);
        // There is no Dock to start here: the lookup finds no application.
        workspace->launchAppWithBundleIdentifier("com.apple.dock"_ns, NSWorkspaceLaunchAsync, nullptr, nullptr);
        NSApplication::sharedApplication()->activateIgnoringOtherApps(true);
        return;
    }
    auto alert = NSObject::make<NSAlert>();
    alert->setAlertStyle(NSWarningAlertStyle);
    alert->addButtonWithTitle(localized("ZAKLRelaunchNow"));
    // Escape answers "Later", the choice that changes nothing, as it would
    // a Cancel button.
    alert->addButtonWithTitle(localized("ZAKLLater"))->setKeyEquivalent("\x1b"_ns);
    alert->setMessageText(NSString::stringWithFormat(localized("ZAKLRelaunchAlertTitle"),
                                                     NSString::stringWithUTF8String(applicationDisplayName())));
    alert->setInformativeText(localized("ZAKLRelaunchAlertText"));
    // Only the first button, "Relaunch Now", goes on; "Later" or any other ending leaves
    // everything as it was.
    if (alert->runModal() != NSAlertFirstButtonReturn) return;
    // Without the helper that starts the new process the application keeps
    // running rather than ending for good.
    if (!ChildProcess::launchAfterExit(relaunchArguments())) {
        NSLog("Could not relaunch %@", NSString::stringWithUTF8String(ownExecutablePath()));
        return;
    }
    // Termination comes only after the relaunch helper was arranged, so the program is never left
    // stopped with nothing to start it again.
    NSApplication::sharedApplication()->terminate(nullptr);
}

Ref<NSString> mailToScript(const Ref<NSString>& to, const Ref<NSString>& subject, const Ref<NSString>& body,
                           const Ref<NSArray>& attachments)
{
    // Attachment paths are escaped once up front because every branch writes them. Entries that
    // are not strings are dropped.
    std::vector<std::string> files;
    if (attachments)
        for (NSUInteger i = 0; i < attachments->count(); ++i)
            if (auto path = dynamic_ref_cast<NSString>(attachments->objectAtIndex(i))) files.push_back(literal(path));
    std::string s;
    // Each branch opens a tell block and makes a message with the subject, so a nil subject gives
    // an empty one. Inside a nested tell, the recipient and body lines appear only when those
    // values are given.
    switch (defaultMailProgram()) {
    case MailProgram::Entourage:
        s = "tell application \"Microsoft Entourage\"\nactivate\n";
        s += "set m to make new draft window with properties {subject: \"" + literal(subject) + "\"}\ntell m\n";
        if (to)
            s += "set recipient to {address:{address: \"" + literal(to) + "\", display name: \"" + literal(to) +
                 "\"}, recipient type:to recipient}\n";
        if (body) s += "set content to \"" + literal(body) + "\"\n";
        for (const auto& f : files) s += "make new attachment with properties {file:POSIX file \"" + f + "\"}\n";
        s += "end tell\nend tell\n";
        break;
    case MailProgram::Mailsmith:
        s = "tell application \"Mailsmith\"\nactivate\n";
        s += "set m to make new message window with properties {subject: \"" + literal(subject) + "\"}\ntell m\n";
        if (to) s += "make new to_recipient at end with properties {address: \"" + literal(to) + "\"}\n";
        if (body) s += "set contents to \"" + literal(body) + "\"\n";
        for (const auto& f : files) s += "make new enclosure with properties {file:POSIX file \"" + f + "\"}\n";
        s += "end tell\nend tell\n";
        break;
    case MailProgram::Mail:
        s = "tell application \"Mail\"\nactivate\n";
        s += "set m to make new outgoing message with properties {subject: \"" + literal(subject) +
             "\", visible:true}\ntell m\n";
        if (to)
            s += "make new to recipient at end of to recipients with properties {address: \"" + literal(to) + "\"}\n";
        if (body) s += "set content to \"" + literal(body) + "\"\n";
        // The system program takes attachments as characters inserted after the end of the
        // content, hence a third tell level and the extra "end tell".
        s += "tell its content\n";
        for (const auto& f : files)
            s += "make new attachment at after last character with properties {file name:\"" + f + "\"}\n";
        s += "end tell\nend tell\nend tell\n";
        break;
    }
    return NSString::stringWithUTF8String(s);
}

bool emailTo(const Ref<NSWorkspace>&, const Ref<NSString>& to, const Ref<NSString>& subject, const Ref<NSString>& body,
             const Ref<NSArray>& attachments)
{
    // Compiling first keeps compile failures apart from run failures in the log. Each step fills
    // the error dictionary only when it fails.
    auto script = NSObject::alloc<NSAppleScript>()->initWithSource(mailToScript(to, subject, body, attachments));
    Ref<NSDictionary> error;
    if (!script->compileAndReturnError(&error)) {
        NSLog("Error compiling mail to script: %@", error);
        return false;
    }
    if (!script->executeAndReturnError(&error)) {
        NSLog("Error running mail to script: %@", error);
        return false;
    }
    return true;
}

bool isAppRegisteredAsLoginItem(const Ref<NSWorkspace>&)
{
    // With no login-item list, the answer is simply NO.
    auto list = LSSharedFileList::sessionLoginItems();
    if (!list) return false;
    const std::string own = ownExecutablePath();
    // The non-empty check keeps an unresolved executable path from matching items whose resolved
    // path is also empty.
    for (const auto& item : list->snapshot())
        if (!own.empty() && item.resolvedPath == own) return true;
    return false;
}

void addAppAsLoginItem(const Ref<NSWorkspace>&)
{
    auto list = LSSharedFileList::sessionLoginItems();
    if (!list) return;
    // The item is appended at the end under the program's identifier and display name, pointing at
    // the resolved executable.
    list->insertItemLast(applicationIdentifier(), applicationDisplayName(), ownExecutablePath());
}

void removeAppFromLoginItem(const Ref<NSWorkspace>&)
{
    auto list = LSSharedFileList::sessionLoginItems();
    if (!list) return;
    const std::string own = ownExecutablePath();
    for (const auto& item : list->snapshot())
        if (!own.empty() && item.resolvedPath == own) list->removeItem(item);
}

}
