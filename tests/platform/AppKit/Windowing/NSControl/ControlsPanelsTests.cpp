// Combo boxes, colour wells with the colour panel, and alerts.
#include "../ControlsFixture.h"
#include "AppKit/AlertLog.h"
#include "AppKit/NSAlert.h"
#include "AppKit/NSApplicationSheets.h"
#include "AppKit/NSColorPanel.h"
#include "AppKit/NSColorWell.h"
#include "AppKit/NSComboBox.h"

// --- Combo boxes ---

TEST_F(ControlsTest, ComboBoxTypedTextAndChoices)
{
    auto combo = add<NSComboBox>(NSMakeRect(20, 150, 200, 24));
    combo->addItemsWithObjectValues(NSArray::arrayWithObjects({"Alpha"_ns, "Beta"_ns, "Gamma"_ns}));
    EXPECT_EQ(combo->numberOfItems(), 3);
    EXPECT_EQ(combo->indexOfSelectedItem(), -1);

    clickAt(onScreen(combo, NSMakePoint(40, 12)));
    // The click starts editing, so a field editor exists before any key is sent.
    ASSERT_TRUE(combo->currentEditor());
    // Command-A selects the field's whole text, so the typed characters replace it rather than add
    // to it.
    key(kVK_ANSI_A, NSCommandKeyMask);
    type(u"Be");
    EXPECT_EQ(combo->stringValue()->UTF8String(), "Be");
    // "Be" is only a prefix, not an item, so nothing is selected yet.
    EXPECT_EQ(combo->indexOfSelectedItem(), -1);
    type(u"ta");
    // Selection follows the text as it is typed: once it reads "Beta" it matches item 1 while the
    // editor is still open.
    EXPECT_EQ(combo->indexOfSelectedItem(), 1);  // before editing ends
    key(kVK_Return);
    EXPECT_EQ(combo->stringValue()->UTF8String(), "Beta");
    // Return commits the text and sends the action once.
    EXPECT_EQ(recorder->count, 1);

    combo->selectItemAtIndex(2);
    EXPECT_EQ(combo->stringValue()->UTF8String(), "Gamma");
    EXPECT_EQ(combo->objectValueOfSelectedItem()->description()->UTF8String(), "Gamma");

    // The button drops the list below the field; rows are 20 high.
    const NSPoint button = onScreen(combo, NSMakePoint(190, 12));
    // The field is 24 high and the list hangs below it, so y 36 is 12 points into the first
    // 20-high row, which spans 24 to 44 in the field's coordinates.
    const NSPoint firstRow = onScreen(combo, NSMakePoint(30, 24 + 12));
    // Both clicks are injected before one pump, so the second click is already queued when the
    // list opened by the first click starts tracking.
    for (auto p : {button, firstRow}) {
        server().injectMouse(NSEventTypeLeftMouseDown, p);
        server().injectMouse(NSEventTypeLeftMouseUp, p);
    }
    pump();
    EXPECT_EQ(combo->indexOfSelectedItem(), 0);
    // The first row is item 0, so the field takes "Alpha"; the count goes from 1 to 2, so exactly
    // one action was sent between here and the Return above.
    EXPECT_EQ(combo->stringValue()->UTF8String(), "Alpha");
    EXPECT_EQ(recorder->count, 2);
}

// --- Colour wells and the colour panel ---

class ColorWellTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // Each colour-well test starts from a white well in the fixture's window.
        well = add<NSColorWell>(NSMakeRect(20, 20, 44, 28));
        well->setColor(NSColor::whiteColor());
    }
    void TearDown() override
    {
        // The colour panel is shared, so it is hidden after each test. The exists check avoids
        // creating a panel only to hide it.
        well->deactivate();
        if (NSColorPanel::sharedColorPanelExists()) NSColorPanel::sharedColorPanel()->orderOut(nullptr);
        ControlsTest::TearDown();
    }
    static uint32_t rgb(const Ref<NSColor>& c)
    {
        // Packs a colour as 0xRRGGBB by parsing the panel's hex text after its leading '#';
        // "#FF8000" gives 0xFF8000. This lets the cases compare plain integers.
        return uint32_t(
            std::stoul(NSColorPanel::hexStringForColor(c)->substringFromIndex(1)->UTF8String(), nullptr, 16));
    }
    Ref<NSColorWell> well;
};

TEST_F(ColorWellTest, PanelChangesReachTheActiveWellAndSendItsAction)
{
    // Clicking the inactive well activates it and brings up the shared panel as the key window.
    clickAt(centreOf(well));
    ASSERT_TRUE(well->isActive());
    auto panel = NSColorPanel::sharedColorPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isKeyWindow());
    // Activating the well sends no action by itself.
    EXPECT_EQ(recorder->count, 0);

    struct Case {
        const char* name;
        std::function<void()> act;
        uint32_t expected;
    };
    auto swatches = panel->swatchView();
    // The cases run in order, and each starts from the colour the previous one left. Red plus one
    // swatch to the right gives 0xFF8000. A red component at its end turns green into yellow. Blue
    // at 128, which is 0x80, turns 0xFFFF00 into 0xFFFF80.
    const Case cases[] = {
        {"swatch clicked",
         [&] {
             // x is the centre of the seventh 28-wide swatch in the top row, which the case
             // expects to be pure red. The point goes from swatch-view coordinates to window base,
             // then to screen.
             const NSPoint p =
                 panel->convertBaseToScreen(swatches->convertPointToView(NSMakePoint(6 * 28 + 14, 10), nullptr));
             clickAt(p);
         },
         0xFF0000},
        {"swatch by arrow key",
         [&] {
             panel->makeFirstResponder(swatches);
             key(kVK_RightArrow);
         },
         0xFF8000},
        {"hex typed",
         [&] {
             panel->makeFirstResponder(panel->hexField());
             // The pump lets the field editor attach before Command-A selects the text in it.
             pump();
             key(kVK_ANSI_A, NSCommandKeyMask);
             type(u"#00ff00");
             key(kVK_Return);
         },
         0x00FF00},
        {"red slider to its end",
         [&] {
             panel->makeFirstResponder(panel->componentSlider(0));
             key(kVK_End);
         },
         0xFFFF00},
        {"blue field, committed by Tab",
         [&] {
             // Component field 2 is blue; Tab, not Return, commits the typed value.
             panel->makeFirstResponder(panel->componentField(2));
             pump();
             key(kVK_ANSI_A, NSCommandKeyMask);
             type(u"128");
             key(kVK_Tab);
         },
         0xFFFF80},
    };
    // Each case must send exactly one action, with the well as sender, so sent and the recorder's
    // count rise together.
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        ++sent;
        EXPECT_EQ(rgb(well->color()), c.expected);
        EXPECT_EQ(rgb(panel->color()), c.expected);
        EXPECT_EQ(recorder->count, sent);
        EXPECT_EQ(recorder->lastSender.get(), well.get());
    }
    // The hex field follows the final colour and shows it in uppercase with a '#'.
    EXPECT_EQ(panel->hexField()->stringValue()->UTF8String(), "#FFFF80");

    // Once the well is deactivated, panel choices no longer reach it: it keeps 0xFFFF80 and sends
    // nothing.
    well->deactivate();
    panel->userChoseColor(NSColor::blackColor());
    EXPECT_EQ(rgb(well->color()), 0xFFFF80u);
    EXPECT_EQ(recorder->count, sent);
}

TEST(ColorPanelHex, ParsesAndRejects)
{
    // Each pair is input text and the canonical hex expected back; null means no colour. The '#'
    // is optional and surrounding spaces are trimmed. Three digits expand by doubling each one, so
    // "0f0" gives "#00FF00". Five digits, non-hex letters and empty text are refused.
    const std::pair<const char*, const char*> cases[] = {
        {"#FF8000", "#FF8000"}, {"ff8000", "#FF8000"}, {" #0f0 ", "#00FF00"},
        {"#12345", nullptr},    {"#GG0000", nullptr},  {"", nullptr},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        auto colour = NSColorPanel::colorFromHexString(NSString::stringWithUTF8String(text));
        if (!expected) {
            EXPECT_FALSE(colour);
            continue;
        }
        ASSERT_TRUE(colour);
        // The hex text round-trips to uppercase with a leading '#', whatever case or length was
        // given.
        EXPECT_EQ(NSColorPanel::hexStringForColor(colour)->UTF8String(), expected);
    }
}

// --- Alerts ---

class AlertTest : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        // AlertLog gathers one record per alert presented; clearing it keeps records from earlier
        // tests out of the counts below.
        AlertLog::clear();
    }
    // Runs the user's input once the modal loop waits.
    static void whenModal(std::function<void()> input)
    {
        // runModal does not return until an input arrives, so the input must be queued beforehand.
        NSRunLoop::mainRunLoop()->performBlock({NSModalPanelRunLoopMode}, std::move(input));
    }
    static void pressKey(uint16_t code)
    {
        // A key down and a key up with no modifier flags.
        server().injectKey(code, 0, true);
        server().injectKey(code, 0, false);
    }
    static void clickButton(const Ref<NSAlert>& alert, size_t index)
    {
        // Aims at the centre of the button, converted from the button's coordinates to window base
        // and then to screen.
        auto b = alert->buttons()[index];
        const NSPoint p = alert->window()->convertBaseToScreen(
            b->convertPointToView(NSMakePoint(NSMidX(b->bounds()), NSMidY(b->bounds())), nullptr));
        server().injectMouse(NSEventTypeLeftMouseDown, p);
        server().injectMouse(NSEventTypeLeftMouseUp, p);
    }
};

TEST_F(AlertTest, RunModalAnswersTheButtonCodesAndIsRecorded)
{
    struct Case {
        const char* name;
        bool legacy;
        int input;  // -1 Return, -2 Escape, else the index of the button clicked
        NSInteger expected;
    };
    const Case cases[] = {
        {"legacy Return", true, -1, NSAlertDefaultReturn},     {"legacy Escape", true, -2, NSAlertAlternateReturn},
        {"legacy other", true, 2, NSAlertOtherReturn},         {"legacy alternate", true, 1, NSAlertAlternateReturn},
        {"added Return", false, -1, NSAlertFirstButtonReturn}, {"added Escape", false, -2, NSAlertSecondButtonReturn},
        {"added third", false, 2, NSAlertThirdButtonReturn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlertLog::clear();
        Ref<NSAlert> alert;
        if (c.legacy) {
            // The informative text is a format string: "%d guidelines go." with 3 becomes "3
            // guidelines go.", as the log check expects. Alerts built this way are logged with the
            // warning style.
            alert = NSAlert::alertWithMessageText("Delete the set?"_ns, "Delete"_ns, "Cancel"_ns, "Keep"_ns,
                                                  "%d guidelines go.", 3);
        } else {
            alert = NSObject::make<NSAlert>();
            alert->setMessageText("Save changes?"_ns);
            alert->setInformativeText("They are lost otherwise."_ns);
            alert->setAlertStyle(NSCriticalAlertStyle);
            alert->addButtonWithTitle("Save"_ns);
            alert->addButtonWithTitle("Cancel"_ns);
            alert->addButtonWithTitle("Don't Save"_ns);
        }
        // The block captures c and alert by reference. It runs inside runModal below, while both
        // are still in scope.
        whenModal([&] {
            if (c.input == -1) pressKey(kVK_Return);
            else if (c.input == -2) pressKey(kVK_Escape);
            else clickButton(alert, size_t(c.input));
        });
        EXPECT_EQ(alert->runModal(), c.expected);
        // The alert's window is hidden once runModal returns.
        EXPECT_FALSE(alert->window()->isVisible());
        auto log = AlertLog::all();
        // Exactly one record per run, holding the answered code along with the alert's text, style
        // and button titles.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].result, c.expected);
        if (c.legacy) {
            EXPECT_EQ(log[0].style, NSUInteger(NSWarningAlertStyle));
            EXPECT_EQ(log[0].messageText, "Delete the set?");
            EXPECT_EQ(log[0].informativeText, "3 guidelines go.");
            EXPECT_EQ(log[0].buttons, (std::vector<std::string>{"Delete", "Cancel", "Keep"}));
        } else {
            EXPECT_EQ(log[0].style, NSUInteger(NSCriticalAlertStyle));
            EXPECT_EQ(log[0].messageText, "Save changes?");
            EXPECT_EQ(log[0].informativeText, "They are lost otherwise.");
            EXPECT_EQ(log[0].buttons, (std::vector<std::string>{"Save", "Cancel", "Don't Save"}));
        }
    }
}

TEST_F(AlertTest, RunAlertPanelAndSheetForm)
{
    whenModal([] { pressKey(kVK_Return); });
    // With every button title null, the panel gets a single "OK" button, and Return answers
    // NSAlertDefaultReturn.
    EXPECT_EQ(NSRunAlertPanel("Title"_ns, "Message"_ns, nullptr, nullptr, nullptr), NSAlertDefaultReturn);
    auto log = AlertLog::all();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(log[0].messageText, "Title");
    EXPECT_EQ(log[0].informativeText, "Message");

    auto parent = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(300, 300, 500, 400), NSTitledWindowMask,
                                                                   NSBackingStoreBuffered, false);
    // A recording content view shows whether a click reaches the parent while the sheet is up.
    auto content = NSObject::alloc<RecordingView>();
    content->initWithFrame(NSMakeRect(0, 0, 500, 400));
    parent->setContentView(content);
    parent->makeKeyAndOrderFront(nullptr);
    pump();
    auto recorder = NSObject::make<ActionRecorder>();
    // Held weakly so the test can see how long the alert lives after the local reference below
    // goes out of scope.
    Weak<NSAlert> weakAlert;
    {
        // No default title and an alternate of "Cancel", so Escape later answers
        // NSAlertAlternateReturn.
        auto alert = NSAlert::alertWithMessageText("Sheet"_ns, nullptr, "Cancel"_ns, nullptr, ""_ns);
        weakAlert = alert;
        // The recorder's act: is called with the alert as sender once the sheet ends.
        alert->beginSheetModalForWindow(parent, recorder, "act:", nullptr);
        EXPECT_TRUE(alert->window()->isVisible());
        EXPECT_TRUE(NSApplicationExt::isSheet(alert->window()));
        EXPECT_TRUE(alert->window()->isSheet());
        EXPECT_FALSE(parent->isSheet());
        EXPECT_TRUE(alert->window()->isKeyWindow());
    }
    // The parent refuses clicks while its sheet is up.
    parent->sendEvent(NSEvent::mouseEventWithType(NSEventTypeLeftMouseDown, NSMakePoint(50, 50), 0, 0,
                                                  parent->windowNumber(), nullptr, 0, 1, 1));
    // The mouse-down sent straight to the parent never reached its content view.
    EXPECT_TRUE(content->downs.empty());
    EXPECT_TRUE(weakAlert.get()->window()->isKeyWindow());
    ASSERT_TRUE(weakAlert.get());  // the sheet keeps its alert
    EXPECT_EQ(recorder->count, 0);
    // While the sheet is up, its log record holds NSModalResponseContinue in place of a final
    // answer.
    EXPECT_EQ(AlertLog::all().back().result, NSModalResponseContinue);
    // Escape goes to the sheet, which is the key window.
    pressKey(kVK_Escape);
    pump();
    EXPECT_EQ(recorder->count, 1);
    EXPECT_EQ(recorder->lastSender.get(), weakAlert.get().get());
    EXPECT_EQ(AlertLog::all().back().result, NSAlertAlternateReturn);
    EXPECT_FALSE(weakAlert.get()->window()->isVisible());
    EXPECT_FALSE(NSApplicationExt::attachedSheet(parent));
    // After the action, the recorder's lastSender holds the alert. Clearing it and pumping lets
    // the alert go, which the weak reference then shows.
    recorder->lastSender = nullptr;
    pump();
    EXPECT_FALSE(weakAlert.get());
    parent->orderOut(nullptr);
}

TEST_F(AlertTest, SuppressionCheckBoxIsOfferedRecordedAndTickable)
{
    // The suppression box must behave the same whether the alert runs as an application-modal
    // alert or as a sheet.
    for (bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "sheet" : "modal");
        AlertLog::clear();
        auto alert = NSObject::make<NSAlert>();
        alert->setMessageText("Replace the set?"_ns);
        alert->addButtonWithTitle("Replace"_ns);
        alert->setShowsSuppressionButton(true);
        auto box = alert->suppressionButton();
        // The accessor answers the same button each time, so the box read here is the one the
        // alert shows.
        EXPECT_EQ(box, alert->suppressionButton());
        EXPECT_EQ(box->state(), NSOffState);
        // The harness ticks the box where the log says it is, then presses Return.
        auto tickAndReturn = [] {
            const auto log = AlertLog::all();
            // An ASSERT inside the lambda only returns from the lambda, not from the test.
            ASSERT_EQ(log.size(), 1u);
            EXPECT_TRUE(log[0].showsSuppressionButton);
            const NSRect frame = log[0].suppressionButtonFrame;
            ASSERT_GT(frame.size.width, 0);
            // The log records the box's frame in screen coordinates, which are injected directly.
            // The click lands 8 points in from its left edge, at half its height.
            const NSPoint p = NSMakePoint(frame.origin.x + 8, NSMidY(frame));
            server().injectMouse(NSEventTypeLeftMouseDown, p);
            server().injectMouse(NSEventTypeLeftMouseUp, p);
            pressKey(kVK_Return);
        };
        if (sheet) {
            auto parent = makeWindow(NSMakeRect(300, 300, 500, 400), NSColor::whiteColor());
            parent->makeKeyAndOrderFront(nullptr);
            // With no delegate and an empty selector nothing is called back, so the result is
            // checked only through the log.
            alert->beginSheetModalForWindow(parent, nullptr, SEL(), nullptr);
            // The pump shows and lays out the sheet, so the log already holds its record and the
            // box's frame when tickAndReturn reads them.
            pump();
            tickAndReturn();
            pump();
            parent->orderOut(nullptr);
        } else {
            whenModal(tickAndReturn);
            EXPECT_EQ(alert->runModal(), NSAlertFirstButtonReturn);
        }
        // The box keeps its ticked state after the alert has closed, and the log marks the alert
        // as suppressed.
        EXPECT_EQ(box->state(), NSOnState);
        const auto log = AlertLog::all();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].result, NSAlertFirstButtonReturn);
        EXPECT_TRUE(log[0].suppressed);
    }
    // Without asking, no box is laid out or recorded.
    AlertLog::clear();
    auto plain = NSObject::make<NSAlert>();
    plain->setMessageText("Plain"_ns);
    whenModal([] { pressKey(kVK_Return); });
    // An alert with no buttons added still ends on Return; its answer is not checked here.
    plain->runModal();
    // The box exists through the accessor, but it is never placed in the alert's view hierarchy.
    EXPECT_FALSE(plain->suppressionButton()->superview());
    EXPECT_FALSE(AlertLog::all()[0].showsSuppressionButton);
    EXPECT_FALSE(AlertLog::all()[0].suppressed);
}
