/*
 * Shows an NSAlert as a sheet or modally and turns its ending into a completion block, honouring a
 * per-identifier "do not show again" flag in the standard user defaults. The entry point checks
 * suppression first. Otherwise it creates a runner, attaches it to the alert by association so the
 * alert keeps it while shown, and starts it. The runner receives the did-end message by selector,
 * maps the code, records a ticked suppression box, detaches itself and calls the block.
 */
#include "AppKitExtensions/ZAKNSAlert.Extensions.h"

#include "AppKit/NSApplicationSheets.h"
#include "Foundation/NSAssertionHandler.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSObjectAssociation.h"
#include "Foundation/NSUserDefaults.h"
#include "FoundationExtensions/NSUserDefaults+ZAKAppKitSuppressAlertsAndWarnings.h"

NS_CLASS_DEFINE(_ZAKAlertSheetCompletionHandlerRunner)

namespace {

// The association's key: this variable's address.
const char kRunnerKey = 0;
// One name serves both the registration in describeClass and the sheet's did-end selector, so the
// two always agree.
constexpr char kDidEndSelector[] = "alertDidEnd:returnCode:contextInfo:";

// First button 1, second button 0; aborts, third buttons and anything else give -1.
NSInteger blockCodeForPlatformCode(NSInteger code)
{
    if (code == NSAlertFirstButtonReturn) return 1;
    if (code == NSAlertSecondButtonReturn) return 0;
    return -1;
}

}  // namespace

namespace NSAlertAppKitExt {

Ref<_ZAKAlertSheetCompletionHandlerRunner> myZAKAlertSheetCompletionHandlerRunner(const Ref<NSAlert>& alert)
{
    return dynamic_ref_cast<_ZAKAlertSheetCompletionHandlerRunner>(objc_getAssociatedObject(alert, &kRunnerKey));
}

void setMyZAKAlertSheetCompletionHandlerRunner(const Ref<NSAlert>& alert,
                                               const Ref<_ZAKAlertSheetCompletionHandlerRunner>& runner)
{
    // A retaining association: the alert owns its runner until alertDidEnd clears it.
    objc_setAssociatedObject(alert, &kRunnerKey, runner, OBJC_ASSOCIATION_RETAIN_NONATOMIC);
}

void zakBeginSheetModalForWindow(const Ref<NSAlert>& alert, const Ref<NSWindow>& window,
                                 const Ref<NSString>& suppressAlertIdentifier, NSInteger returnCodeOnSuppress,
                                 const ZAKAlertCompletionHandler& completionHandler)
{
    if (!alert) return;
    // With an identifier the check box is always offered. A suppressed alert never shows, and its
    // block runs at once with the caller's code, unmapped.
    if (suppressAlertIdentifier) {
        alert->setShowsSuppressionButton(true);
        if (!NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(NSUserDefaults::standardUserDefaults(),
                                                                        suppressAlertIdentifier)) {
            if (completionHandler) completionHandler(alert, returnCodeOnSuppress);
            return;
        }
    }
    auto runner = NSObject::alloc<_ZAKAlertSheetCompletionHandlerRunner>()->initWithAlert(
        alert, suppressAlertIdentifier, returnCodeOnSuppress, completionHandler);
    // Attached before starting, so the alert already holds the runner when the sheet or modal run
    // begins.
    setMyZAKAlertSheetCompletionHandlerRunner(alert, runner);
    runner->startOnWindow(window);
}

}  // namespace NSAlertExt

void _ZAKAlertSheetCompletionHandlerRunner::describeClass(NSClassMembers<_ZAKAlertSheetCompletionHandlerRunner>& m)
{
    // Registering the action routes the did-end message, sent by name, to alertDidEndAction.
    m.action(kDidEndSelector, &_ZAKAlertSheetCompletionHandlerRunner::alertDidEndAction);
}

void _ZAKAlertSheetCompletionHandlerRunner::alertDidEndAction(const Id& alert, const Id& code)
{
    auto number = dynamic_ref_cast<NSNumber>(code);
    // A code that is not a number counts as an abort, which the block sees as -1.
    alertDidEnd(dynamic_ref_cast<NSAlert>(alert), number ? number->integerValue() : NSModalResponseAbort, nullptr);
}

Ref<_ZAKAlertSheetCompletionHandlerRunner> _ZAKAlertSheetCompletionHandlerRunner::initWithAlert(
    const Ref<NSAlert>& alert, const Ref<NSString>& suppressAlertIdentifier, NSInteger returnCodeOnSuppress,
    const ZAKAlertCompletionHandler& completionHandler)
{
    m_alert = alert;
    m_completionHandler = completionHandler;
    // The copy keeps later changes to a mutable identifier from changing which flag gets written.
    m_suppressIdentifier = suppressAlertIdentifier ? NSString::stringWithString(suppressAlertIdentifier) : nullptr;
    m_suppressReturnCode = returnCodeOnSuppress;
    return Ref<_ZAKAlertSheetCompletionHandlerRunner>(this);
}

void _ZAKAlertSheetCompletionHandlerRunner::startOnWindow(const Ref<NSWindow>& window)
{
    // This reference keeps the runner alive through alertDidEnd, which drops the alert's hold on
    // it.
    Ref<_ZAKAlertSheetCompletionHandlerRunner> self(this);
    if (!window) {
        // Without a window the alert runs modally, and the block runs before this returns.
        const NSInteger code = m_alert->runModal();
        alertDidEnd(m_alert, code, nullptr);
        return;
    }
    m_alert->beginSheetModalForWindow(window, Id(this), kDidEndSelector, nullptr);
    // A window that already shows a sheet takes no second one: the alert
    // ended unseen, and the caller hears so rather than waiting forever.
    if (m_alert && !NSApplicationExt::isSheet(m_alert->window())) alertDidEnd(m_alert, NSModalResponseAbort, nullptr);
}

void _ZAKAlertSheetCompletionHandlerRunner::alertDidEnd(const Ref<NSAlert>& endedAlert, NSInteger returnCode, void*)
{
    // A copy: the caller may pass the runner's own reference, which goes below.
    const Ref<NSAlert> alert = endedAlert;
    // An alert other than the runner's own is reported and ignored; the block is not called.
    if (alert != m_alert) {
        NSAssertionHandler::currentHandler()->handleFailureInMethod(
            kDidEndSelector, this, "AppKitExtensions/ZAKNSAlert.Extensions.cpp"_ns, __LINE__,
            "Got a alert different from what I expected -- This should never happen"_ns);
        return;
    }
    Ref<_ZAKAlertSheetCompletionHandlerRunner> self(this);
    const NSInteger code = blockCodeForPlatformCode(returnCode);
    // A ticked box matters only when an identifier was given; it then records the alert as not to
    // be shown.
    if (m_suppressIdentifier && alert->suppressionButton()->state() == NSOnState)
        NSUserDefaultsFoundationExt::setShowState(NSUserDefaults::standardUserDefaults(), false, m_suppressIdentifier);
    // The block is taken out and the runner's state cleared before the call, so it runs once. A
    // repeated ending no longer matches m_alert.
    auto handler = std::move(m_completionHandler);
    m_completionHandler = nullptr;
    // The alert and its runner part here: each held the other while shown.
    NSAlertAppKitExt::setMyZAKAlertSheetCompletionHandlerRunner(alert, nullptr);
    m_alert = nullptr;
    if (handler) handler(alert, code);
}

void ZAKBeginAlertSheetWithText(const Ref<NSString>& messageText, const Ref<NSString>& defaultButton,
                                const Ref<NSString>& alternateButton, const Ref<NSString>& otherButton,
                                const Ref<NSWindow>& window, const Ref<NSString>& suppressAlertIdentifier,
                                NSInteger returnCodeOnSuppress, const ZAKAlertCompletionHandler& completionHandler,
                                const Ref<NSString>& informativeText)
{
    // Buttons are added in order, skipping nil ones, so the default button is the first and maps
    // to 1.
    auto alert = NSObject::make<NSAlert>();
    alert->setMessageText(messageText);
    alert->addButtonWithTitle(defaultButton);
    if (alternateButton) alert->addButtonWithTitle(alternateButton);
    if (otherButton) alert->addButtonWithTitle(otherButton);
    alert->setInformativeText(informativeText);
    NSAlertAppKitExt::zakBeginSheetModalForWindow(alert, window, suppressAlertIdentifier, returnCodeOnSuppress,
                                                  completionHandler);
}
