// Alerts the user can switch off: suppressed alerts answer at once, shown
// ones report 1, 0 or -1 alike as sheets and modally, a ticked box is
// remembered per identifier, and each alert lets go of its runner when it ends.
#include "AppKit/AlertLog.h"
#include "AppKit/NSApplicationSheets.h"
#include "AppKitExtensions/ZAKNSAlert.Extensions.h"
#include "Foundation/NSUserDefaults.h"
#include "FoundationExtensions/NSUserDefaults+ZAKAppKitSuppressAlertsAndWarnings.h"
#include "TemporaryFolder.h"
#include "WindowingFixture.h"

// Tests the alert extension that a user can switch off. An alert with an identifier first checks a
// flag in the user defaults: a suppressed alert calls its handler at once with the caller's code
// and is never shown. A shown alert answers 1, 0 or -1 for its first, second or third button, both
// as a sheet and when run modally. The fixture clears the defaults and the AlertLog record of
// shown alerts, and it keeps the defaults in a temporary folder. The show helper starts the alert
// and presses its buttons with injected mouse events.
NS_CLASS_DEFINE(RecordingView)

namespace {

class AlertExtensions : public WindowingTest {
protected:
    // The base setup runs first. Then the defaults and the log are cleared, so each test starts
    // with no stored flags and no recorded alerts.
    void SetUp() override
    {
        WindowingTest::SetUp();
        NSUserDefaults::resetStandardUserDefaults();
        AlertLog::clear();
    }
    void TearDown() override
    {
        // The defaults are reset again after the base teardown, so flags a test stored cannot leak
        // into the next test.
        WindowingTest::TearDown();
        NSUserDefaults::resetStandardUserDefaults();
    }
    static Ref<NSUserDefaults> defaults() { return NSUserDefaults::standardUserDefaults(); }

    // A button-down event followed by a button-up event at the same point makes one click.
    static void clickAt(NSPoint p)
    {
        server().injectMouse(NSEventTypeLeftMouseDown, p);
        server().injectMouse(NSEventTypeLeftMouseUp, p);
    }
    // Takes the centre of the button's bounds and converts it to window coordinates (a nullptr
    // view means the window's base). It then converts that point to screen coordinates, because
    // injected mouse events are given in screen points. Index 0 is the first button added.
    static void clickButton(const Ref<NSAlert>& alert, size_t index)
    {
        auto b = alert->buttons()[index];
        clickAt(alert->window()->convertBaseToScreen(
            b->convertPointToView(NSMakePoint(NSMidX(b->bounds()), NSMidY(b->bounds())), nullptr)));
    }
    // Uses the suppression-box frame recorded for the latest alert, so an alert must already be
    // logged. It clicks 8 points in from the box's left edge at its vertical middle, which hits
    // the checkbox rather than its title.
    static void tickBox()
    {
        const NSRect box = AlertLog::all().back().suppressionButtonFrame;
        clickAt(NSMakePoint(box.origin.x + 8, NSMidY(box)));
    }

    // Shows the alert as a sheet or modally; the user ticks the box when
    // asked and presses the button. Answers the block's code (or 99 when it
    // was not called).
    NSInteger show(const Ref<NSAlert>& alert, bool sheet, const Ref<NSString>& identifier, size_t button,
                   bool tick = false)
    {
        // 99 is not among the codes these tests expect (1, 0, -1, 42, 7), so it shows that the
        // handler never ran.
        NSInteger answered = 99;
        auto handler = [&](const Ref<NSAlert>& a, NSInteger code) {
            EXPECT_EQ(a, alert);
            answered = code;
        };
        // The box is ticked before the button is pressed, because pressing the button ends the
        // alert.
        auto user = [&] {
            if (tick) tickBox();
            clickButton(alert, button);
        };
        if (sheet) {
            auto parent = makeWindow(NSMakeRect(300, 300, 500, 400), NSColor::whiteColor());
            parent->makeKeyAndOrderFront(nullptr);
            // 42 is the code a suppressed alert hands back, which lets a test tell "suppressed"
            // apart from a button press.
            NSAlertAppKitExt::zakBeginSheetModalForWindow(alert, parent, identifier, 42, handler);
            pump();
            // NSModalResponseContinue means the sheet is still open. A suppressed alert adds no
            // log entry, so the last entry belongs to an earlier alert that has already ended, and
            // no input is sent.
            if (!AlertLog::all().empty() && AlertLog::all().back().result == NSModalResponseContinue) {
                EXPECT_TRUE(NSApplicationExt::isSheet(alert->window()));
                user();
                pump();
            }
            parent->orderOut(nullptr);
        } else {
            // Input only for an alert that runs: a suppressed one never reaches the modal loop.
            if (!identifier || NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults(), identifier))
                NSRunLoop::mainRunLoop()->performBlock({NSModalPanelRunLoopMode}, user);
            // With no window the alert runs modally. The block queued above runs inside the modal
            // loop in NSModalPanelRunLoopMode, so this call returns only after the button press,
            // and answered is already set.
            NSAlertAppKitExt::zakBeginSheetModalForWindow(alert, nullptr, identifier, 42, handler);
        }
        return answered;
    }

    // The buttons are added in the order Remove, Cancel, Keep Both, so indices 0, 1 and 2 are
    // expected to answer 1, 0 and -1.
    static Ref<NSAlert> threeButtonAlert()
    {
        auto alert = NSObject::make<NSAlert>();
        alert->setMessageText("Remove the guideline set?"_ns);
        alert->addButtonWithTitle("Remove"_ns);
        alert->addButtonWithTitle("Cancel"_ns);
        alert->addButtonWithTitle("Keep Both"_ns);
        return alert;
    }

    TemporaryFolder m_config;
    // Points the configuration directory at the temporary folder, so stored defaults land there.
    // m_config is declared first, so it exists before its path is read and is destroyed after the
    // variable is restored.
    ScopedEnvironment m_environment{"XDG_CONFIG_HOME", m_config.path()};
};

TEST_F(AlertExtensions, ButtonsAnswerAlikeAsSheetAndModally)
{
    struct Case {
        bool sheet;
        size_t button;
        NSInteger code;
    };
    // For example, {true, 2, -1} is a sheet where the third button ("Keep Both") answers -1.
    const Case cases[] = {{false, 0, 1}, {false, 1, 0}, {false, 2, -1}, {true, 0, 1}, {true, 1, 0}, {true, 2, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.sheet ? "sheet" : "modal") << " button " << c.button);
        AlertLog::clear();
        // The weak reference outlives the inner scope, so it can show whether the alert was freed
        // once it ended.
        Weak<NSAlert> weak;
        {
            auto alert = threeButtonAlert();
            weak = alert;
            EXPECT_EQ(show(alert, c.sheet, nullptr, c.button), c.code);
            // Without an identifier there is no box and nothing is stored.
            EXPECT_FALSE(AlertLog::all().back().showsSuppressionButton);
            // After the alert ends, no completion runner is attached to it any more.
            EXPECT_FALSE(NSAlertAppKitExt::myZAKAlertSheetCompletionHandlerRunner(alert));
        }
        // Running the loop once more lets any deferred releases finish before the weak reference
        // is checked.
        pump();
        EXPECT_FALSE(weak.get()) << "the alert and its runner outlive the alert's end";
    }
    // None of the alerts had an identifier, so the suppression dictionary was never written.
    EXPECT_FALSE(defaults()->objectForKey(NSUserDefaultsFoundationExt::suppressedAlertsKey()));
}

TEST_F(AlertExtensions, ATickedBoxSuppressesTheNextCalls)
{
    for (bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "sheet" : "modal");
        // Clears the flag stored by the modal pass, so the sheet pass starts with the alert shown.
        NSUserDefaultsFoundationExt::resetAlertsAndWarnings(defaults());
        AlertLog::clear();
        auto identifier = "RemoveSet"_ns;
        // Left unticked: shown again next time.
        EXPECT_EQ(show(threeButtonAlert(), sheet, identifier, 1), 0);
        EXPECT_TRUE(AlertLog::all().back().showsSuppressionButton);
        EXPECT_TRUE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults(), identifier));
        // Ticked: stored, and the next call shows nothing and answers 42.
        EXPECT_EQ(show(threeButtonAlert(), sheet, identifier, 0, true), 1);
        EXPECT_FALSE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults(), identifier));
        // Two alerts were shown so far. The suppressed call that follows must add no entry and
        // must answer 42.
        EXPECT_EQ(AlertLog::all().size(), 2u);
        EXPECT_EQ(show(threeButtonAlert(), sheet, identifier, 0), 42);
        EXPECT_EQ(AlertLog::all().size(), 2u);
        // Another identifier still shows.
        EXPECT_EQ(show(threeButtonAlert(), sheet, "Other"_ns, 0), 1);
        // The third logged alert is "Other", which was shown because only "RemoveSet" is
        // suppressed.
        EXPECT_EQ(AlertLog::all().size(), 3u);
    }
}

TEST_F(AlertExtensions, OneCallFunctionsBuildTheAlert)
{
    NSInteger answered = 99;
    // The Return key is queued for the modal loop and presses the default button, "OK", which
    // answers 1.
    NSRunLoop::mainRunLoop()->performBlock({NSModalPanelRunLoopMode}, [] {
        server().injectKey(kVK_Return, 0, true);
        server().injectKey(kVK_Return, 0, false);
    });
    ZAKRunAlertPanel(
        "Export failed"_ns, "OK"_ns, nullptr, "Details"_ns, nullptr, 0,
        [&](const Ref<NSAlert>&, NSInteger code) { answered = code; }, "%d rows were not written.", 3);
    EXPECT_EQ(answered, 1);
    auto log = AlertLog::all();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].messageText, "Export failed");
    EXPECT_EQ(log[0].informativeText, "3 rows were not written.");
    // The nullptr button titles add no buttons, so only "OK" and "Details" appear. The informative
    // text is the format filled with 3.
    EXPECT_EQ(log[0].buttons, (std::vector<std::string>{"OK", "Details"}));

    // A stored flag answers the caller's code even as a sheet, with no window shown.
    NSUserDefaultsFoundationExt::setShowState(defaults(), false, "Quiet"_ns);
    answered = 99;
    auto parent = makeWindow(NSMakeRect(300, 300, 500, 400), NSColor::whiteColor());
    // The "Quiet" identifier is suppressed, so the handler gets the caller's 7 before the call
    // returns. No sheet is attached and the log keeps its single entry.
    ZAKBeginAlertSheet(
        "Quiet"_ns, "OK"_ns, nullptr, nullptr, parent, "Quiet"_ns, 7,
        [&](const Ref<NSAlert>&, NSInteger code) { answered = code; }, nullptr);
    EXPECT_EQ(answered, 7);
    EXPECT_FALSE(NSApplicationExt::attachedSheet(parent));
    EXPECT_EQ(AlertLog::all().size(), 1u);
}

TEST_F(AlertExtensions, AWindowThatAlreadyShowsASheetAnswersMinusOne)
{
    auto parent = makeWindow(NSMakeRect(300, 300, 500, 400), NSColor::whiteColor());
    auto first = threeButtonAlert();
    // The first sheet is begun with the plain API, with no delegate, so that the parent window is
    // already busy.
    first->beginSheetModalForWindow(parent, nullptr, SEL(), nullptr);
    NSInteger answered = 99;
    Weak<NSAlert> weak;
    {
        auto second = threeButtonAlert();
        weak = second;
        // The second sheet cannot attach to the busy window. Its handler is called at once with
        // -1, and the alert is then freed (checked after pump).
        NSAlertAppKitExt::zakBeginSheetModalForWindow(second, parent, nullptr, 0,
                                                      [&](const Ref<NSAlert>&, NSInteger code) { answered = code; });
    }
    EXPECT_EQ(answered, -1);
    pump();
    EXPECT_FALSE(weak.get());
    // Ends the first sheet, so the parent window is left with no sheet attached.
    NSApplicationExt::endSheet(NSApp, first->window());
    pump();
}

}  // namespace
