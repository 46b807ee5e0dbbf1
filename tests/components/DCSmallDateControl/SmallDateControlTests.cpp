/*
 * Tests the small three-field date control inside a windowed fixture. The areas covered are its
 * layout under each date order and separator, the clamping of day and month, conversion to and
 * from a date, typing, tabbing, stepping, clicking, drawing, and the end-of-edit notifications and
 * delegate calls. SetUp gives every test month/day/year order with a slash separator. TearDown
 * resets those settings and removes the notification observer that showControl registers. Tests of
 * pure state build the control with makeControl alone. Tests that need keys or clicks use
 * showControl, which puts the control in a key window and counts every end-of-edit notification
 * the control posts into m_ends.
 */
#include <gtest/gtest.h>

#include "AppKit/NSBitmapImageRep.h"
#include "CoreGraphics/CGImage.h"

#include <string>
#include <vector>

#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSTextField.h"
#include "Carbon/IntlResources.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "DCSmallDateControl/DCSmallDateControl.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "WindowServer/USKeyboardLayout.h"
#include "WindowingFixture.h"

NS_CLASS_DEFINE(RecordingView)

namespace {

// Counts the ends of edit it hears as the control's delegate.
class EndCountingDelegate : public NSObject, public NSControlTextEditingDelegate {
    NS_OBJECT(EndCountingDelegate, NSObject)
protected:
    EndCountingDelegate() = default;

public:
    // Raised once per controlTextDidEndEditing call, so it shows exactly how many ends reached
    // this object as delegate.
    int ends = 0;
    void controlTextDidEndEditing(const Ref<NSNotification>&) override { ++ends; }
};

}

NS_CLASS_DEFINE(EndCountingDelegate)

namespace {

// Gives "(nil)" for a null string, so expectations compare a printable value instead of
// dereferencing null.
std::string str(const Ref<NSString>& s) { return s ? s->UTF8String() : "(nil)"; }

class DateControlTest : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        // Tests that inject other settings later need no cleanup of their own, since TearDown
        // resets whatever was last injected.
        IntlSettings::inject({mdy, "/"});
    }
    void TearDown() override
    {
        IntlSettings::reset();
        // Only showControl sets an observer, so tests that build the control with makeControl have
        // none to remove.
        if (m_observer) NSNotificationCenter::defaultCenter()->removeObserver(m_observer);
        WindowingTest::TearDown();
    }

    static Ref<DCSmallDateControl> makeControl()
    {
        // The 10-by-10 frame does not last: the layout test expects the control's height to come
        // from its measured cell.
        return static_ref_cast<DCSmallDateControl>(
            NSObject::alloc<DCSmallDateControl>()->initWithFrame(NSMakeRect(10, 10, 10, 10)));
    }

    // The control in a key window, with a stepper beside it when asked.
    Ref<DCSmallDateControl> showControl(bool withStepper = false)
    {
        auto c = makeControl();
        // Titled, so that it takes the keys.
        m_window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(100, 100, 240, 80), NSTitledWindowMask,
                                                                    NSBackingStoreBuffered, false);
        m_window->setContentView(NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 240, 80)));
        // Key before the control is in it, so that nothing has the keyboard
        // until the test clicks or tabs into the control.
        m_window->makeKeyAndOrderFront(nullptr);
        // Added after the window is already key, so no field has the keyboard until a click or tab
        // enters the control.
        m_window->contentView()->addSubview(c);
        if (withStepper) {
            auto s = static_ref_cast<NSStepper>(NSObject::alloc<NSStepper>()->initWithFrame(NSMakeRect(0, 0, 15, 22)));
            m_window->contentView()->addSubview(s);
            s->setTarget(c);
            s->setAction("handleStepperClick:");
            c->setStepper(s);
            // Called only after the stepper is attached and wired to the control, so the control
            // sees it when it wakes.
            c->awakeFromNib();
        }
        // Runs pending window events before the observer exists, so anything they announce is not
        // counted in m_ends.
        pump();
        // Count the control's announced ends.
        m_observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            NSString::stringWithUTF8String(NSControlTextDidEndEditingNotification), c, nullptr,
            [this](const Ref<NSNotification>& note) {
                // Only notifications whose object is this control arrive here, because the
                // observer is registered with c as the sender.
                ++m_ends;
                // Only the last user info is kept; the tab test reads its text movement and field
                // editor entries.
                m_lastEndInfo = note->userInfo();
            });
        return c;
    }

    // Clicks a point of the control.
    void clickAt(const Ref<NSView>& view, NSPoint p)
    {
        // Converts from view coordinates to the window (nil view), then to the screen, because
        // click takes a screen point.
        click(view->window()->convertBaseToScreen(view->convertPointToView(p, nullptr)));
    }
    void clickField(const Ref<DCSmallDateControl>& c, NSInteger index)
    {
        // The index is visual, left to right, and the click lands at the centre of that field's
        // rect as the control lays it out.
        const NSRect r = c->rectAt(index);
        clickAt(c, NSMakePoint(NSMidX(r), NSMidY(r)));
    }

    static std::vector<std::string> shown(const Ref<DCSmallDateControl>& c)
    {
        // The three cells' strings in visual order, which under month/day/year reads month, day,
        // year.
        return {str(c->cellAt(0)->stringValue()), str(c->cellAt(1)->stringValue()), str(c->cellAt(2)->stringValue())};
    }

    Ref<NSWindow> m_window;
    Id m_observer;
    int m_ends = 0;
    Ref<NSDictionary> m_lastEndInfo;
};

TEST_F(DateControlTest, NewControlShowsTheFirstOfJanuary2000InTheSystemOrder)
{
    struct Order {
        uint8_t order;
        std::vector<std::string> fields;
        std::vector<NSInteger> tags;
    };
    // Tags name each field's kind whatever its position. Under month/day/year the cells carry 1,
    // 0, 2 from left to right, and every row agrees that day is 0, month is 1 and year is 2. The
    // last row gives the unknown order 9 the same result as month/day/year.
    const std::vector<Order> orders = {
        {mdy, {"01", "01", "2000"}, {1, 0, 2}}, {dmy, {"01", "01", "2000"}, {0, 1, 2}},
        {ymd, {"2000", "01", "01"}, {2, 1, 0}}, {myd, {"01", "2000", "01"}, {1, 2, 0}},
        {dym, {"01", "2000", "01"}, {0, 2, 1}}, {ydm, {"2000", "01", "01"}, {2, 0, 1}},
        {9, {"01", "01", "2000"}, {1, 0, 2}},  // an unknown order reads as month, day, year
    };
    // The en dash separator checks that a multi-byte UTF-8 separator comes back from dateSeparator
    // unchanged.
    for (const std::string separator : {".", "/", "-", "\u2013"}) {
        for (const auto& o : orders) {
            SCOPED_TRACE(testing::Message() << "order " << int(o.order) << " separator " << separator);
            // Injected before makeControl, so the new control is built with this order and
            // separator.
            IntlSettings::inject({o.order, separator});
            auto c = makeControl();
            EXPECT_EQ(shown(c), o.fields);
            EXPECT_EQ((std::vector<NSInteger>{c->cellAt(0)->tag(), c->cellAt(1)->tag(), c->cellAt(2)->tag()}), o.tags);
            EXPECT_EQ(str(c->dateSeparator()), separator);
            // The fields and separators follow each other from x 1.
            EXPECT_EQ(c->rectAt(0).origin.x, 1.0);
            // Only strict ordering is checked; the widths of the gaps between parts are not fixed
            // here.
            EXPECT_LT(c->rectAt(0).origin.x, c->separatorRectAt(0).origin.x);
            EXPECT_LT(c->separatorRectAt(0).origin.x, c->rectAt(1).origin.x);
            EXPECT_LT(c->rectAt(1).origin.x, c->separatorRectAt(1).origin.x);
            EXPECT_LT(c->separatorRectAt(1).origin.x, c->rectAt(2).origin.x);
        }
    }
}

TEST_F(DateControlTest, LayoutFollowsTheMeasuredCells)
{
    auto c = makeControl();
    // A probe cell with the same small font and control size measures two- and four-digit text,
    // giving the widths the fields are expected to have.
    auto probe = NSObject::alloc<NSTextFieldCell>()->initTextCell("99"_ns);
    probe->setFont(NSFont::controlContentFontOfSize(NSFont::systemFontSizeForControlSize(NSSmallControlSize)));
    probe->setControlSize(NSSmallControlSize);
    const NSSize c2 = probe->cellSize();
    probe->setStringValue("9999"_ns);
    const NSSize c4 = probe->cellSize();
    // For example, a probe height of 16.7 gives a control 16 + 13 = 29 points tall.
    EXPECT_EQ(c->frame().size.height, std::floor(float(c2.height)) + 13);
    EXPECT_EQ(c->rectAt(0).size.width, c2.width);
    EXPECT_EQ(c->rectAt(2).size.width, c4.width);  // the year, last in month/day/year
    // All three fields share one row starting at y 9.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c->rectAt(i).origin.y, 9.0);
    // The separators and the middle field sit half a point off the pixel grid.
    EXPECT_EQ(c->separatorRectAt(0).origin.x - std::floor(c->separatorRectAt(0).origin.x), 0.5);
    EXPECT_EQ(c->rectAt(1).origin.x - std::floor(c->rectAt(1).origin.x), 0.5);
    // The year's origin, unlike the middle field's, lands on a whole point.
    EXPECT_EQ(c->rectAt(2).origin.x, std::floor(c->rectAt(2).origin.x));
}

TEST_F(DateControlTest, MonthAndYearKeepTheDayInTheMonth)
{
    struct Case {
        NSInteger year, day, month, expectedDay;
    };
    // The month is set last, so a day of 31 is clamped to that month's length. February 1900 gives
    // 28 because a century year not divisible by 400 is not a leap year. February 2000 gives 29,
    // April gives 30, and a day already in range stays as it is.
    for (const Case& k : {Case{1900, 31, 2, 28}, Case{2000, 31, 2, 29}, Case{2004, 31, 4, 30}, Case{2001, 15, 2, 15}}) {
        SCOPED_TRACE(testing::Message() << k.year << "-" << k.month);
        auto c = makeControl();
        c->setYear(k.year);
        c->setDay(k.day);
        c->setMonth(k.month);
        EXPECT_EQ(c->day(), k.expectedDay);
    }
    // Day and month are held to their ranges.
    auto c = makeControl();
    // Out-of-range months are clamped, not wrapped: 13 becomes 12 and 0 becomes 1.
    c->setMonth(13);
    EXPECT_EQ(c->month(), 12);
    c->setMonth(0);
    EXPECT_EQ(c->month(), 1);
    // The month is January again after the clamp to 1, so day 40 is clamped to 31.
    c->setDay(40);
    EXPECT_EQ(c->day(), 31);
    c->setDay(0);
    EXPECT_EQ(c->day(), 1);
    // Each control checks days against its own month.
    auto february = makeControl(), january = makeControl();
    february->setMonth(2);
    EXPECT_EQ(january->maximumOfPart(DCSmallDateControl::DayPart), 31);
    // A new control's year is 2000, a leap year, so February allows 29.
    EXPECT_EQ(february->maximumOfPart(DCSmallDateControl::DayPart), 29);
}

TEST_F(DateControlTest, DateIsMidnightInTheDefaultTimeZone)
{
    auto saved = NSTimeZone::defaultTimeZone();
    // Berlin is one hour ahead of UTC in February, so its midnight is 3600 seconds before midnight
    // UTC.
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Europe/Berlin"_ns));
    auto c = makeControl();
    c->setYear(2004);
    c->setMonth(2);
    c->setDay(29);
    EXPECT_EQ(c->date()->timeIntervalSince1970(), 1078012800.0 - 3600);  // 2004-02-29 00:00 +01:00
    EXPECT_EQ(c->date()->dayOfMonth(), 29);

    // 29 February survives a control that showed a year without it.
    auto other = makeControl();
    other->setYear(2001);
    // The date carries all three parts at once, and the 29th is expected to survive even though
    // the control previously showed 2001, whose February has 28 days.
    other->setDate(c->date());
    EXPECT_EQ(other->year(), 2004);
    EXPECT_EQ(other->month(), 2);
    EXPECT_EQ(other->day(), 29);
    EXPECT_EQ(shown(other), (std::vector<std::string>{"02", "29", "2004"}));
    // Always reached, because every check above is an EXPECT and none returns early.
    NSTimeZone::setDefaultTimeZone(saved);
}

TEST_F(DateControlTest, OnlyDigitsAtTheirPlacesAreTyped)
{
    auto c = showControl();
    struct Case {
        NSInteger field;  // visual index: 0 month, 1 day, 2 year
        NSRange range;
        std::string text;
        bool accepted;
    };
    // Ranges are positions in the field editor's text. The day refuses an insertion at offset 2 or
    // a replacement of three characters, since either goes past two digits. The year refuses an
    // insertion at offset 4 and a letter O in place of a zero. Replacing the whole year with
    // nothing is accepted.
    for (const Case& k : {Case{0, {0, 2}, "1", true}, Case{0, {0, 0}, "a", false}, Case{1, {1, 0}, "3", true},
                          Case{1, {2, 0}, "3", false}, Case{1, {0, 3}, "3", false}, Case{2, {3, 1}, "9", true},
                          Case{2, {4, 0}, "9", false}, Case{2, {0, 4}, "2010", true}, Case{2, {0, 4}, "2O10", false},
                          Case{2, {0, 4}, "", true}}) {
        SCOPED_TRACE(testing::Message() << "field " << k.field << " at " << k.range.location << " '" << k.text << "'");
        // Opens the field editor on that field, so the delegate method below is checked against a
        // real editor.
        c->editCell(k.field);
        auto editor = dynamic_ref_cast<NSTextView>(m_window->fieldEditor(false, nullptr));
        ASSERT_TRUE(editor);
        // The control is the editor's delegate, which is how typing reaches its change filter.
        EXPECT_EQ(editor->delegate().get(), Id(c).get());
        EXPECT_EQ(c->textViewShouldChangeTextInRangeReplacementString(editor, k.range,
                                                                      NSString::stringWithUTF8String(k.text.c_str())),
                  k.accepted);
    }
}

TEST_F(DateControlTest, TypingAndTabMoveThroughTheFields)
{
    auto c = showControl();
    clickField(c, 0);  // the month
    ASSERT_TRUE(c->isUsingFieldEditor());
    EXPECT_EQ(c->selected(), 0);
    // "13" passes the digit filter, but month 13 is out of range, so Tab drops it and the month
    // stays 1.
    type(u"13");
    key(kVK_Tab);
    EXPECT_EQ(c->month(), 1);  // out of range: dropped
    EXPECT_EQ(c->selected(), 1);
    EXPECT_TRUE(c->isUsingFieldEditor());
    // Moving between the control's own fields still announces an end, with a tab movement and the
    // field editor in its user info.
    EXPECT_EQ(m_ends, 1);
    ASSERT_TRUE(m_lastEndInfo);
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(m_lastEndInfo->objectForKey("NSTextMovement"_ns))->integerValue(),
              NSTabTextMovement);
    EXPECT_TRUE(m_lastEndInfo->objectForKey("NSFieldEditor"_ns));

    type(u"7");
    key(kVK_Tab);
    EXPECT_EQ(c->day(), 7);
    EXPECT_EQ(c->selected(), 2);
    type(u"1999");
    key(kVK_Tab);  // no other key view: back to the first field
    EXPECT_EQ(c->year(), 1999);
    EXPECT_EQ(c->selected(), 0);
    EXPECT_TRUE(c->isUsingFieldEditor());
    key(kVK_Tab, NSShiftKeyMask);  // backwards from the first: the last
    EXPECT_EQ(c->selected(), 2);
    EXPECT_EQ(shown(c), (std::vector<std::string>{"01", "07", "1999"}));
    // Four tabs were pressed, the shift-tab included, and each announced one end.
    EXPECT_EQ(m_ends, 4);
}

TEST_F(DateControlTest, TheDelegateHearsEachEndUntilItIsReplaced)
{
    auto c = showControl();
    auto delegate = NSObject::make<EndCountingDelegate>();
    c->setDelegate(delegate);
    // If the same delegate were registered twice, the count below would read 2 instead of 1.
    c->setDelegate(delegate);  // set twice, heard once
    clickField(c, 0);
    type(u"7");
    key(kVK_Tab);
    EXPECT_EQ(delegate->ends, 1);
    // The replacement adopts no editing protocol, yet the notification still goes out: m_ends
    // counts the second tab while the old delegate stays at 1.
    c->setDelegate(NSObject::make<NSObject>());  // adopts nothing: hears nothing
    key(kVK_Tab);
    EXPECT_EQ(m_ends, 2);
    EXPECT_EQ(delegate->ends, 1);
}

TEST_F(DateControlTest, AValueNoDigitCanMendIsRefusedWithABeep)
{
    auto c = showControl();
    struct Case {
        NSInteger field;  // visual index: 0 month, 1 day, 2 year
        std::u16string typed;
        std::string kept;
        size_t beeps;
    };
    // A digit that no later digit could turn into a valid value is refused with one beep. After
    // "1", a "5" cannot make a month, and "00" cannot be a month either. "40" is no day. A year
    // typed as "0999" stays below the 1000 minimum, so its fourth digit is refused and "099" is
    // kept.
    for (const Case& k : {Case{0, u"15", "1", 1}, Case{0, u"12", "12", 0}, Case{0, u"00", "0", 1},
                          Case{1, u"40", "4", 1}, Case{1, u"31", "31", 0}, Case{2, u"0999", "099", 1}}) {
        SCOPED_TRACE(testing::Message() << "field " << k.field);
        // The server's beep count runs across cases, so each case measures only its own
        // difference.
        const size_t before = server().beepCount();
        c->editCell(k.field);
        type(k.typed);
        auto editor = dynamic_ref_cast<NSTextView>(m_window->fieldEditor(false, nullptr));
        ASSERT_TRUE(editor);
        EXPECT_EQ(str(editor->string()), k.kept);
        EXPECT_EQ(server().beepCount() - before, k.beeps);
    }
}

TEST_F(DateControlTest, UpAndDownStepTheFieldBeingEdited)
{
    auto c = showControl(true);
    clickField(c, 0);  // the month, 01
    // Up moves the edited month from 01 to 02 and updates the editor's text and the stepper
    // together.
    key(kVK_UpArrow);
    EXPECT_EQ(c->month(), 2);
    auto editor = dynamic_ref_cast<NSTextView>(m_window->fieldEditor(false, nullptr));
    ASSERT_TRUE(editor);
    EXPECT_EQ(str(editor->string()), "02");
    EXPECT_EQ(c->stepper()->integerValue(), 2);
    key(kVK_DownArrow);
    // From 02 the first Down gives 01 and the second wraps round to 12.
    key(kVK_DownArrow);  // below January: December
    EXPECT_EQ(c->month(), 12);
    EXPECT_EQ(shown(c)[0], "12");
    // A typed value in range is where stepping starts.
    clickField(c, 1);
    type(u"20");
    // Stepping starts from the typed 20, not from the stored day, and gives 21.
    key(kVK_UpArrow);
    EXPECT_EQ(c->day(), 21);
}

TEST_F(DateControlTest, SeparatorsSitMidwayBetweenTheDigits)
{
    auto c = showControl();
    c->setYear(2004);
    c->setMonth(2);
    c->setDay(29);
    c->updateCells();
    // Renders the control into a bitmap to find which columns hold ink.
    auto rep = c->bitmapImageRepForCachingDisplayInRect(c->bounds());
    c->cacheDisplayInRect(c->bounds(), rep);
    // Inked columns across the fields' rows, then runs of them at least
    // three columns apart: "02", "/", "29", "/", "2004".
    std::vector<bool> inked(size_t(c->bounds().size.width));
    // A column counts as inked if any pixel in rows 6 to 17 has a value below 0x80 in bits 16 to
    // 23.
    for (size_t x = 0; x < inked.size(); ++x)
        for (size_t row = 6; row < 18; ++row)
            if (((rep->CGImage()->pixel(x, row) >> 16) & 0xff) < 0x80) inked[x] = true;
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < int(inked.size()); ++x) {
        if (!inked[size_t(x)]) continue;
        // A column within three of the previous run's end joins that run, so each field's digits
        // merge. For example, inked columns 10, 12 and 15 form one run, and 20 starts another.
        if (!runs.empty() && x - runs.back().second <= 3) runs.back().second = x;
        else runs.push_back({x, x});
    }
    ASSERT_EQ(runs.size(), 5u);
    std::vector<int> gaps;
    for (size_t i = 1; i < runs.size(); ++i) gaps.push_back(runs[i].first - runs[i - 1].second);
    // Every gap between neighbouring runs must be within one column of the first gap, which puts
    // each separator midway between its fields.
    for (size_t i = 1; i < gaps.size(); ++i) EXPECT_LE(std::abs(gaps[i] - gaps[0]), 1) << i;
}

// Records the control's action.
class DateTarget : public NSObject {
    NS_OBJECT(DateTarget, NSObject)
protected:
    DateTarget() = default;

public:
    int actions = 0;
    void dateChosen(const Id&) { ++actions; }
    // Registers dateChosen: by name, so the control's setAction("dateChosen:") can reach it.
    static void describeClass(NSClassMembers<DateTarget>& m) { m.action("dateChosen:", &DateTarget::dateChosen); }
};
NS_CLASS_DEFINE(DateTarget)

TEST_F(DateControlTest, AControlGoesAwayWhileItsDelegateLives)
{
    // Made outside the scope, so the delegate outlives the control.
    auto delegate = NSObject::make<DateTarget>();
    Weak<DCSmallDateControl> gone;
    {
        auto control = makeControl();
        control->setDelegate(delegate);
        gone = control;
    }
    // The weak reference goes null, so the control was freed even though its delegate is still
    // alive.
    EXPECT_FALSE(gone.get());
}

TEST_F(DateControlTest, KeyViewLoopEntersFromEitherSideAndReturnSendsTheAction)
{
    auto c = showControl();
    auto field = [&](double x) {
        auto f = static_ref_cast<NSTextField>(NSObject::alloc<NSTextField>()->initWithFrame(NSMakeRect(x, 50, 40, 20)));
        m_window->contentView()->addSubview(f);
        return f;
    };
    auto before = field(10), after = field(150);
    // The key view chain runs before, control, after.
    before->setNextKeyView(c);
    c->setNextKeyView(after);
    pump();

    // Backwards from the following field: the last field is taken up.
    m_window->makeFirstResponder(after);
    pump();
    // Shift-tab from the following field enters the control at its last field, index 2.
    key(kVK_Tab, NSShiftKeyMask);
    EXPECT_TRUE(c->isUsingFieldEditor());
    EXPECT_EQ(c->selected(), 2);
    // Forwards past the last field: on to the following key view.
    key(kVK_Tab);
    // Tab from the last field leaves the control's edit and hands the keyboard to the following
    // field.
    EXPECT_FALSE(c->isUsingFieldEditor());
    EXPECT_TRUE(after->currentEditor());
    // Forwards from the preceding field: the first field.
    m_window->makeFirstResponder(before);
    pump();
    // Tab from the preceding field enters the control at its first field, index 0.
    key(kVK_Tab);
    EXPECT_TRUE(c->isUsingFieldEditor());
    EXPECT_EQ(c->selected(), 0);

    auto target = NSObject::make<DateTarget>();
    c->setTarget(target);
    c->setAction("dateChosen:");
    type(u"7");
    // Return sends the action once and commits the typed month 7.
    key(kVK_Return);
    EXPECT_EQ(target->actions, 1);
    EXPECT_EQ(c->month(), 7);
}

TEST_F(DateControlTest, ClickInTheCaretZoneRestartsTheEditSilently)
{
    auto c = showControl();
    clickField(c, 1);
    ASSERT_TRUE(c->isUsingFieldEditor());
    EXPECT_EQ(c->selected(), 1);
    type(u"5");
    const NSRect r = c->rectAt(1);
    // y 4 lies in the field's column but outside its rect, which starts at y 9. A click there
    // restarts that field's edit without announcing an end and keeps the typed 5.
    clickAt(c, NSMakePoint(NSMidX(r), 4));
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(c->isUsingFieldEditor());
    EXPECT_EQ(c->selected(), 1);
    EXPECT_EQ(c->day(), 5);  // the typed day was kept
    // The next real end is announced again.
    key(kVK_Tab);
    EXPECT_EQ(m_ends, 1);
    // A caret click on a field while nothing is edited leaves no silent end behind.
    c->editOff();
    // editOff ends the edit with an announcement, so the count reaches 2.
    EXPECT_EQ(m_ends, 2);
    // Clicking the year's caret zone while nothing is edited must leave no pending silent end
    // behind; otherwise the next Tab's end would be swallowed and the count would stay at 2.
    clickAt(c, NSMakePoint(NSMidX(c->rectAt(2)), 4));
    key(kVK_Tab);
    EXPECT_EQ(m_ends, 3);
}

TEST_F(DateControlTest, WhiteAreaAndCaretDependOnTheAppearance)
{
    auto c = makeControl();
    struct Case {
        NSInteger appearance;
        double y, heightLoss;
    };
    // Flat and Automatic give the same white area, starting at y 8 and 10 points shorter than the
    // bounds. Bevelled starts at y 6 and is 6 points shorter.
    for (const Case& k : {Case{DCSmallDateControl::Flat, 8, 10}, Case{DCSmallDateControl::Automatic, 8, 10},
                          Case{DCSmallDateControl::Bevelled, 6, 6}}) {
        SCOPED_TRACE(k.appearance);
        c->setAppearance(k.appearance);
        // Records drawing operations instead of pixels, so the first operation can be checked to
        // be the white fill.
        auto rec = CGRecordingContext::create({200, 60});
        NSGraphicsContext::saveGraphicsState();
        NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(rec, false));
        c->drawRect(c->bounds());
        NSGraphicsContext::restoreGraphicsState();
        const auto& ops = rec->operations();
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops[0].kind, CGRecordedOperation::Kind::Fill);
        EXPECT_EQ(ops[0].paint.color, (CGRGBA{1, 1, 1, 1}));
        double minY = 1e9, maxY = -1e9;
        // Only the first point of each path element is used, which is enough to give the fill's
        // vertical extent.
        for (const auto& e : ops[0].path.elements)
            if (e.pointCount()) minY = std::min(minY, e.points[0].y), maxY = std::max(maxY, e.points[0].y);
        EXPECT_EQ(minY, k.y);
        EXPECT_EQ(maxY - minY, c->bounds().size.height - k.heightLoss);
        // The caret under the selected field: grey lines two points wide.
        bool caret = false;
        for (const auto& op : ops)
            if (op.kind == CGRecordedOperation::Kind::Stroke && op.strokeStyle.lineWidth == 2.0) caret = true;
        EXPECT_TRUE(caret);
    }
}

TEST_F(DateControlTest, StepperFollowsTheSelectedField)
{
    auto c = showControl(true);
    auto s = c->stepper();
    c->setYear(2004);
    c->setMonth(2);
    c->setDay(10);
    c->updateCells();
    // Two points right of the control, top edges aligned.
    EXPECT_EQ(s->frame().origin.x, std::floor(NSMaxX(c->frame()) + 2));
    EXPECT_EQ(NSMaxY(s->frame()), std::floor(NSMaxY(c->frame())));
    struct Case {
        NSInteger field;
        double min, max, value;
    };
    // The stepper takes the selected field's range and value. The day runs from 1 to 29 in
    // February 2004, the month from 1 to 12 and the year from 1000 to 9999.
    for (const Case& k : {Case{1, 1, 29, 10}, Case{0, 1, 12, 2}, Case{2, 1000, 9999, 2004}}) {
        SCOPED_TRACE(k.field);
        c->setSelected(k.field);
        EXPECT_EQ(s->minValue(), k.min);
        EXPECT_EQ(s->maxValue(), k.max);
        EXPECT_EQ(s->doubleValue(), k.value);
    }
    // A click on its upper arrow raises the year.
    const NSRect sf = s->bounds();
    clickAt(s, NSMakePoint(NSMidX(sf), 4));  // flipped: near the top
    // The upper arrow raises the year from 2004 to 2005 and refreshes the year cell's text.
    EXPECT_EQ(c->year(), 2005);
    EXPECT_EQ(str(c->cellAt(2)->stringValue()), "2005");
    // Text out of range (here none) puts the stepper back to where the field
    // started.
    clickField(c, 0);
    type(u"4");
    // The typed 4 moves the stepper at once, before any end of edit.
    EXPECT_EQ(s->integerValue(), 4);
    key(kVK_Delete);
    // After the delete no digits are left, so the stepper falls back to 2, the month when this
    // edit began.
    EXPECT_EQ(s->integerValue(), 2);
}

TEST_F(DateControlTest, DisablingEndsTheEditAndRefusesClicks)
{
    auto c = showControl(true);
    clickField(c, 2);
    ASSERT_TRUE(c->isUsingFieldEditor());
    // Disabling ends the running edit and disables the stepper and the cells with it.
    c->setEnabled(false);
    EXPECT_FALSE(c->isUsingFieldEditor());
    EXPECT_FALSE(c->stepper()->isEnabled());
    EXPECT_FALSE(c->cellAt(0)->isEnabled());
    // Once disabled, a click opens no editor and the control refuses first responder.
    clickField(c, 1);
    EXPECT_FALSE(c->isUsingFieldEditor());
    EXPECT_FALSE(c->acceptsFirstResponder());
}

}  // namespace
