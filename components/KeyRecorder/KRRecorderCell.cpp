/*
 * Implements a key-combination recorder cell: it shows the current combination, records a new one
 * from key events, and has an on-cell button to clear the combination or cancel recording. A click
 * or a space starts recording, possibly through a short animated transition. While recording,
 * flagsChanged and a polling timer keep the held modifiers on show. performKeyEquivalent then
 * stores the pressed combination, cancels, or shows a conflict found by the validator, which asks
 * this cell's delegate. Combinations from setKeyCombo, recording and loadCombo are filtered by the
 * allowed and required flags and announced to the delegate; with an autosave name, they are also
 * kept in user defaults.
 */
#include "KeyRecorder/KRRecorderCell.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSWindow.h"
#include "Carbon/SymbolicHotKeys.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"
#include "Foundation/NSUserDefaultsController.h"
#include "KeyRecorder/KRKeyNaming.h"
#include "KeyRecorder/KRSharedImageProvider.h"
#include "KeyRecorder/NSAlertKRAdditions.h"

NS_CLASS_DEFINE(KRRecorderCell)

namespace {

// The same bit as the function-key flag in KRKeyNaming; it is ignored when deciding whether a
// cancel key was pressed alone.
constexpr NSUInteger kFunctionKey = 0x800000;
constexpr const char* kSystemColorsDidChange = "NSSystemColorsDidChangeNotification";

// The defaults key for an autosave name; for example, "Main" gives "KeyRecorder Main".
Ref<NSString> autosaveKey(const Ref<NSString>& name) { return NSString::stringWithFormat("KeyRecorder %@", name); }

}

// These selector names must match the strings passed to addObserver and performSelectorAfterDelay;
// otherwise the colour notification and the animation ticks reach nothing.
void KRRecorderCell::describeClass(NSClassMembers<KRRecorderCell>& m)
{
    m.action("systemColorsDidChange:", &KRRecorderCell::systemColorsDidChange);
    m.action("_transitionTick", &KRRecorderCell::transitionTick);
}

KRRecorderCell::~KRRecorderCell()
{
    // The notification centre drops registrations of dead observers itself.
    // Never leave the desktop's shortcuts suspended behind a dead recorder.
    if (m_hotKeyModeToken) PopSymbolicHotKeyMode(m_hotKeyModeToken);
}

Id KRRecorderCell::init()
{
    NSActionCell::init();
    privateInit();
    return this;
}

// Shared by init and initWithCoder. The validator reports conflicts back through this cell, and by
// default every modifier is allowed and none is required. Key codes in m_cancelCharacterSet are
// handled as cancel keys by performKeyEquivalent. loadCombo at the end does nothing until an
// autosave name is set, which is why initWithCoder calls it again.
void KRRecorderCell::privateInit()
{
    m_validator = alloc<KRValidator>()->initWithDelegate(this);
    m_keyCombo = {};
    m_allowedFlags = KRAllModifierFlags;
    m_requiredFlags = 0;
    m_recordingFlags = 0;
    m_allowsKeyOnly = false;
    m_escapeKeysRecord = false;
    m_isRecording = false;
    m_cancelCharacterSet = {53, 51, 117};
    makeRecordingGradient();
    NSNotificationCenter::defaultCenter()->addObserver(
        this, "systemColorsDidChange:", NSString::stringWithUTF8String(kSystemColorsDidChange), nullptr);
    loadCombo();
}

void KRRecorderCell::makeRecordingGradient()
{
    // Runs from a 0.2 shadow to a 0.2 highlight of the alternate selection colour, both at 0.9
    // alpha; systemColorsDidChange rebuilds it when the system colours change.
    const Ref<NSColor> base = NSColor::alternateSelectedControlColor();
    m_recordingGradient =
        NSGradient::initWithStartingColor(base->shadowWithLevel(0.2)->colorWithAlphaComponent(0.9),
                                          base->highlightWithLevel(0.2)->colorWithAlphaComponent(0.9));
}

void KRRecorderCell::systemColorsDidChange(const Id&) { makeRecordingGradient(); }

void KRRecorderCell::redraw() const
{
    if (const Ref<NSView> view = controlView()) view->setNeedsDisplay(true);
}

// --- Flags ---

NSUInteger KRRecorderCell::filteredCocoaFlags(NSUInteger flags) const
{
    // Each of the five bits is kept if it is required, or if it is both held and allowed; nothing
    // else survives. For example, with command and shift allowed, control required, and command
    // plus option held (0x180000), the result is command plus control (0x140000).
    NSUInteger result = 0;
    const NSUInteger held = flags & m_allowedFlags;
    for (NSUInteger bit :
         {NSUInteger(0x100000), NSUInteger(0x80000), NSUInteger(0x40000), NSUInteger(0x20000), kFunctionKey})
        if ((m_requiredFlags & bit) || (held & bit)) result |= bit;
    return result;
}

bool KRRecorderCell::validModifierFlags(NSUInteger flags) const
{
    // With key-only combinations allowed, any flags pass; otherwise at least one bit of
    // KRAllModifierFlags must be set.
    return m_allowsKeyOnly || (flags & KRAllModifierFlags) != 0;
}

NSUInteger KRRecorderCell::filteredCocoaToCarbonFlags(NSUInteger flags) const
{
    return KRModifiersToCarbon(filteredCocoaFlags(flags));
}

bool KRRecorderCell::isEmpty() const
{
    // Empty when the flags fail the modifier rule, or when the key code has no name or an empty
    // one.
    if (!validModifierFlags(m_keyCombo.flags)) return true;
    const Ref<NSString> name = KRKeyNameForCode(m_keyCombo.code);
    return !name || name->length() == 0;
}

// --- Settings ---

void KRRecorderCell::setStyle(int32_t style) { m_style = style == 1 ? 1 : 0; }

void KRRecorderCell::setAllowsKeyOnly(bool allowsKeyOnly, bool escapeKeysRecord)
{
    m_allowsKeyOnly = allowsKeyOnly;
    m_escapeKeysRecord = escapeKeysRecord;
    redraw();
}

// While recording, the flags on show are recomputed from the event being handled. Otherwise the
// stored combination is refiltered, and it is announced and saved only if that changes it and a
// key is set. The recorded characters are kept as they are.
void KRRecorderCell::setAllowedFlags(NSUInteger flags)
{
    m_allowedFlags = flags;
    if (m_isRecording) {
        const Ref<NSEvent> current = NSApp ? NSApp->currentEvent() : nullptr;
        m_recordingFlags = filteredCocoaFlags(current ? current->modifierFlags() : 0);
    } else {
        const NSUInteger filtered = filteredCocoaFlags(m_keyCombo.flags);
        if (filtered != m_keyCombo.flags && m_keyCombo.code >= 0) {
            m_keyCombo.flags = filtered;
            tellDelegate();
            saveCombo();
        }
    }
    redraw();
}

void KRRecorderCell::setRequiredFlags(NSUInteger flags)
{
    // Reapplies the allowed flags, so the new requirement reaches the stored combination or the
    // flags on show.
    m_requiredFlags = flags;
    setAllowedFlags(m_allowedFlags);
}

void KRRecorderCell::setAutosaveName(const Ref<NSString>& name)
{
    // Setting the name neither loads nor saves; the combination stays as it is until the next save
    // or load.
    m_autosaveName = name ? NSString::stringWithString(name) : nullptr;
}

// --- The combination ---

void KRRecorderCell::tellDelegate()
{
    // A delegate that does not implement the cell delegate interface hears nothing.
    if (auto* d = dynamic_cast<KRRecorderCellDelegate*>(m_delegate.get().get()))
        d->keyRecorderCellKeyComboDidChange(this, m_keyCombo);
}

void KRRecorderCell::setKeyCombo(_KeyCombo combo)
{
    // Dropping the recorded characters makes keyChars and keyCharsIgnoringModifiers derive from
    // the key code again. The delegate hears first, then defaults are written, then the view
    // redraws.
    m_keyCombo = {filteredCocoaFlags(combo.flags), combo.code};
    m_hasKeyChars = false;
    tellDelegate();
    saveCombo();
    redraw();
}

Ref<NSString> KRRecorderCell::keyComboString() const
{
    // Nil when isEmpty; otherwise the modifier glyphs followed by the key name.
    if (isEmpty()) return nullptr;
    return NSString::stringWithFormat("%@%@", KRGlyphsForCocoaModifiers(m_keyCombo.flags),
                                      KRKeyNameForCode(m_keyCombo.code));
}

Ref<NSString> KRRecorderCell::keyChars() const
{
    return m_hasKeyChars ? m_keyChars : KRKeyNameForCode(m_keyCombo.code);
}

Ref<NSString> KRRecorderCell::keyCharsIgnoringModifiers() const
{
    // Without recorded characters, the character is taken from the current keyboard layout.
    return m_hasKeyChars ? m_keyCharsIgnoringModifiers : KRKeyCharacterForCocoaFlags(m_keyCombo.code, m_keyCombo.flags);
}

// --- Autosave ---

void KRRecorderCell::saveCombo() const
{
    // Nothing is saved without a non-empty autosave name. The flags are written in both schemes,
    // modifierFlags (Cocoa) and modifiers (Carbon); the characters are written only when they came
    // from a real key event.
    if (!m_autosaveName || m_autosaveName->length() == 0) return;
    auto stored = NSMutableDictionary::dictionary();
    // Signed, so that "no key" (-1) reads back as -1.
    stored->setObject(NSNumber::numberWithShort(int16_t(m_keyCombo.code)), "keyCode"_ns);
    stored->setObject(NSNumber::numberWithUnsignedInteger(m_keyCombo.flags), "modifierFlags"_ns);
    stored->setObject(NSNumber::numberWithUnsignedInteger(KRModifiersToCarbon(m_keyCombo.flags)), "modifiers"_ns);
    if (m_hasKeyChars) {
        stored->setObject(m_keyChars ? m_keyChars : NSString::string(), "keyChars"_ns);
        stored->setObject(m_keyCharsIgnoringModifiers ? m_keyCharsIgnoringModifiers : NSString::string(),
                          "keyCharsIgnoringModifiers"_ns);
    }
    NSUserDefaultsController::sharedUserDefaultsController()->values()->setValueForKey(stored,
                                                                                       autosaveKey(m_autosaveName));
}

void KRRecorderCell::loadCombo()
{
    if (!m_autosaveName || m_autosaveName->length() == 0) return;
    const auto stored = dynamic_ref_cast<NSDictionary>(
        NSUserDefaultsController::sharedUserDefaultsController()->values()->valueForKey(autosaveKey(m_autosaveName)));
    // Nothing stored is no shortcut, not key code 0 with the required flags.
    if (!stored) {
        m_keyCombo = {};
        m_hasKeyChars = false;
        tellDelegate();
        redraw();
        return;
    }
    const auto code = dynamic_ref_cast<NSNumber>(stored->objectForKey("keyCode"_ns));
    const auto flags = dynamic_ref_cast<NSNumber>(stored->objectForKey("modifierFlags"_ns));
    const auto carbon = dynamic_ref_cast<NSNumber>(stored->objectForKey("modifiers"_ns));
    // Cocoa flags are preferred, and the Carbon ones are converted only when modifierFlags is
    // missing: modifiers 0x100 alone gives 0x100000. A missing key code reads as 0.
    NSUInteger cocoa = flags ? flags->unsignedIntegerValue() : 0;
    if (!flags && carbon) cocoa = KRModifiersFromCarbon(carbon->unsignedIntegerValue());
    // Filtering adds the required flags to whatever was stored. The loaded combination is
    // announced but not saved back.
    m_keyCombo = {filteredCocoaFlags(cocoa), code ? NSInteger(code->shortValue()) : 0};
    const auto chars = dynamic_ref_cast<NSString>(stored->objectForKey("keyChars"_ns));
    // Recorded characters count as present only when keyChars is stored as a string.
    m_hasKeyChars = static_cast<bool>(chars);
    if (m_hasKeyChars) {
        m_keyChars = chars;
        m_keyCharsIgnoringModifiers = dynamic_ref_cast<NSString>(stored->objectForKey("keyCharsIgnoringModifiers"_ns));
    }
    tellDelegate();
    redraw();
}

// --- Validation ---

bool KRRecorderCell::shortcutValidatorIsKeyCodeAndFlagsTakenReason(const Ref<KRValidator>&, int64_t keyCode,
                                                                   NSUInteger flags, Ref<NSString>* reason)
{
    auto* d = dynamic_cast<KRRecorderCellDelegate*>(m_delegate.get().get());
    // With a missing or non-conforming delegate, nothing is taken.
    return d && d->keyRecorderCellIsKeyCodeAndFlagsTakenReason(this, keyCode, flags, reason);
}

// --- Keys ---

bool KRRecorderCell::controlIsFirstResponder() const
{
    const Ref<NSView> view = controlView();
    const Ref<NSWindow> window = view ? view->window() : nullptr;
    // True only when the control view itself is its window's first responder.
    return window && window->firstResponder().get() == view.get();
}

// Drops the flags on show and returns to display through the possibly animated transition.
void KRRecorderCell::finishRecording()
{
    m_recordingFlags = 0;
    endRecordingTransition();
    resetTrackingRects();
    redraw();
}

bool KRRecorderCell::performKeyEquivalent(const Ref<NSEvent>& event)
{
    // Keeps the cell alive through the delegate callbacks and the modal alert below.
    Ref<KRRecorderCell> keep(this);
    const NSUInteger raw = event->modifierFlags();
    const NSUInteger filtered = filteredCocoaFlags(raw);
    const bool cancelKey = m_cancelCharacterSet.count(event->keyCode()) > 0;
    // A cancel key is judged on the raw flags, so a modifier that is held but not allowed still
    // counts. With key-only combinations off, a bare cancel key is invalid and stops recording.
    const bool valid = validModifierFlags(cancelKey ? raw : filtered);
    const Ref<NSString> characters = event->characters();

    bool record = false;
    // Outside recording, only a space starts it. While recording, a cancel key stops recording
    // when its modifiers fail the rule. It also stops recording when pressed alone, function key
    // aside, while key-only combinations are allowed and escapeKeysRecord is off. Otherwise it is
    // recorded like any other key. A non-cancel key with invalid modifiers is not consumed.
    if (!m_isRecording) {
        if (characters && characters->isEqualToString(" "_ns)) {
            startRecordingTransition();
            return true;
        }
    } else if (cancelKey) {
        const bool keyOnly = (filtered & ~kFunctionKey) == 0;
        if (!valid || (keyOnly && m_allowsKeyOnly && !m_escapeKeysRecord)) {
            finishRecording();
            return true;
        }
        record = true;
    } else if (valid) {
        record = true;
    }

    if (record) {
        const Ref<NSString> ignoring = event->charactersIgnoringModifiers();
        // A key that types nothing beeps and stops recording, keeping the old combination.
        if (!ignoring || ignoring->uppercaseString()->length() == 0) {
            NSBeep();
            finishRecording();
            return true;
        }
        Ref<NSError> error;
        // The validator gets Carbon flags. On a conflict the alert runs modally and recording goes
        // on afterwards, so the user can press another combination.
        if (m_validator->isKeyCodeAndFlagsTaken(event->keyCode(), KRModifiersToCarbon(filtered), &error)) {
            const Ref<NSAlert> alert = NSAlertKeyRecorderExt::alertWithNonRecoverableError(error);
            alert->setAlertStyle(NSCriticalAlertStyle);
            // While this is set, abortRecording does nothing, so recording is not torn down under
            // the alert.
            m_presentingAlert = true;
            // The alert has the keyboard, so no modifier change reaches the
            // recorder while it is up: it follows the keys held instead, and
            // a released key does not stay on show behind the alert.
            auto follow =
                NSTimer::timerWithTimeInterval(0.05, true, [this](const Ref<NSTimer>&) { followHeldModifiers(); });
            // Added in modal-panel mode, the mode in which runModal runs the loop. The timer is
            // invalidated once the alert closes, and the flags are then resynchronised once.
            NSRunLoop::currentRunLoop()->addTimer(follow, NSModalPanelRunLoopMode);
            alert->runModal();
            follow->invalidate();
            m_presentingAlert = false;
            followHeldModifiers();
            return true;
        }
        // An accepted combination has its filtered flags, key code and both character strings
        // stored, announced and saved before recording ends.
        m_keyCombo = {filtered, NSInteger(event->keyCode())};
        m_hasKeyChars = true;
        m_keyChars = characters;
        m_keyCharsIgnoringModifiers = ignoring;
        tellDelegate();
        saveCombo();
        m_comboJustChanged = true;
        finishRecording();
        return true;
    }

    // Not used.
    if (!controlIsFirstResponder()) return false;
    if (!m_isRecording && characters && characters->length() > 0 && characters->characterAtIndex(0) == u' ' &&
        isEnabled())
        startRecordingTransition();
    return false;
}

void KRRecorderCell::followHeldModifiers()
{
    if (!m_isRecording) return;
    // Polls the live modifier state and redraws only when the filtered flags change, so the
    // 0.05-second timer does not redraw continually.
    const NSUInteger held = filteredCocoaFlags(NSEvent::modifierFlagsNow());
    if (held == m_recordingFlags) return;
    m_recordingFlags = held;
    redraw();
}

void KRRecorderCell::flagsChanged(const Ref<NSEvent>& event)
{
    if (!m_isRecording) return;
    // A null event counts as no keys held, which leaves only the required flags.
    m_recordingFlags = filteredCocoaFlags(event ? event->modifierFlags() : 0);
    redraw();
}

// --- Recording ---

void KRRecorderCell::startRecording()
{
    m_isRecording = true;
    // The flags on show start at the required flags. The token check keeps a second start from
    // pushing the hot-key mode twice.
    m_recordingFlags = filteredCocoaFlags(0);
    redraw();
    if (const Ref<NSView> view = controlView()) view->setKeyboardFocusRingNeedsDisplayInRect(view->bounds());
    if (m_globalHotKeys && !m_hotKeyModeToken) m_hotKeyModeToken = PushSymbolicHotKeyMode(kHIHotKeyModeAllDisabled);
}

void KRRecorderCell::endRecording()
{
    m_isRecording = false;
    // Clearing m_comboJustChanged here limits that flag to the span from an accepted key until
    // recording ends.
    m_comboJustChanged = false;
    redraw();
    if (const Ref<NSView> view = controlView()) view->setKeyboardFocusRingNeedsDisplayInRect(view->bounds());
    // Whatever the setting says now: a suspension in force is ended.
    if (m_hotKeyModeToken) {
        PopSymbolicHotKeyMode(m_hotKeyModeToken);
        m_hotKeyModeToken = nullptr;
    }
}

void KRRecorderCell::abortRecording()
{
    // Ignored while a conflict alert is up. Any pending transition is cancelled, even one heading
    // into recording. After that, nothing more happens unless recording is on, in which case it
    // ends at once with no animation.
    if (m_presentingAlert) return;
    if (m_isAnimatingNow) {
        cancelPreviousPerformRequestsWithTarget(this);
        m_isAnimatingNow = false;
        m_transitionProgress = 0;
    }
    if (!m_isRecording) return;
    m_recordingFlags = 0;
    endRecording();
    resetTrackingRects();
}

void KRRecorderCell::startRecordingTransition()
{
    // Without animation, recording starts at once. With it, m_isRecording stays false until the
    // last tick, and pending ticks are cancelled first so that only one chain of ticks runs.
    if (!effectiveIsAnimating()) {
        startRecording();
        return;
    }
    m_isAnimatingTowardsRecording = true;
    m_isAnimatingNow = true;
    m_transitionProgress = 0;
    cancelPreviousPerformRequestsWithTarget(this);
    performSelectorAfterDelay("_transitionTick", nullptr, 1.0 / 30.0);
}

void KRRecorderCell::endRecordingTransition()
{
    if (!effectiveIsAnimating()) {
        endRecording();
        return;
    }
    m_isAnimatingTowardsRecording = false;
    m_isAnimatingNow = true;
    m_transitionProgress = 0;
    cancelPreviousPerformRequestsWithTarget(this);
    performSelectorAfterDelay("_transitionTick", nullptr, 1.0 / 30.0);
}

void KRRecorderCell::transitionTick()
{
    // Each tick adds 2/21, computed in float, and ticks come 1/30 second apart. Ten ticks reach
    // about 0.952 and the eleventh about 1.048, which passes 0.998, so the transition lasts
    // roughly 11/30 second (about 0.37 s).
    m_transitionProgress += double(2.0f / 21.0f);
    if (m_transitionProgress >= 0.998) {
        m_isAnimatingNow = false;
        m_transitionProgress = 0;
        if (m_isAnimatingTowardsRecording) startRecording();
        else endRecording();
        return;
    }
    redraw();
    cancelPreviousPerformRequestsWithTarget(this);
    performSelectorAfterDelay("_transitionTick", nullptr, 1.0 / 30.0);
}

// --- Mouse ---

bool KRRecorderCell::trackMouse(const Ref<NSEvent>& event, const NSRect& cellFrame, const Ref<NSView>& controlView,
                                bool)
{
    Ref<KRRecorderCell> keep(this);
    // The active button is the snapback while recording and the remove button otherwise. The click
    // area is the frame minus that button's width and 4 more points: 200 wide with a 16-point
    // button leaves 180.
    const NSRect button = m_isRecording ? snapbackRectForFrame(cellFrame) : removeButtonRectForFrame(cellFrame);
    NSRect clickArea = cellFrame;
    if (!NSIsEmptyRect(button)) clickArea.size.width -= button.size.width + 4;

    Ref<NSEvent> current = event;
    NSPoint point{};
    // Tracks the mouse modally: drags update the hover state over the button, a press inside it
    // sets m_mouseDown, and the first other event (the mouse-up) ends the loop.
    // nextEventMatchingMask waits without a time limit and removes each event from the queue.
    while (current) {
        point = controlView->convertPointFromView(current->locationInWindow(), nullptr);
        if (current->type() == NSLeftMouseDragged) {
            m_mouseInsideTrackingArea = NSMouseInRect(point, button, controlView->isFlipped());
            redraw();
        } else if (current->type() == NSLeftMouseDown) {
            if (NSMouseInRect(point, button, controlView->isFlipped())) m_mouseDown = true;
            redraw();
        } else {
            break;
        }
        current = NSApp->nextEventMatchingMask(NSLeftMouseUpMask | NSLeftMouseDraggedMask, NSDate::distantFuture(),
                                               NSEventTrackingRunLoopMode, true);
    }
    // Without a closing event, the click has no effect.
    if (!current) return true;

    m_mouseDown = false;
    m_mouseInsideTrackingArea = NSMouseInRect(point, button, controlView->isFlipped());
    // Released over the button, the click cancels recording or clears the combination. Released
    // elsewhere in the click area of an enabled, idle cell, it starts recording.
    if (m_mouseInsideTrackingArea) {
        if (m_isRecording) finishRecording();  // the snapback keeps the old combination
        else setKeyCombo({});
    } else if (NSMouseInRect(point, clickArea, controlView->isFlipped()) && !m_isRecording && isEnabled()) {
        startRecordingTransition();
    }
    // Any click on an enabled cell makes the control first responder.
    if (isEnabled())
        if (const Ref<NSWindow> window = controlView->window()) window->makeFirstResponder(controlView);
    resetTrackingRects();
    redraw();
    return true;
}

void KRRecorderCell::resetTrackingRects()
{
    const Ref<NSView> view = controlView();
    if (!view) return;
    // A disabled cell drops both tracking rectangles.
    if (!isEnabled()) {
        if (m_removeTrackingRectTag) view->removeTrackingRect(m_removeTrackingRectTag);
        if (m_snapbackTrackingRectTag) view->removeTrackingRect(m_snapbackTrackingRectTag);
        m_removeTrackingRectTag = m_snapbackTrackingRectTag = 0;
        return;
    }
    const NSRect rect = m_isRecording ? snapbackRectForFrame(view->bounds()) : removeButtonRectForFrame(view->bounds());
    // Only the rectangle for the current mode is replaced; the other mode's tag is left as it is.
    NSInteger& tag = m_isRecording ? m_snapbackTrackingRectTag : m_removeTrackingRectTag;
    if (tag) view->removeTrackingRect(tag);
    tag = 0;
    const Ref<NSWindow> window = view->window();
    bool inside = false;
    // Whether the mouse is already inside is read from its current position, so the hover state is
    // right without waiting for a crossing.
    if (window) {
        const NSPoint global = NSEvent::mouseLocation();
        const NSPoint inWindow = window->convertScreenToBase(global);
        inside = NSMouseInRect(view->convertPointFromView(inWindow, nullptr), rect, view->isFlipped());
    }
    // The control hears the crossings (owners are responders) and passes them on.
    if (!NSIsEmptyRect(rect)) tag = view->addTrackingRect(rect, view, nullptr, inside);
    m_mouseInsideTrackingArea = inside;
}

void KRRecorderCell::mouseEntered(const Ref<NSEvent>& event)
{
    const Ref<NSView> view = controlView();
    const Ref<NSWindow> window = view ? view->window() : nullptr;
    // Hover is ignored unless the window is key or the view accepts a first click.
    if (!window || !(window->isKeyWindow() || view->acceptsFirstMouse(event))) return;
    m_mouseInsideTrackingArea = true;
    redraw();
}

void KRRecorderCell::mouseExited(const Ref<NSEvent>& event)
{
    const Ref<NSView> view = controlView();
    const Ref<NSWindow> window = view ? view->window() : nullptr;
    if (!window || !(window->isKeyWindow() || view->acceptsFirstMouse(event))) return;
    m_mouseInsideTrackingArea = false;
    redraw();
}

bool KRRecorderCell::becomeFirstResponder()
{
    resetTrackingRects();
    redraw();
    return true;
}

bool KRRecorderCell::resignFirstResponder()
{
    // Losing focus ends recording, through the transition when animating.
    if (m_isRecording) endRecordingTransition();
    resetTrackingRects();
    redraw();
    return true;
}

// --- Copying and coding ---

Id KRRecorderCell::copy() const
{
    // The copy takes the settings and live state and shares the gradient object. It gets its own
    // validator bound to itself, so its conflict questions go through the copy.
    auto other = alloc<KRRecorderCell>();
    other->copyValuesFrom(*this);
    other->m_recordingGradient = m_recordingGradient;
    other->m_autosaveName = m_autosaveName;
    other->m_isRecording = m_isRecording;
    other->m_mouseInsideTrackingArea = m_mouseInsideTrackingArea;
    other->m_mouseDown = m_mouseDown;
    other->m_style = m_style;
    other->m_isAnimating = m_isAnimating;
    other->m_transitionProgress = m_transitionProgress;
    other->m_isAnimatingNow = m_isAnimatingNow;
    other->m_isAnimatingTowardsRecording = m_isAnimatingTowardsRecording;
    other->m_comboJustChanged = m_comboJustChanged;
    other->m_keyCombo = m_keyCombo;
    other->m_hasKeyChars = m_hasKeyChars;
    other->m_keyChars = m_keyChars;
    other->m_keyCharsIgnoringModifiers = m_keyCharsIgnoringModifiers;
    other->m_allowedFlags = m_allowedFlags;
    other->m_requiredFlags = m_requiredFlags;
    other->m_recordingFlags = m_recordingFlags;
    other->m_allowsKeyOnly = m_allowsKeyOnly;
    other->m_escapeKeysRecord = m_escapeKeysRecord;
    other->m_cancelCharacterSet = m_cancelCharacterSet;
    other->m_validator = alloc<KRValidator>()->initWithDelegate(other);
    other->m_delegate = m_delegate;
    other->m_globalHotKeys = m_globalHotKeys;
    // The copy holds no suspension of its own.
    return other;
}

void KRRecorderCell::encodeWithCoder(NSCoder* c) const
{
    NSActionCell::encodeWithCoder(c);
    // Sequential archives hold only these five objects, which initWithCoder reads back in the same
    // order; the key code is stored as a 16-bit number.
    if (!c->allowsKeyedCoding()) {
        c->encodeObject(m_autosaveName);
        c->encodeObject(NSNumber::numberWithShort(int16_t(m_keyCombo.code)));
        c->encodeObject(NSNumber::numberWithUnsignedInteger(m_keyCombo.flags));
        c->encodeObject(NSNumber::numberWithUnsignedInteger(m_allowedFlags));
        c->encodeObject(NSNumber::numberWithUnsignedInteger(m_requiredFlags));
        return;
    }
    c->encodeObject(m_autosaveName, "autosaveName"_ns);
    c->encodeObject(NSNumber::numberWithShort(int16_t(m_keyCombo.code)), "keyComboCode"_ns);
    c->encodeObject(NSNumber::numberWithUnsignedInteger(m_keyCombo.flags), "keyComboFlags"_ns);
    c->encodeObject(NSNumber::numberWithUnsignedInteger(m_allowedFlags), "allowedFlags"_ns);
    c->encodeObject(NSNumber::numberWithUnsignedInteger(m_requiredFlags), "requiredFlags"_ns);
    if (m_hasKeyChars) {
        c->encodeObject(m_keyChars, "keyChars"_ns);
        c->encodeObject(m_keyCharsIgnoringModifiers, "keyCharsIgnoringModifiers"_ns);
    }
    c->encodeBool(m_allowsKeyOnly, "allowsKeyOnly"_ns);
    c->encodeBool(m_escapeKeysRecord, "escapeKeysRecord"_ns);
    c->encodeBool(m_isAnimating, "isAnimating"_ns);
    c->encodeObject(NSNumber::numberWithShort(int16_t(m_style)), "style"_ns);
}

Id KRRecorderCell::initWithCoder(NSCoder* c)
{
    NSActionCell::initWithCoder(c);
    // Missing or non-number values read as 0 for flags and as -1 for the key code and the style.
    auto unsignedOf = [](const Id& v) {
        const auto n = dynamic_ref_cast<NSNumber>(v);
        return n ? n->unsignedIntegerValue() : NSUInteger(0);
    };
    auto codeOf = [](const Id& v) {
        const auto n = dynamic_ref_cast<NSNumber>(v);
        return n ? NSInteger(n->shortValue()) : NSInteger(-1);
    };
    Ref<NSString> name;
    _KeyCombo combo;
    NSUInteger allowed = 0, required = 0;
    if (c->allowsKeyedCoding()) {
        name = dynamic_ref_cast<NSString>(c->decodeObjectForKey("autosaveName"_ns));
        combo = {unsignedOf(c->decodeObjectForKey("keyComboFlags"_ns)),
                 codeOf(c->decodeObjectForKey("keyComboCode"_ns))};
        allowed = unsignedOf(c->decodeObjectForKey("allowedFlags"_ns));
        required = unsignedOf(c->decodeObjectForKey("requiredFlags"_ns));
    } else {
        name = dynamic_ref_cast<NSString>(c->decodeObject());
        const Id code = c->decodeObject();
        // The key code is decoded before the flags, matching the encoding order.
        combo = {unsignedOf(c->decodeObject()), codeOf(code)};
        allowed = unsignedOf(c->decodeObject());
        required = unsignedOf(c->decodeObject());
    }
    // Runs after the values are read and before they are applied, since privateInit resets the
    // combination and flags.
    privateInit();
    m_autosaveName = name;
    // Applied unfiltered; only loadCombo below filters a combination here.
    m_keyCombo = combo;
    // The function-key bit is always allowed after decoding.
    m_allowedFlags = allowed | kFunctionKey;
    m_requiredFlags = required;
    if (c->allowsKeyedCoding()) {
        m_hasKeyChars = c->containsValueForKey("keyChars"_ns);
        if (m_hasKeyChars) {
            m_keyChars = dynamic_ref_cast<NSString>(c->decodeObjectForKey("keyChars"_ns));
            m_keyCharsIgnoringModifiers =
                dynamic_ref_cast<NSString>(c->decodeObjectForKey("keyCharsIgnoringModifiers"_ns));
        }
        m_allowsKeyOnly = c->decodeBoolForKey("allowsKeyOnly"_ns);
        m_escapeKeysRecord = c->decodeBoolForKey("escapeKeysRecord"_ns);
        m_isAnimating = c->decodeBoolForKey("isAnimating"_ns);
        // A missing style reads as -1, which setStyle turns into 0.
        setStyle(int32_t(codeOf(c->decodeObjectForKey("style"_ns))));
    }
    // The stored combination wins over the archived one.
    if (m_autosaveName && m_autosaveName->length() > 0) loadCombo();
    return this;
}
