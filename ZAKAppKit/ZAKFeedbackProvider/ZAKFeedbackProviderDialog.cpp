// The feedback dialog and its alerts.
#include "AppKit/NSAlert.h"
#include "AppKit/NSApplication.h"
#include "AppKit/NSNib.h"
#include "AppKit/NSWorkspace.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSURL.h"
#include "FoundationExtensions/ZAKNSObject.Extension.h"
#include "ZAKAppKit/ZAKFeedbackProvider/ZAKFeedbackProvider.h"

namespace {

// Looks the key up in the "ZAKFeedbackProviderAdditional" strings table of the bundle that holds
// the ZAKFeedbackProvider class.
Ref<NSString> localized(const char* key)
{
    return NSObjectFoundationExt::bundle(ZAKFeedbackProvider::classRecord())
        ->localizedStringForKey(NSString::stringWithUTF8String(key), ""_ns, "ZAKFeedbackProviderAdditional"_ns);
}

// The texts are shown as they stand, never used as formats.
void runAlert(const char* title, const Ref<NSString>& message)
{
    // Only the title is a key here. The message comes already localized from the caller, and the
    // single button is the localized OK.
    NSAlert::alertWithMessageText(localized(title), localized("FEEDBACK_OK"), nullptr, nullptr, message)->runModal();
}

}

// Registers the outlet setters and the actions under the names the "ZAKFeedbackProvider" nib
// connects to.
void ZAKFeedbackProvider::describeClass(NSClassMembers<ZAKFeedbackProvider>& m)
{
    m.outlet("feedbackWindow", &ZAKFeedbackProvider::setFeedbackWindow);
    m.outlet("subjectField", &ZAKFeedbackProvider::setSubjectField);
    m.outlet("emailAdress", &ZAKFeedbackProvider::setEmailAdress);
    m.outlet("messageText", &ZAKFeedbackProvider::setMessageText);
    m.outlet("sendMeACopyButton", &ZAKFeedbackProvider::setSendMeACopyButton);
    m.action("sendFeedbackButtonAction:", &ZAKFeedbackProvider::sendFeedbackButtonAction);
    m.action("closeFeedbackWindow:", &ZAKFeedbackProvider::closeFeedbackWindow);
    m.action("openURL:", &ZAKFeedbackProvider::openURL);
}

void ZAKFeedbackProvider::showFeedbackProviderDialog()
{
    // Again here: a fresh set of standard defaults has lost the registration.
    initialize();
    // Each call makes a new provider, whose dialog is filled afresh.
    auto provider = NSObject::make<ZAKFeedbackProvider>();
    provider->showDialog();
}

Id ZAKFeedbackProvider::init()
{
    NSObject::init();
    Ref<NSNib> nib = NSNib::alloc<NSNib>()->initWithNibNamed("ZAKFeedbackProvider"_ns, nullptr);
    Ref<NSArray> objects;
    if (!nib || !nib->instantiateWithOwner(Id(this), &objects) || !m_feedbackWindow)
        NSException::raise("View initialization failed", "ZAKFeedbackProvider: Could not load views resources!");
    m_topLevelObjects = objects;
    return Id(this);
}

Ref<NSString> ZAKFeedbackProvider::message() const
{
    // An empty string when the text view outlet is unset or holds no string; setMessage likewise
    // does nothing without the view.
    auto text = m_messageText ? m_messageText->string() : nullptr;
    return text ? text : ""_ns;
}

void ZAKFeedbackProvider::setMessage(const Ref<NSString>& text)
{
    if (m_messageText) m_messageText->setString(text);
}

void ZAKFeedbackProvider::showDialog()
{
    // The copy check box and the address come back as rememberSender last stored them. The message
    // is cleared and the first subject is chosen.
    m_sendMeACopyButton->setState(rememberedSendMeACopy() ? NSOnState : NSOffState);
    m_emailAdress->setStringValue(rememberedAddress());
    setMessage(""_ns);
    m_subjectField->selectItemAtIndex(0);
    // Blocks until closeFeedbackWindow calls stopModal.
    NSApp->runModalForWindow(m_feedbackWindow);
}

void ZAKFeedbackProvider::sendFeedbackButtonAction(const Id& sender)
{
    Ref<NSString> text = message();
    Ref<NSString> address = m_emailAdress->stringValue();
    Ref<NSString> subject = subjectWithPrefix(m_subjectField->stringValue());
    // Making the window first responder ends any editing still in progress in the dialog's fields.
    m_feedbackWindow->makeFirstResponder(m_feedbackWindow);
    bool sendMeACopy = m_sendMeACopyButton->state() != NSOffState;
    // Remembered before sending, so the address and the copy choice return next time even when
    // sending fails.
    rememberSender(address, sendMeACopy);
    auto result = sendFeedback(subject, address, text, sendMeACopy);
    if (result == ZAKMultipartForm::PostResult::Sent) {
        // On success the dialog closes before the success alert. On failure it stays open with its
        // texts for another try, and a missing address gets its own message.
        closeFeedbackWindow(sender);
        runAlert("FEEDBACK_SUCCESS_TITLE", localized("FEEDBACK_SUCCESS_MESSAGE"));
        return;
    }
    runAlert("FEEDBACK_ERROR_TITLE",
             localized(result == ZAKMultipartForm::PostResult::NoAddress ? "FEEDBACK_NO_ADDRESS_MESSAGE"
                                                                         : "FEEDBACK_ERROR_MESSAGE"));
}

void ZAKFeedbackProvider::closeFeedbackWindow(const Id&)
{
    // Clears the message and resets the subject, so a later showing does not start from them.
    setMessage(""_ns);
    m_subjectField->selectItemAtIndex(0);
    m_feedbackWindow->orderOut(nullptr);
    NSApp->stopModal();
}

void ZAKFeedbackProvider::openURL(const Id& sender)
{
    Ref<NSDictionary> info = NSBundle::mainBundle()->infoDictionary();
    auto address = info ? dynamic_ref_cast<NSString>(info->objectForKey("ZAKFeedbackURL"_ns)) : nullptr;
    Ref<NSURL> url = address ? NSURL::URLWithString(address) : nullptr;
    if (url) NSWorkspace::sharedWorkspace()->openURL(url);
    else NSLog("No web page for feedback is configured (ZAKFeedbackURL)");
    // The dialog closes whether or not a page was opened.
    closeFeedbackWindow(sender);
}
