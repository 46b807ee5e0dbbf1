// The crash reporter's alerts: the question at launch and a report not sent.
#include "AppKit/NSAlert.h"
#include "AppKit/NSApplication.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "FoundationExtensions/ZAKNSObject.Extension.h"
#include "ZAKAppKit/ZAKCrashReporter/ZAKCrashReporter.h"

namespace {

// Looks the key up in the "ZAKCrashReporterAdditional" strings table of the bundle that holds the
// ZAKCrashReporter class.
Ref<NSString> localized(const char* key)
{
    return NSObjectFoundationExt::bundle(ZAKCrashReporter::classRecord())
        ->localizedStringForKey(NSString::stringWithUTF8String(key), ""_ns, "ZAKCrashReporterAdditional"_ns);
}

Ref<NSString> executable()
{
    // Gives an empty string when the main bundle's Info dictionary has no CFBundleExecutable or
    // holds something other than a string there.
    auto name =
        dynamic_ref_cast<NSString>(NSBundle::mainBundle()->infoDictionary()->objectForKey("CFBundleExecutable"_ns));
    return name ? name : ""_ns;
}

}

void ZAKCrashReporter::checkForCrash()
{
    try {
        // Nothing is asked while dateOfCrashLogToOffer answers no date.
        if (!dateOfCrashLogToOffer()) return;
        Ref<NSAlert> alert =
            NSAlert::alertWithMessageText(localized("WANT_TO_SEND_CRASH_TITLE"), localized("WANT_TO_SEND_CRASH_SEND"),
                                          localized("WANT_TO_SEND_CRASH_DONT_SEND"), nullptr,
                                          offerMessage(localized("WANT_TO_SEND_CRASH"), executable()));
        // The alternate button declines; it stores the current date through storeCheckDate, as
        // endDialog does after the dialog. Any other return opens a fresh reporter dialog.
        if (alert->runModal() == NSAlertAlternateReturn) {
            storeCheckDate(NSDate::date());
            return;
        }
        Ref<ZAKCrashReporter> reporter = NSObject::make<ZAKCrashReporter>();
        reporter->showReporterDialog();
    } catch (const NSException& exception) {
        // An NSException raised anywhere in the check is logged with its name and reason and goes
        // no further than here.
        NSLog("Exception during check for crash: %@",
              NSString::stringWithFormat("%@: %@", exception.name(), exception.reason()));
    }
}

void ZAKCrashReporter::runNotSentAlert(ZAKMultipartForm::PostResult result)
{
    // A missing address gets its own message. Every other result that reaches this alert gets the
    // generic one.
    Ref<NSString> message = result == ZAKMultipartForm::PostResult::NoAddress ? localized("CRASH_REPORT_NO_ADDRESS")
                                                                              : localized("CRASH_REPORT_NOT_SENT");
    NSAlert::alertWithMessageText(localized("CRASH_REPORT_NOT_SENT_TITLE"), localized("CRASH_REPORT_OK"), nullptr,
                                  nullptr, message)
        ->runModal();
}
