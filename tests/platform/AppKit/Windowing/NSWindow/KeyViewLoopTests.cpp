// Keyboard focus in a window: the view a window focuses when it becomes key,
// Tab and Shift-Tab along the key-view loop, Space on buttons, the focus
// ring, and Return, Escape and Control-W.
#include "../ControlsFixture.h"
#include "AppKit/NSButton.h"
#include "AppKit/NSColorWell.h"
#include "AppKit/NSPanel.h"
#include "AppKit/NSPopUpButton.h"
#include "AppKit/NSSegmentedControl.h"
#include "AppKit/NSSlider.h"
#include "AppKit/NSText.h"
#include "AppKit/NSTextField.h"

namespace {

class KeyViewLoopTest : public ControlsTest {
protected:
    // The view that has the keyboard: the control a field editor edits, or
    // the first responder.
    Ref<NSView> focused() const
    {
        auto first = window->firstResponder();
        if (auto editor = dynamic_ref_cast<NSText>(first); editor && editor->isFieldEditor())
            return dynamic_ref_cast<NSView>(editor->delegate());
        return dynamic_ref_cast<NSView>(first);
    }

    Ref<NSButton> button(const NSRect& frame, NSButtonType type, const char* title)
    {
        auto b = add<NSButton>(frame);
        b->setButtonType(type);
        b->setTitle(NSString::stringWithUTF8String(title));
        return b;
    }
};

// Controls added in no particular order: the window focuses the first in
// reading order when it becomes key, and Tab visits each kind in rows from
// the top, left to right, coming round to the first; Shift-Tab goes back.
TEST_F(KeyViewLoopTest, TabVisitsEveryKindOfControlInReadingOrder)
{
    window->orderOut(nullptr);
    auto check = button(NSMakeRect(20, 200, 120, 18), NSSwitchButton, "Check");
    auto field = add<NSTextField>(NSMakeRect(20, 250, 150, 22));
    field->setStringValue("Proposed"_ns);
    auto popUp = add<NSPopUpButton>(NSMakeRect(200, 196, 120, 26));
    popUp->addItemWithTitle("One"_ns);
    auto slider = add<NSSlider>(NSMakeRect(20, 150, 150, 22));
    auto segments = add<NSSegmentedControl>(NSMakeRect(200, 150, 120, 24));
    segments->setSegmentCount(2);
    auto well = add<NSColorWell>(NSMakeRect(20, 100, 44, 28));
    auto radio = button(NSMakeRect(100, 104, 100, 18), NSRadioButton, "Radio");
    auto push = button(NSMakeRect(280, 20, 90, 28), NSMomentaryPushInButton, "OK");
    auto label = NSTextField::labelWithString("Not a stop"_ns);
    label->setFrameOrigin(NSMakePoint(200, 250));
    window->contentView()->addSubview(label);

    window->makeKeyAndOrderFront(nullptr);
    pump();
    ASSERT_EQ(focused(), Ref<NSView>(field));
    // Reached by the keyboard, the field's proposed text is selected whole:
    // typing replaces it.
    type(u"Mine");
    EXPECT_TRUE(field->currentEditor()->string()->isEqualToString("Mine"_ns));

    const std::vector<Ref<NSView>> order{field, check, popUp, slider, segments, well, radio, push};
    for (size_t i = 1; i <= order.size(); ++i) {
        key(kVK_Tab);
        EXPECT_EQ(focused(), order[i % order.size()]) << "stop " << i;
    }
    for (size_t i = order.size(); i-- > 0;) {
        key(kVK_Tab, NSShiftKeyMask);
        EXPECT_EQ(focused(), order[i]) << "back to stop " << i;
    }
}

// A loop wired by hand, as an interface file's nextKeyView outlets wire it,
// is followed as it stands; autorecalculatesKeyViewLoop puts reading order
// back. The initial first responder wins over the first view of the loop.
TEST_F(KeyViewLoopTest, AWiredLoopAndTheInitialFirstResponderAreKept)
{
    window->orderOut(nullptr);
    auto top = add<NSTextField>(NSMakeRect(20, 250, 150, 22));
    auto middle = add<NSTextField>(NSMakeRect(20, 200, 150, 22));
    auto bottom = add<NSTextField>(NSMakeRect(20, 150, 150, 22));
    top->setNextKeyView(bottom);
    bottom->setNextKeyView(middle);
    middle->setNextKeyView(top);
    window->setInitialFirstResponder(bottom);
    window->makeKeyAndOrderFront(nullptr);
    pump();
    ASSERT_EQ(focused(), Ref<NSView>(bottom));
    key(kVK_Tab);
    EXPECT_EQ(focused(), Ref<NSView>(middle));

    window->setAutorecalculatesKeyViewLoop(true);
    key(kVK_Tab);
    EXPECT_EQ(focused(), Ref<NSView>(bottom));
    EXPECT_EQ(top->nextKeyView(), Ref<NSView>(middle));
}

// Read-only text is never where a window puts the keyboard first. A field
// made read-only but left selectable is a stop Tab reaches, with its text
// selected; a label that is not even selectable is no stop. A window that
// holds only labels focuses nothing when it becomes key.
TEST_F(KeyViewLoopTest, LabelsNeverTakeTheFirstFocus)
{
    window->orderOut(nullptr);
    auto selectable = add<NSTextField>(NSMakeRect(20, 250, 150, 22));
    selectable->setStringValue("Empty"_ns);
    selectable->setEditable(false);
    selectable->setBezeled(false);
    auto label = NSTextField::labelWithString("Not a stop"_ns);
    label->setFrameOrigin(NSMakePoint(200, 250));
    window->contentView()->addSubview(label);
    auto push = button(NSMakeRect(20, 150, 90, 28), NSMomentaryPushInButton, "OK");

    window->makeKeyAndOrderFront(nullptr);
    pump();
    EXPECT_EQ(focused(), Ref<NSView>(push));
    EXPECT_FALSE(selectable->currentEditor());
    key(kVK_Tab);
    ASSERT_EQ(focused(), Ref<NSView>(selectable));
    EXPECT_EQ(selectable->currentEditor()->selectedRange().length, 5u);
    key(kVK_Tab);
    EXPECT_EQ(focused(), Ref<NSView>(push));
    clickAt(centreOf(label));
    EXPECT_EQ(focused(), Ref<NSView>(push));

    auto labels = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(700, 200, 300, 100), NSTitledWindowMask,
                                                                   NSBackingStoreBuffered, false);
    for (const char* text : {"Empty", "Full"}) {
        auto field = static_ref_cast<NSTextField>(
            NSObject::alloc<NSTextField>()->initWithFrame(NSMakeRect(20, text[0] == 'E' ? 60 : 20, 120, 18)));
        field->setStringValue(NSString::stringWithUTF8String(text));
        field->setEditable(false);
        labels->contentView()->addSubview(field);
    }
    labels->makeKeyAndOrderFront(nullptr);
    pump();
    ASSERT_TRUE(labels->isKeyWindow());
    EXPECT_EQ(labels->firstResponder(), Ref<NSResponder>(labels));
}

// Space presses the focused push button and toggles the focused check box;
// a click on a button leaves the keyboard where it was.
TEST_F(KeyViewLoopTest, SpacePressesTheFocusedButtonAndClicksDoNotTakeTheFocus)
{
    auto field = add<NSTextField>(NSMakeRect(20, 250, 150, 22));
    auto check = button(NSMakeRect(20, 200, 120, 18), NSSwitchButton, "Check");
    auto push = button(NSMakeRect(20, 150, 90, 28), NSMomentaryPushInButton, "Push");
    clickAt(centreOf(field));
    ASSERT_TRUE(field->currentEditor());
    clickAt(centreOf(push));
    EXPECT_EQ(recorder->count, 1);
    EXPECT_TRUE(field->currentEditor());

    key(kVK_Tab);
    ASSERT_EQ(focused(), Ref<NSView>(check));
    key(kVK_Space);
    EXPECT_EQ(check->state(), NSOnState);
    key(kVK_Space);
    EXPECT_EQ(check->state(), NSOffState);
    key(kVK_Tab);
    ASSERT_EQ(focused(), Ref<NSView>(push));
    key(kVK_Space);
    EXPECT_EQ(recorder->count, 4);
    EXPECT_EQ(recorder->lastSender, Id(push));
}

// The ring: accent-coloured pixels just outside the focused control, gone
// when the focus moves on, and never for a control whose ring type is none.
TEST_F(KeyViewLoopTest, TheFocusedControlShowsARingOutsideItsFrame)
{
    auto first = button(NSMakeRect(40, 200, 90, 28), NSMomentaryPushInButton, "First");
    auto second = button(NSMakeRect(40, 120, 90, 28), NSMomentaryPushInButton, "Second");
    auto third = button(NSMakeRect(40, 40, 90, 28), NSMomentaryPushInButton, "Third");
    third->setFocusRingType(NSFocusRingTypeNone);
    window->makeFirstResponder(nullptr);
    pump();
    // A row of pixels a point below each button, across its width, from one
    // picture of the screen.
    auto below = [&](const Ref<NSButton>& b) {
        std::vector<uint32_t> row;
        const NSRect r = window->convertRectToScreen(b->convertRectToView(b->bounds(), nullptr));
        const auto screen = server().screenImage();
        for (int x = int(NSMinX(r)) + 4; x < int(NSMaxX(r)) - 4; ++x)
            row.push_back(screen->pixel(size_t(x), size_t(1080 - NSMinY(r)) + 1));
        return row;
    };
    const auto firstPlain = below(first), secondPlain = below(second), thirdPlain = below(third);

    key(kVK_Tab);
    ASSERT_EQ(focused(), Ref<NSView>(first));
    const auto ringed = below(first);
    EXPECT_NE(ringed, firstPlain);
    const CGRGBA accent = NSColor::keyboardFocusIndicatorColor()->rgba();
    const uint32_t p = ringed[ringed.size() / 2];
    EXPECT_NEAR(int(p & 0xff), int(accent.b * 255), 40);
    EXPECT_GT(int(p & 0xff), int((p >> 16) & 0xff) + 40) << std::hex << p;

    key(kVK_Tab);
    EXPECT_EQ(below(first), firstPlain);
    EXPECT_NE(below(second), secondPlain);
    key(kVK_Tab);
    ASSERT_EQ(focused(), Ref<NSView>(third));
    EXPECT_EQ(below(second), secondPlain);
    EXPECT_EQ(below(third), thirdPlain);
}

// Return presses the default button and Escape the cancel button; a dialog
// with a close button and no cancel button closes on Escape, a document
// window does not. Control-W closes a window with a close button, even
// while a field is being edited, and nothing else.
TEST_F(KeyViewLoopTest, ReturnEscapeAndControlWAnswerAsInADialog)
{
    auto cancel = button(NSMakeRect(180, 20, 90, 28), NSMomentaryPushInButton, "Cancel");
    cancel->setKeyEquivalent("\x1b"_ns);
    auto ok = button(NSMakeRect(280, 20, 90, 28), NSMomentaryPushInButton, "OK");
    ok->setKeyEquivalent("\r"_ns);
    auto field = add<NSTextField>(NSMakeRect(20, 250, 150, 22));
    EXPECT_EQ(window->defaultButton(), ok);
    EXPECT_EQ(window->cancelButton(), cancel);
    clickAt(centreOf(field));
    key(kVK_Return);
    EXPECT_EQ(recorder->lastSender, Id(ok));
    key(kVK_Escape);
    EXPECT_EQ(recorder->lastSender, Id(cancel));
    EXPECT_EQ(recorder->count, 2);

    struct Case {
        const char* name;
        NSUInteger style;
        bool panel;
        bool escapeCloses;
        bool controlWCloses;
    };
    const Case cases[] = {
        {"dialog", NSTitledWindowMask | NSClosableWindowMask, false, true, true},
        {"panel", NSTitledWindowMask | NSClosableWindowMask | NSResizableWindowMask, true, true, true},
        {"document", NSTitledWindowMask | NSClosableWindowMask | NSResizableWindowMask, false, false, true},
        {"no close button", NSTitledWindowMask, false, false, false},
    };
    for (const auto& c : cases) {
        for (bool controlW : {false, true}) {
            Ref<NSWindow> w = c.panel ? NSObject::alloc<NSPanel>() : NSObject::alloc<NSWindow>();
            w->initWithContentRect(NSMakeRect(700, 300, 300, 150), c.style, NSBackingStoreBuffered, false);
            w->setReleasedWhenClosed(false);
            auto edited = NSObject::alloc<NSTextField>();
            edited->initWithFrame(NSMakeRect(20, 100, 150, 22));
            w->contentView()->addSubview(edited);
            w->makeKeyAndOrderFront(nullptr);
            pump();
            ASSERT_TRUE(edited->currentEditor()) << c.name;
            // Escape first ends the edit, then reaches the window.
            if (controlW) key(kVK_ANSI_W, NSControlKeyMask);
            else key(kVK_Escape), key(kVK_Escape);
            EXPECT_EQ(!w->isVisible(), controlW ? c.controlWCloses : c.escapeCloses)
                << c.name << (controlW ? " control-W" : " escape");
            w->orderOut(nullptr);
        }
    }
}

}
