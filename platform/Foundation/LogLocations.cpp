/*
 * Works out where this application keeps its state, crash reports and console log: under
 * XDG_STATE_HOME or ~/.local/state, in a folder named after the executable. PathForPlatformLogPath
 * maps the crash reporter and per-user console log paths a caller may pass onto those folders, and
 * returns every other path unchanged.
 */
#include "Foundation/LogLocations.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "Foundation/FileSupport.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSProcessInfo.h"

namespace {
// Rejects names that could not be a single path component, so the state folder sits exactly one
// level below its base.
bool usableFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Worked out once, as the main bundle is chosen once per process and the
// console log asks for the name on every line. Never destroyed: threads may
// log while the process ends, after the static objects are gone.
const std::string& executableName()
{
    // The lambda runs once under static initialization. It tries the bundle's executable name
    // first, then the process name, and falls back to "unknown".
    static const std::string* name = [] {
        auto info = NSBundle::mainBundle()->infoDictionary();
        auto executable = dynamic_ref_cast<NSString>(info->objectForKey("CFBundleExecutable"_ns));
        if (executable && usableFileName(executable->UTF8String())) return new std::string(executable->UTF8String());
        std::string process = NSProcessInfo::processInfo()->processName()->UTF8String();
        return new std::string(usableFileName(process) ? process : "unknown");
    }();
    return *name;
}
}

Ref<NSString> ApplicationExecutableName() { return FileSupport::stringFromFileSystem(executableName()); }

Ref<NSString> ApplicationStateDirectory()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored. Example: XDG_STATE_HOME=/s/ with executable App gives
    // /s/App.
    const std::string base =
        state && state[0] == '/' ? state : FileSupport::join(FileSupport::homeDirectory(), ".local/state");
    return FileSupport::stringFromFileSystem(std::string(FileSupport::withoutTrailingSlashes(base)) + "/" +
                                             executableName());
}

Ref<NSString> CrashReporterDirectory()
{
    return ApplicationStateDirectory()->stringByAppendingPathComponent("CrashReporter"_ns);
}

Ref<NSString> ConsoleLogPath() { return ApplicationStateDirectory()->stringByAppendingPathComponent("console.log"_ns); }

Ref<NSString> PathForPlatformLogPath(const Ref<NSString>& path)
{
    if (!path) return nullptr;
    std::string p = path->UTF8String();
    std::string home = NSHomeDirectory()->UTF8String();
    // Both the tilde form and the expanded home form are matched, and whatever lies below the
    // prefix is appended to this application's crash reporter folder.
    for (const std::string& prefix :
         {std::string("~/Library/Logs/CrashReporter"), home + "/Library/Logs/CrashReporter"})
        if (auto rest = FileSupport::pathBelow(p, prefix))
            return NSString::stringWithUTF8String(CrashReporterDirectory()->UTF8String() + *rest);

    const std::string console = "/Library/Logs/Console/";
    // Matches /Library/Logs/Console/<digits>/console.log, where the middle part must be all
    // digits. For example, /Library/Logs/Console/123/console.log maps to this application's
    // console log.
    if (p.starts_with(console) && p.ends_with("/console.log")) {
        std::string user = p.substr(console.size(), p.size() - console.size() - std::string("/console.log").size());
        if (!user.empty() && std::all_of(user.begin(), user.end(), [](unsigned char c) { return std::isdigit(c); }))
            return ConsoleLogPath();
    }
    // Any other path is returned as given.
    return path;
}
