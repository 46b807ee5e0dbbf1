// The crash reporter's dialog.
#include "AppKit/NSApplication.h"
#include "AppKit/NSNib.h"
#include "AppKit/NSTextView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSException.h"
#include "FoundationExtensions/ZAKNSStringExtension.h"
#include "ZAKAppKit/ZAKCrashReporter/ZAKCrashReporter.h"

ZAKCrashReporter::ZAKCrashReporter() = default;
ZAKCrashReporter::~ZAKCrashReporter() = default;

Ref<NSWindow> ZAKCrashReporter::reporterWindow() const { return m_reporterWindow; }
void ZAKCrashReporter::setReporterWindow(const Ref<NSWindow>& window) { m_reporterWindow = window; }
Ref<NSTextView> ZAKCrashReporter::reportTextView() const { return m_reportTextView; }
void ZAKCrashReporter::setReportTextView(const Ref<NSTextView>& view) { m_reportTextView = view; }
Ref<NSTextView> ZAKCrashReporter::describeTextView() const { return m_describeTextView; }
void ZAKCrashReporter::setDescribeTextView(const Ref<NSTextView>& view) { m_describeTextView = view; }

// Registers the three outlet setters and the one action under the names the "ZAKCrashReporter" nib
// connects to.
void ZAKCrashReporter::describeClass(NSClassMembers<ZAKCrashReporter>& m)
{
    m.outlet("reporterWindow", &ZAKCrashReporter::setReporterWindow);
    m.outlet("reportTextView", &ZAKCrashReporter::setReportTextView);
    m.outlet("describeTextView", &ZAKCrashReporter::setDescribeTextView);
    m.action("sendActionAbort:", &ZAKCrashReporter::sendActionAbort);
}

Id ZAKCrashReporter::init()
{
    NSObject::init();
    Ref<NSNib> nib = NSNib::alloc<NSNib>()->initWithNibNamed("ZAKCrashReporter"_ns, nullptr);
    Ref<NSArray> objects;
    // Raises an NSException naming the class when the nib is missing, cannot be instantiated, or
    // leaves the reporterWindow outlet unset.
    if (!nib || !nib->instantiateWithOwner(Id(this), &objects) || !m_reporterWindow)
        NSException::raise("View initialization failed",
                           className()->UTF8String() + ": Could not load views resources!");
    // Holds the nib's top-level objects for as long as the reporter lives.
    m_topLevelObjects = objects;
    return Id(this);
}

void ZAKCrashReporter::showReporterDialog()
{
    // The report view shows the last crash report, a blank line, then the console log. The user
    // may edit both views, and sendActionAbort sends them as they then stand.
    m_reportTextView->setString(NSStringFoundationExt::stringWithStrings({lastCrashReport(), "\n\n"_ns, consoleLog()}));
    m_describeTextView->setString(""_ns);
    // Blocks until endDialog calls stopModal.
    NSApp->runModalForWindow(m_reporterWindow);
}

void ZAKCrashReporter::endDialog()
{
    m_reporterWindow->orderOut(nullptr);
    NSApp->stopModal();
    // The date is stored whether the report was sent or abandoned.
    storeCheckDate(NSDate::date());
}

void ZAKCrashReporter::sendActionAbort(const Id& sender)
{
    // One action serves both buttons. Only a view tagged 1 sends; any other sender, including one
    // that is not a view, just closes the dialog.
    auto control = dynamic_ref_cast<NSView>(sender);
    if (!control || control->tag() != 1) {
        endDialog();
        return;
    }
    // While sending fails, endDialog is not reached, so the dialog stays modal and no check date
    // is stored.
    auto result = sendReport(m_reportTextView->string(), m_describeTextView->string());
    if (result == ZAKMultipartForm::PostResult::Sent) {
        endDialog();
        return;
    }
    // Not sent: keep the dialog, its texts and the log for later.
    runNotSentAlert(result);
}
