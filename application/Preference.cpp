/*
 * A window controller for the preferences dialog, loaded from its nib. awakeFromNib fills every
 * control from the user defaults. Each action writes its control's value back to the defaults and,
 * in most cases, posts a notification so that other objects read the new value. The key recorder
 * gets its delegate only after its combination has been filled in.
 */
#include "Preference.h"
#include "Foundation/NSClass.h"

#include "AppDefaults.h"
#include "AppKitExtensions/NSUserDefaults+KQAppKitExtensions.h"
#include "AppNotifications.h"
#include "AppText.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"

NS_CLASS_DEFINE(Preference)

namespace {
Ref<NSUserDefaults> defaults() { return NSUserDefaults::standardUserDefaults(); }
// Posted with no object, so observers registered for the name alone, such as the guideline view,
// receive it.
void post(const char* name)
{
    NSNotificationCenter::defaultCenter()->postNotificationName(NSString::stringWithUTF8String(name), nullptr);
}
}  // namespace

void Preference::describeClass(NSClassMembers<Preference>& m)
{
    m.action("closeDialog:", &Preference::closeDialog);
    m.action("transSliderHasChanged:", &Preference::transSliderHasChanged);
    m.action("radioButtonHasChanged:", &Preference::radioButtonHasChanged);
    m.action("acceptHotKeyHasChanged:", &Preference::acceptHotKeyHasChanged);
    m.action("guidelineColorChanged:", &Preference::guidelineColorChanged);
    m.action("screenColorChanged:", &Preference::screenColorChanged);
    m.outlet("transSlider", &Preference::m_transSlider);
    m.outlet("transValue", &Preference::m_transValue);
    m.outlet("horMatrix", &Preference::m_horMatrix);
    m.outlet("verMatrix", &Preference::m_verMatrix);
    m.outlet("acceptHotKey", &Preference::m_acceptHotKey);
    m.outlet("guideColorWell", &Preference::m_guideColorWell);
    m.outlet("screenColorWell", &Preference::m_screenColorWell);
    m.outlet("keyCodeRecorder", &Preference::m_keyCodeRecorder);
}

Id Preference::init()
{
    initWithWindowNibName("Preferences"_ns);
    setWindowFrameAutosaveName("PreferenceWindow"_ns);
    return this;
}

void Preference::awakeFromNib()
{
    // The window is kept after it closes, so the same controller can show it again.
    window()->setReleasedWhenClosed(false);
    window()->setRoleName("Preferences", WSWindowType::dialog);
    m_transSlider->setIntegerValue(defaults()->integerForKey("TransValue"_ns));
    // The label copies the slider rather than the stored default, so both show one number.
    m_transValue->setIntegerValue(m_transSlider->integerValue());
    // Both matrices are cleared first, so the stored tag alone decides which radio cell is on.
    m_horMatrix->deselectAllCells();
    m_verMatrix->deselectAllCells();
    m_horMatrix->selectCellWithTag(defaults()->integerForKey("HorGuideController"_ns));
    m_verMatrix->selectCellWithTag(defaults()->integerForKey("VerGuideController"_ns));
    m_acceptHotKey->setState(defaults()->boolForKey("AcceptHotKey"_ns) ? NSOnState : NSOffState);
    m_guideColorWell->setColor(AppDefaults::colorForKey("GuidelineColor"));
    m_screenColorWell->setColor(AppDefaults::colorForKey("ScreenColor"));
    m_keyCodeRecorder->setAnimates(true);
    m_keyCodeRecorder->setCanCaptureGlobalHotKeys(true);
    m_keyCodeRecorder->setStyle(0);
    // The modifier comes straight from the defaults, and the key code comes from AppDefaults.
    m_keyCodeRecorder->setKeyCombo(KRMakeKeyCombo(
        static_cast<NSUInteger>(defaults()->integerForKey("GuidelineKeyModifier"_ns)), AppDefaults::hotKeyCode()));
    // Only now: filling the recorder must not register the hot key again.
    m_keyCodeRecorder->setDelegate(Id(this));
}

void Preference::closeDialog(const Id&) { close(); }

void Preference::transSliderHasChanged(const Id&)
{
    const NSInteger value = m_transSlider->integerValue();
    m_transValue->setIntegerValue(value);
    defaults()->setInteger(value, "TransValue"_ns);
    post(NewTransValueNotification);
}

void Preference::radioButtonHasChanged(const Id&)
{
    auto hor = m_horMatrix->selectedCell();
    auto ver = m_verMatrix->selectedCell();
    // With no cell selected, 0 is stored; the guideline view reads 0 as handles at the near edge,
    // and any other value as 24 points in from the far edge.
    defaults()->setInteger(hor ? hor->tag() : 0, "HorGuideController"_ns);
    defaults()->setInteger(ver ? ver->tag() : 0, "VerGuideController"_ns);
    post(GuidelineControllerHasChangedNotification);
}

void Preference::acceptHotKeyHasChanged(const Id&)
{
    // Only stored: no notification is posted for this setting.
    defaults()->setBool(m_acceptHotKey->state() == NSOnState, "AcceptHotKey"_ns);
}

void Preference::guidelineColorChanged(const Id&)
{
    auto color = m_guideColorWell->color();
    // A missing colour leaves the stored colour and every observer untouched.
    if (!color) return;
    NSUserDefaultsAppKitExt::setColor(defaults(), color, "GuidelineColor"_ns);
    // The colour is stored before the notification goes out, because the view's handler reads it
    // back from the defaults.
    defaults()->synchronize();
    post(GuideColorHasChangedNotification);
}

void Preference::screenColorChanged(const Id&)
{
    auto color = m_screenColorWell->color();
    if (!color) return;
    NSUserDefaultsAppKitExt::setColor(defaults(), color, "ScreenColor"_ns);
    defaults()->synchronize();
    post(ScreenColorHasChangedNotification);
}

// The application controller registers the stored combination anew.
void Preference::keyRecorderKeyComboDidChange(const Ref<KRRecorderControl>&, _KeyCombo combo)
{
    // The code and the flags go under two keys; the flags key is the one awakeFromNib reads back
    // as the modifier.
    defaults()->setInteger(combo.code, "GuidelineKeyCode"_ns);
    defaults()->setInteger(static_cast<NSInteger>(combo.flags), "GuidelineKeyModifier"_ns);
    post(HotKeyHasChangedNotification);
}
