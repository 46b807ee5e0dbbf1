// Tab drags driven by injected mouse events: reordering in a bar, moving to
// another bar, dropping outside every bar (tear-off or back into place), the
// begin and end notices, and the messages the bars' delegates receive.
#include "KQTabBarView/NSTabViewItem+KQTabBarViewExtensions.h"
#include "LogCapture.h"
#include "TabDragFixture.h"

NS_CLASS_DEFINE(TabDragDelegate)

namespace {

// False when tail is longer than s; an empty tail always matches.
bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST_F(TabDragTest, ReorderWithinABarMovesTheTabViewItemToTheShownPlace)
{
    // One reorder inside bar one: where the pointer ends and the tab order that the model and the
    // bar must both show afterwards.
    struct Case {
        const char* dragged;
        const char* over;  // the button the pointer ends on
        CGFloat fraction;  // across that button
        const char* order;
        bool dropMessage;
    };
    // A released at 0.9 across C lands after C (BCA); C at 0.1 across A lands before A (CAB); C at
    // 0.3 across B lands before B (ACB).
    const Case cases[] = {
        {"A", "C", 0.9, "BCA", true},
        {"C", "A", 0.1, "CAB", true},
        {"C", "B", 0.3, "ACB", true},
        {"B", "B", 0.6, "ABC", false},  // back where it was: no drop message
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " over " + c.over);
        // Each case rebuilds the scene, so the order starts as ABC and the log and notices hold
        // only this drag.
        TearDown();
        log.clear();
        notices.clear();
        SetUp();
        auto dragged = button(first.bar, c.dragged);
        const NSPoint target = onScreen(button(first.bar, c.over), c.fraction);
        // The pointer first passes 3 points above the target, so the drag ends with a short move
        // onto it.
        drag(onScreen(dragged), {NSMakePoint(target.x, target.y + 3), target});

        EXPECT_EQ(labels(first.tabView), c.order);
        EXPECT_EQ(buttons(first.bar), c.order);
        // The moved tab ends up as the selected one.
        EXPECT_EQ(first.tabView->selectedTabViewItem(), dragged->tabViewItem());
        EXPECT_EQ(button(first.bar, c.dragged), dragged);  // the same button, back in its bar
        std::vector<std::string> expected = {KQTabDragDidBeginNotification};
        // The drop message is expected only when the order changes; the last case puts B back
        // where it was and expects none.
        if (c.dropMessage) expected.push_back(std::string("dropped ") + c.dragged + " in one");
        expected.push_back(KQTabDragDidEndNotification);
        EXPECT_EQ(log, expected);

        // The begin notice carries the pasteboard item, the end notice nothing.
        ASSERT_EQ(notices.size(), 2u);
        auto item = dynamic_ref_cast<KQTabPasteboardItem>(notices[0]->object());
        ASSERT_TRUE(item);
        auto types = item->types();
        ASSERT_EQ(types->count(), 1u);
        auto type = static_ref_cast<NSString>(types->objectAtIndex(0));
        // The test checks only the type's suffix, so it does not depend on the type's full name.
        EXPECT_TRUE(endsWith(type->UTF8String(), ".attachedbutton")) << type->UTF8String();
        EXPECT_TRUE(item->stringForType(type)->isEqualToString(NSString::stringWithUTF8String(c.dragged)));
        EXPECT_EQ(item->sourceTabBar(), first.bar);
        EXPECT_EQ(item->attachedTabBarButton(), dragged);
        EXPECT_EQ(notices[1]->object(), nullptr);
        // Nothing of the drag stays on the drag pasteboard.
        EXPECT_EQ(NSPasteboard::pasteboardWithName(NSDragPboard)->pasteboardItems()->count(), 0u);
        // After the drag the engine no longer reports a drag, and the bar's destination index is
        // back to NSNotFound.
        EXPECT_FALSE(KQTabDragAssistant::sharedDragAssistant()->isDragging());
        EXPECT_EQ(first.bar->destinationIndexForDraggedItem(), NSUInteger(NSNotFound));
    }
}

TEST_F(TabDragTest, DropOnAnotherBarMovesTheItemIntoItsTabView)
{
    auto dragged = button(first.bar, "B");
    // At 0.2 across E, the left part of E, B is placed before E, giving DBE.
    const NSPoint target = onScreen(button(second.bar, "E"), 0.2);
    // The path first rises 100 points above the target, so B leaves bar one before it comes down
    // onto bar two.
    drag(onScreen(dragged), {NSMakePoint(target.x, target.y + 100), target});

    EXPECT_EQ(labels(first.tabView), "AC");
    EXPECT_EQ(buttons(first.bar), "AC");
    EXPECT_EQ(labels(second.tabView), "DBE");
    EXPECT_EQ(buttons(second.bar), "DBE");
    EXPECT_EQ(button(second.bar, "B"), dragged);
    EXPECT_EQ(second.tabView->selectedTabViewItem(), dragged->tabViewItem());
    const std::vector<std::string> expected = {KQTabDragDidBeginNotification, "dropped B in two",
                                               KQTabDragDidEndNotification};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(second.bar->destinationIndexForDraggedItem(), NSUInteger(NSNotFound));
}

TEST_F(TabDragTest, ATabThatMayNotLeaveStaysInItsBar)
{
    // Tear-off is offered too, so the test shows the leave refusal wins over the delegate's offer.
    first.delegate->mayLeave = false;
    first.delegate->offersNewBar = true;
    auto dragged = button(first.bar, "B");
    // One end is over E in bar two, the other at (1500, 500), outside both windows; the same
    // button is dragged twice without rebuilding the scene.
    for (NSPoint end : {onScreen(button(second.bar, "E"), 0.2), NSMakePoint(1500, 500)}) {
        log.clear();
        drag(onScreen(dragged), {NSMakePoint(end.x, end.y + 100), end});
        EXPECT_EQ(labels(first.tabView), "ABC");
        EXPECT_EQ(buttons(first.bar), "ABC");
        EXPECT_EQ(labels(second.tabView), "DE");
        // No "new bar for" note is expected, so the tear-off query is never reached for a tab that
        // may not leave.
        const std::vector<std::string> expected = {KQTabDragDidBeginNotification, KQTabDragDidEndNotification};
        EXPECT_EQ(log, expected);
    }
}

TEST_F(TabDragTest, DropOutsideEveryBarTearsOffThroughTheDelegateOrPutsTheTabBack)
{
    struct Case {
        const char* name;
        bool offersNewBar;
        bool givesBar;
        const char* firstOrder;
        std::vector<std::string> log;
        bool logsNoControl;
        bool escape = false;
    };
    // A torn-off B leaves AC and lands in window three; a nil bar puts B back and logs a warning;
    // with no offer, or after Escape, B goes back without a tear-off message.
    const Case cases[] = {
        {"torn off",
         true,
         true,
         "AC",
         {KQTabDragDidBeginNotification, "new bar for B", "dropped B in three", KQTabDragDidEndNotification},
         false},
        {"no bar given",
         true,
         false,
         "ABC",
         {KQTabDragDidBeginNotification, "new bar for B", KQTabDragDidEndNotification},
         true},
        {"no tear-off offered",
         false,
         false,
         "ABC",
         {KQTabDragDidBeginNotification, KQTabDragDidEndNotification},
         false},
        {"Escape", true, true, "ABC", {KQTabDragDidBeginNotification, KQTabDragDidEndNotification}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        log.clear();
        notices.clear();
        SetUp();
        Side third;
        first.delegate->offersNewBar = c.offersNewBar;
        // Captures c and third by reference; window three is created only when the factory runs at
        // the drop, and only if this case gives a bar.
        first.delegate->newBar = [&]() -> Ref<KQTabBarView> {
            if (!c.givesBar) return nullptr;
            third = makeSide("three", NSMakeRect(900, 300, 400, 150), {});
            return third.bar;
        };
        // Collects the log lines written during the drag; only the case whose factory returns nil
        // should produce the "no control" line.
        LogCapture logged;
        auto dragged = button(first.bar, "B");
        // x 1500 is to the right of both windows, which end at x 600, so the drop falls outside
        // every bar.
        drag(onScreen(dragged), {NSMakePoint(1500, 900), NSMakePoint(1500, 500)}, c.escape);

        EXPECT_EQ(labels(first.tabView), c.firstOrder);
        EXPECT_EQ(buttons(first.bar), c.firstOrder);
        EXPECT_EQ(log, c.log);
        bool noControl = false;
        for (const auto& line : logged.lines())
            noControl |= line.find("Delegate returned no control to add to.") != std::string::npos;
        EXPECT_EQ(noControl, c.logsNoControl);
        // The Escape case has a factory that would give a bar, yet B still ends up back in bar
        // one.
        if (c.givesBar && !c.escape) {
            ASSERT_TRUE(third.bar);
            EXPECT_EQ(labels(third.tabView), "B");
            EXPECT_EQ(buttons(third.bar), "B");
            EXPECT_EQ(button(third.bar, "B"), dragged);
        } else {
            EXPECT_EQ(button(first.bar, "B"), dragged);
        }
    }
}

TEST_F(TabDragTest, ALastTabOutsideItsBarHidesItsWindowBehindAPictureOfItsView)
{
    for (bool givesBar : {true, false}) {
        SCOPED_TRACE(givesBar);
        log.clear();
        // A window of its own at (700, 650), 300 by 120, holding only Z, so dragging Z out leaves
        // it without tabs.
        Side single = makeSide("single", NSMakeRect(700, 650, 300, 120), {"Z"});
        Side third;
        single.delegate->offersNewBar = true;
        // The -1 values stay unless the factory ran, so a drag that never asked for a bar fails
        // both checks.
        CGFloat sourceAlpha = -1, pictureAlpha = -1;
        single.delegate->newBar = [&]() -> Ref<KQTabBarView> {
            // Still dragging: the window is hidden, the picture of the tab's
            // view (its blue content) stands in for it.
            sourceAlpha = single.window->alphaValue();
            // The picture is recognised as a visible drag window 300 wide, the width of the single
            // window.
            for (auto& w : NSWindow::allWindows())
                if (w->isVisible() && dynamic_ref_cast<KQTabDragWindow>(w) && w->frame().size.width == 300)
                    pictureAlpha = w->alphaValue();
            if (!givesBar) return nullptr;
            third = makeSide("three", NSMakeRect(900, 300, 400, 150), {});
            return third.bar;
        };
        pump();
        drag(onScreen(button(single.bar, "Z")), {NSMakePoint(1500, 900), NSMakePoint(1500, 500)});
        // While Z is outside, the source window is fully transparent and the picture shows at 0.75
        // alpha.
        EXPECT_EQ(sourceAlpha, 0);
        EXPECT_EQ(pictureAlpha, 0.75);
        if (givesBar) {
            EXPECT_EQ(labels(single.tabView), "");
            EXPECT_EQ(labels(third.tabView), "Z");
            const std::vector<std::string> expected = {KQTabDragDidBeginNotification, "new bar for Z",
                                                       "dropped Z in three", KQTabDragDidEndNotification,
                                                       "close window for Z"};
            EXPECT_EQ(log, expected);
        } else {
            // The tab stays, and so does its window.
            EXPECT_EQ(buttons(single.bar), "Z");
            EXPECT_EQ(single.window->alphaValue(), 1);
        }
        // Hides this round's window before the next round creates another with the same frame.
        single.window->orderOut(nullptr);
    }
}

TEST_F(TabDragTest, ACancelledTabSlidesBackToItsPlaceInAFewHundredthsOfASecond)
{
    auto dragged = button(first.bar, "B");
    // Recorded before the drag, so it is the button's resting frame in the bar.
    const NSRect place = dragged->frame();
    drag(onScreen(dragged), {NSMakePoint(1500, 900), NSMakePoint(1500, 500)});
    EXPECT_EQ(buttons(first.bar), "ABC");
    // The button's place in the stack is restored at once, while its drawn frame still starts from
    // the drop point, more than 100 points to the right.
    EXPECT_EQ(dragged->stackingFrame(), place);
    // It comes back from where the pointer left it.
    EXPECT_GT(dragged->frame().origin.x, place.origin.x + 100);
    EXPECT_TRUE(KQTabDragAssistant::sharedDragAssistant()->isSliding());
    // After 0.05 seconds the frame is back in place, and by 0.07 seconds the slide has ended.
    advance(0.05);
    EXPECT_EQ(dragged->frame(), place);
    advance(0.02);
    EXPECT_FALSE(KQTabDragAssistant::sharedDragAssistant()->isSliding());
}

TEST_F(TabDragTest, TearOffStyleOneShowsAMiniatureOfTheWindowAndFadesTheNewWindowIn)
{
    // Only this style is tested here; the delegate must also offer a bar for the tear-off to
    // happen.
    first.bar->setTearOffStyle(1);
    first.delegate->offersNewBar = true;
    NSRect shown{};
    Side third;
    first.delegate->newBar = [&]() -> Ref<KQTabBarView> {
        // Still dragging: the drag window shows the miniature at the pointer.
        for (auto& w : NSWindow::allWindows())
            if (w->isVisible() && dynamic_ref_cast<KQTabDragWindow>(w)) shown = w->frame();
        third = makeSide("three", NSMakeRect(900, 300, 400, 150), {});
        return third.bar;
    };
    drag(onScreen(button(first.bar, "B")), {NSMakePoint(1500, 900), NSMakePoint(1500, 500)});
    // The 500 x 200 window at 125 points across, centred on the pointer.
    EXPECT_EQ(shown, NSMakeRect(1500 - 62.5, 500 - 25, 125, 50));
    // The new window, centred there too, fades in.
    EXPECT_EQ(labels(third.tabView), "B");
    // The 400 by 150 window centred on (1500, 500) has its origin at (1300, 425).
    EXPECT_EQ(third.window->frame(), NSMakeRect(1500 - 200, 500 - 75, 400, 150));
    // The window is still partly transparent right after the drop and fully opaque after 0.3
    // seconds.
    EXPECT_LT(third.window->alphaValue(), 1);
    advance(0.3);
    EXPECT_EQ(third.window->alphaValue(), 1);
}

namespace {

// Drags a text under the tab type from every mouse-down, as a stale
// pasteboard or another program's drag would carry it.
class ForgedTabDragSource : public NSView, public NSDraggingSource {
    NS_OBJECT(ForgedTabDragSource, NSView)
protected:
    ForgedTabDragSource() = default;

public:
    // 99 is only a marker showing that the end callback has not run yet.
    NSDragOperation ended = 99;
    void mouseDown(const Ref<NSEvent>& event) override
    {
        auto board = NSPasteboard::pasteboardWithName(NSDragPboard);
        // Declares only the tab type, with "B", the label of a real tab in bar one, so the
        // pasteboard looks like a tab drag in every respect the bars can read.
        board->declareTypes(NSArray::arrayWithObject(KQTabBarViewAttachedButtonPboardType), nullptr);
        board->setString("B"_ns, KQTabBarViewAttachedButtonPboardType);
        // Starts the drag with this view as its source, so the end callback reports what the drop
        // target accepted.
        dragImage(nullptr, convertPoint(event->locationInWindow(), nullptr), NSZeroSize, event, board,
                  Ref<NSObject>(this), false);
    }
    void draggedImageEndedAtOperation(const Ref<NSImage>&, NSPoint, NSDragOperation op) override { ended = op; }
};

}  // namespace

NS_CLASS_DEFINE(ForgedTabDragSource)

TEST_F(TabDragTest, ADragWithTheTabTypeThatTheEngineDidNotStartMovesNothing)
{
    auto source = NSObject::alloc<ForgedTabDragSource>();
    source->initWithFrame(NSMakeRect(0, 0, 100, 100));
    // The source sits in window two, and the drag moves it onto A in bar one.
    second.window->contentView()->addSubview(source);
    pump();
    std::vector<NSUInteger> shown;
    // Any gap the bar showed would be recorded here; the test expects none.
    first.delegate->onSlide = [&] { shown.push_back(first.bar->destinationIndexForDraggedItem()); };
    const NSPoint target = onScreen(button(first.bar, "A"), 0.2);
    drag(onScreen(source), {NSMakePoint(target.x, target.y + 10), target});

    // The drop is refused, and nothing is moved or logged.
    EXPECT_EQ(source->ended, NSDragOperationNone);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(first.bar->destinationIndexForDraggedItem(), NSUInteger(NSNotFound));
    EXPECT_EQ(labels(first.tabView), "ABC");
    EXPECT_EQ(buttons(first.bar), "ABC");
    EXPECT_TRUE(log.empty());
}

TEST_F(TabDragTest, TheDraggedTabFollowsThePointerAndTheBarsShowAGapForIt)
{
    // What the screen and the bars show at each step inside a bar.
    struct Step {
        std::string bar;
        NSUInteger gap;
        uint32_t underPointer;
    };
    std::vector<Step> steps;
    auto dragged = button(first.bar, "B");
    // The tab is grabbed by its red icon.
    NSTabViewItemKQTabBarViewExt::setIcon(dragged->tabViewItem(), solidImage(NSColor::redColor(), 16, 16));
    first.bar->update(false);
    pump();
    // Starts at the button's left edge, halfway up.
    const NSPoint middle = onScreen(dragged, 0, 0.5);
    NSPoint grab{-1, -1};
    const auto screen = server().screenImage();
    // Scans that row across the button for the first fully red pixel; the row index is 1080 minus
    // the point's y, which flips the y axis. The grab point is 2 points inside the icon.
    for (int x = int(middle.x); x < int(middle.x + dragged->frame().size.width) && grab.x < 0; ++x)
        if (screen->pixel(size_t(x), size_t(1080 - middle.y)) == 0xFFFF0000u) grab = NSMakePoint(x + 2, middle.y);
    // Stops here if no red pixel was found, since every later check depends on the grab point.
    ASSERT_GE(grab.x, 0);
    for (auto* side : {&first, &second}) {
        // side is captured by value because the loop variable changes before the hooks run.
        side->delegate->onSlide = [&, side] {
            // The pointer of the drag's step (the server's is ahead: every
            // event is queued before the drag runs).
            const NSPoint p = KQTabDragAssistant::sharedDragAssistant()->currentMouseLocation();

            steps.push_back({side->window->title()->UTF8String(), side->bar->destinationIndexForDraggedItem(),
                             screenPixel(int(p.x), int(1080 - p.y))});
        };
    }
    // Two steps over E: each step sees the gap the one before opened.
    const NSPoint overE = onScreen(button(second.bar, "E"), 0.8);
    // The path goes 150 points to the right within bar one, then 150 above E, then down onto E at
    // 0.8 and on to 0.9.
    drag(grab, {NSMakePoint(grab.x + 150, grab.y), NSMakePoint(overE.x, overE.y + 150), overE,
                onScreen(button(second.bar, "E"), 0.9)});

    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().bar, "one");
    EXPECT_EQ(steps.back().bar, "two");
    // Index 2 in D, E means after E, which matches the final order DEB.
    EXPECT_EQ(steps.back().gap, 2u);  // after E
    // Red under the pointer at every step shows the dragged picture keeps the grab offset as it
    // moves.
    for (const auto& s : steps) EXPECT_EQ(s.underPointer, 0xFFFF0000u) << s.bar << " " << s.gap;
    // The drag window is gone with the drag.
    for (auto& w : NSWindow::allWindows()) EXPECT_FALSE(w->isVisible() && dynamic_ref_cast<KQTabDragWindow>(w));
    EXPECT_EQ(labels(second.tabView), "DEB");
}

TEST_F(TabDragTest, AVerticalBarShowsTheGapAlongItsColumn)
{
    // fromBottom is measured up from the button's bottom edge, since screen y grows upward.
    struct Case {
        const char* dragged;
        const char* over;
        CGFloat fromBottom;  // of that button, on the screen
        const char* order;
    };
    // In this column A is above C: A at 0.1 from C's bottom lands after C (BCA), C at 0.9 near A's
    // top lands before A (CAB), and A low on B lands after B (BAC).
    const Case cases[] = {
        {"A", "C", 0.1, "BCA"},
        {"C", "A", 0.9, "CAB"},
        {"A", "B", 0.3, "BAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " over " + c.over);
        TearDown();
        log.clear();
        SetUp();
        // The bar down the left side of the first window.
        first.bar->setFrame(NSMakeRect(0, 0, 120, 200));
        // The frame is set before the orientation, and update lays the buttons out down the column
        // before any button is measured.
        first.bar->setOrientation(KQTabBarVerticalOrientation);
        first.bar->update(false);
        pump();
        ASSERT_EQ(first.bar->orientation(), NSUInteger(KQTabBarVerticalOrientation));
        auto dragged = button(first.bar, c.dragged);
        const NSPoint target = onScreen(button(first.bar, c.over), 0.5, c.fromBottom);
        drag(onScreen(dragged), {NSMakePoint(target.x + 3, target.y), target});
        EXPECT_EQ(labels(first.tabView), c.order);
        EXPECT_EQ(buttons(first.bar), c.order);
    }
}

TEST_F(TabDragTest, ALastTabBackOverItsBarShowsItsWindowAgain)
{
    Side single = makeSide("single", NSMakeRect(700, 650, 300, 120), {"Z"});
    single.delegate->offersNewBar = true;
    std::vector<CGFloat> alphas;
    // Records the window's alpha each time a bar asks about a slide; outside every bar no such
    // request is made.
    single.delegate->onSlide = [&] { alphas.push_back(single.window->alphaValue()); };
    pump();
    const NSPoint z = onScreen(button(single.bar, "Z"));
    // The pointer goes out to (1500, 900) and then comes back 5 points to the right of Z's centre.
    drag(z, {NSMakePoint(1500, 900), NSMakePoint(z.x + 5, z.y)});
    ASSERT_GE(alphas.size(), 2u);
    // Hidden while outside (no step is asked there), shown on the way back.
    EXPECT_EQ(alphas.back(), 1);
    EXPECT_EQ(labels(single.tabView), "Z");
    const std::vector<std::string> expected = {KQTabDragDidBeginNotification, KQTabDragDidEndNotification};
    // Z is dropped where it started, so no drop message and no tear-off message are expected.
    EXPECT_EQ(log, expected);
    single.window->orderOut(nullptr);
}
