// Tab drags driven by the mouse: the gap a picked-up tab leaves, reordering
// within a bar, moving a tab into a second bar, tearing it off into a window
// the delegate makes, putting it back, and the notifications around each.
#include "AppKit/CGSWindowTransform.h"
#include "LogCapture.h"
#include "TabDragFixture.h"
#include "WindowServer/USKeyboardLayout.h"

// Outcome has one field per thing the tests check after a drop. Outcome starts with dragging and
// notesWithoutObject set to true, so EXPECT_FALSE(o.dragging) can only pass once the main-thread
// read below has overwritten it.
NS_CLASS_DEFINE(TabDragDelegate)

using Labels = std::vector<std::string>;

namespace {

const Labels kBeginEnd = {TBCTabDragDidBeginNotification, TBCTabDragDidEndNotification};

// What a drag left behind, read on the main thread.
struct Outcome {
    Labels source, sourceCells, log, notes;
    bool notesWithoutObject = true;
    bool dragging = true;
};

Outcome outcomeOf(AppDriver& d, const TabWindow& w, const Ref<TabDragDelegate>& delegate,
                  const DragNotifications& notes)
{
    Outcome o;
    // All fields are read in a single main-thread block, so the labels, log, notifications and
    // drag state all come from the same moment after the drop.
    d.onMain([&] {
        o.source = w.labels();
        o.sourceCells = w.cells();
        o.log = delegate->log;
        o.notes = notes.names;
        o.notesWithoutObject = notes.objectsNil;
        o.dragging = TBCTabDragAssistant::sharedDragAssistant()->isDragging();
    });
    return o;
}

// The labels of a window's tab view and cells, read on the main thread.
Labels labelsOn(AppDriver& d, const TabWindow& w)
{
    Labels labels;
    d.onMain([&] { labels = w.labels(); });
    return labels;
}

}  // namespace

// The expected widths run from 0 up to the full cell size in eight steps. For the horizontal case
// that is the frame's width (100). For the vertical case it is the frame's height (22), and the
// 120 width plays no part.
TEST(TabDragEngine, GapSizesFollowASineCurveOfTheCellSize)
{
    struct Case {
        NSRect frame;
        bool vertical;
        std::vector<NSInteger> widths;
    } cases[] = {
        {NSMakeRect(10, 0, 100, 22), false, {0, 4, 15, 32, 53, 73, 90, 100}},
        {NSMakeRect(0, 10, 120, 22), true, {0, 0, 3, 7, 11, 15, 19, 22}},
    };
    // The streamed flag names the failing case, because the two cases otherwise print the same.
    for (const auto& c : cases)
        EXPECT_EQ(TBCTabDragAssistant::sineCurveWidthsForCellFrame(c.frame, c.vertical), c.widths) << c.vertical;
}

TEST(TabDragEngine, PickingUpATabLeavesAnOpenGapAndDroppingItBackChangesNothing)
{
    runTabProgram([](AppDriver& d) {
        Ref<TabDragDelegate> delegate;
        TabWindow w;
        DragNotifications notes;
        NSPoint b{};
        d.onMain([&] {
            delegate = NSObject::make<TabDragDelegate>();
            w = TabWindow::make(NSMakeRect(100, 500, 500, 200), {"A", "B", "C"}, delegate);
            w.tabView->selectTabViewItemAtIndex(1);
            notes.observe();
            // B is both the selected tab and the one picked up, so the test can check the
            // selection mark on A's cell before and during the drag.
            b = w.cellCentre(1);
        });
        NSInteger stateBefore = 0, stateDuring = 0;
        // Before the drag, A's cell is at index 0.
        d.onMain([&] { stateBefore = static_ref_cast<TBCTabBarCell>(w.bar->cells()->objectAtIndex(0))->tabState(); });
        pickUp(d, b);
        Labels cells, noted;
        std::string pasteboard;
        bool dragging = false;
        d.onMain([&] {
            cells = w.cells();
            // During the drag A's cell sits at index 1, because the cells expected below put one
            // entry in front of A.
            stateDuring = static_ref_cast<TBCTabBarCell>(w.bar->cells()->objectAtIndex(1))->tabState();
            pasteboard = NSPasteboard::pasteboardWithName(NSDragPboard)
                             ->stringForType(NSString::stringWithUTF8String(TBCTabBarControlItemPBType))
                             ->UTF8String();
            dragging = TBCTabDragAssistant::sharedDragAssistant()->isDragging();
            noted = notes.names;
        });
        EXPECT_TRUE(dragging);
        // There are five entries for three tabs, and B's label is no longer among them while it is
        // being carried.
        EXPECT_EQ(cells, (Labels{"_", "A", "#", "C", "_"}));
        // The drag pasteboard holds the index of the carried tab, which is 1 for B.
        EXPECT_EQ(pasteboard, "1");
        // A had the selected tab after it; only that mark goes.
        EXPECT_EQ(stateBefore & 8, 8);
        EXPECT_EQ(stateDuring, stateBefore & ~NSInteger(8));
        EXPECT_EQ(noted, (Labels{TBCTabDragDidBeginNotification}));

        // The pointer is released 15 points right of B's centre. That is the point the later
        // glides start from after pickUp, so the tab never left its own slot.
        d.mouseUp(NSMakePoint(b.x + 15, b.y));
        const Outcome o = outcomeOf(d, w, delegate, notes);
        EXPECT_FALSE(o.dragging);
        EXPECT_EQ(o.source, (Labels{"A", "B", "C"}));
        EXPECT_EQ(o.sourceCells, (Labels{"A", "B", "C"}));
        // Dropped where it was: no drop message, but the drag did end.
        EXPECT_TRUE(o.log.empty());
        EXPECT_EQ(o.notes, kBeginEnd);
        EXPECT_TRUE(o.notesWithoutObject);
        // notes.stop() is called on the main thread, the same thread that observe() was called on.
        d.onMain([&] { notes.stop(); });
    });
}

TEST(TabDragEngine, ReordersWithinABar)
{
    runTabProgram([](AppDriver& d) {
        Ref<TabDragDelegate> delegate;
        TabWindow w;
        DragNotifications notes;
        NSPoint a{}, c{};
        d.onMain([&] {
            delegate = NSObject::make<TabDragDelegate>();
            w = TabWindow::make(NSMakeRect(100, 500, 500, 200), {"A", "B", "C"}, delegate);
            notes.observe();
            a = w.cellCentre(0);
            c = w.cellCentre(2);
        });
        pickUp(d, a);
        // The release point is 40 points past C's centre, so the drop lands after the last tab.
        const NSPoint past = NSMakePoint(c.x + 40, c.y);
        glide(d, NSMakePoint(a.x + 15, a.y), past);
        Labels cells;
        d.onMain([&] { cells = w.cells(); });
        // The '#' entry has moved to the end, which is the slot where A lands once the mouse is
        // released.
        EXPECT_EQ(cells, (Labels{"_", "B", "_", "C", "#"}));
        d.mouseUp(past);
        const Outcome o = outcomeOf(d, w, delegate, notes);
        EXPECT_EQ(o.source, (Labels{"B", "C", "A"}));
        EXPECT_EQ(o.sourceCells, (Labels{"B", "C", "A"}));
        // The delegate logs the drop because the order changed. Compare the earlier test, where a
        // drop in place logged nothing.
        EXPECT_EQ(o.log, (Labels{"dropped A"}));
        EXPECT_EQ(o.notes, kBeginEnd);
        d.onMain([&] { notes.stop(); });
    });
}

// The program closes another tab while one is out of the bar: the dragged
// tab keeps its one cell, and the bar ends with a cell per tab.
TEST(TabDragEngine, ATabClosedByTheProgramDuringADragLeavesOneCellPerTab)
{
    runTabProgram([](AppDriver& d) {
        Ref<TabDragDelegate> delegate;
        TabWindow w;
        DragNotifications notes;
        NSPoint b{};
        d.onMain([&] {
            delegate = NSObject::make<TabDragDelegate>();
            w = TabWindow::make(NSMakeRect(100, 500, 500, 200), {"A", "B", "C"}, delegate);
            notes.observe();
            b = w.cellCentre(1);
        });
        pickUp(d, b);
        // The third tab, C, is removed while B is still being carried.
        d.onMain([&] { w.tabView->removeTabViewItem(w.tabView->tabViewItemAtIndex(2)); });
        // Four ticks give the bar time to react to the removal before the drop.
        ticks(d, 4);
        d.mouseUp(NSMakePoint(b.x + 15, b.y));
        const Outcome o = outcomeOf(d, w, delegate, notes);
        EXPECT_FALSE(o.dragging);
        EXPECT_EQ(o.source, (Labels{"A", "B"}));
        EXPECT_EQ(o.sourceCells, (Labels{"A", "B"}));
        d.onMain([&] { notes.stop(); });
    });
}

TEST(TabDragEngine, MovesATabIntoTheBarOfAnotherWindow)
{
    runTabProgram([](AppDriver& d) {
        Ref<TabDragDelegate> delegate;
        TabWindow first, second;
        DragNotifications notes;
        NSPoint b{}, y{};
        d.onMain([&] {
            delegate = NSObject::make<TabDragDelegate>();
            first = TabWindow::make(NSMakeRect(100, 500, 500, 200), {"A", "B", "C"}, delegate);
            second = TabWindow::make(NSMakeRect(100, 100, 500, 200), {"X", "Y"}, delegate);
            notes.observe();
            b = first.cellCentre(1);
            y = second.cellCentre(1);
        });
        pickUp(d, b);
        // Onto the left half of Y: the gap opens between X and Y.
        const NSPoint target = NSMakePoint(y.x - 20, y.y);
        glide(d, NSMakePoint(b.x + 15, b.y), target);
        d.mouseUp(target);
        // The outcome is read from the first window. The second window's tabs, cells and selection
        // are read separately below.
        const Outcome o = outcomeOf(d, first, delegate, notes);
        EXPECT_EQ(o.source, (Labels{"A", "C"}));
        EXPECT_EQ(o.sourceCells, (Labels{"A", "C"}));
        EXPECT_EQ(o.log, (Labels{"dropped B"}));
        EXPECT_EQ(o.notes, kBeginEnd);
        Labels cells;
        std::string selected;
        d.onMain([&] {
            cells = second.cells();
            selected = labelOf(second.tabView->selectedTabViewItem().get());
        });
        EXPECT_EQ(labelsOn(d, second), (Labels{"X", "B", "Y"}));
        EXPECT_EQ(cells, (Labels{"X", "B", "Y"}));
        // The moved tab becomes the selected tab in the bar that received it.
        EXPECT_EQ(selected, "B");
        d.onMain([&] { notes.stop(); });
    });
}

TEST(TabDragEngine, ATabDroppedOutsideEveryBarIsTornOffOrPutBack)
{
    struct Case {
        const char* name;
        bool allowsTearOff;
        bool answersNoBar;
        bool escapeOverTheBar;
        Labels source;
        Labels torn;
        Labels log;
        bool logsNoControl;
    } cases[] = {
        {"torn off", true, false, false, {"A", "C"}, {"B"}, {"new bar for B", "dropped B"}, false},
        {"no bar made", true, true, false, {"A", "B", "C"}, {}, {"new bar for B"}, true},
        {"tear-off refused", false, false, false, {"A", "B", "C"}, {}, {}, false},
        {"cancelled in the bar", false, false, true, {"A", "B", "C"}, {}, {}, false},
    };
    runTabProgram([&](AppDriver& d) {
        DragNotifications notes;
        // One observer serves every case. Its names are cleared at the start of each case, so each
        // case sees only its own begin and end.
        d.onMain([&] { notes.observe(); });
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Ref<TabDragDelegate> delegate;
            TabWindow w;
            NSPoint b{};
            LogCapture* log = nullptr;
            d.onMain([&] {
                notes.names.clear();
                delegate = NSObject::make<TabDragDelegate>();
                delegate->allowsTearOff = c.allowsTearOff;
                delegate->answersNoBar = c.answersNoBar;
                w = TabWindow::make(NSMakeRect(100, 500, 500, 200), {"A", "B", "C"}, delegate);
                b = w.cellCentre(1);
                // A LogCapture is created fresh for each case, so the "no control" line can only
                // come from this case's drag. It is deleted on the main thread once its lines have
                // been read.
                log = new LogCapture;
            });
            pickUp(d, b);
            // Every case except the cancel one ends 300 points below B, which is outside the bar.
            // The cancel case stays 40 points to the right, still over the bar.
            const NSPoint end = c.escapeOverTheBar ? NSMakePoint(b.x + 40, b.y) : NSMakePoint(b.x + 30, b.y - 300);
            glide(d, NSMakePoint(b.x + 15, b.y), end);
            if (c.escapeOverTheBar) d.key(kVK_Escape);
            d.mouseUp(end);
            const Outcome o = outcomeOf(d, w, delegate, notes);
            EXPECT_FALSE(o.dragging);
            EXPECT_EQ(o.source, c.source);
            EXPECT_EQ(o.sourceCells, c.source);
            EXPECT_EQ(o.log, c.log);
            EXPECT_EQ(o.notes, kBeginEnd);
            bool loggedNoControl = false;
            Labels torn, tornCells;
            bool tornKey = false;
            d.onMain([&] {
                for (const auto& line : log->lines())
                    loggedNoControl |= line.find("Delegate returned no control to add to.") != std::string::npos;
                delete log;
                if (!delegate->made.empty()) {
                    torn = delegate->made.front().labels();
                    tornCells = delegate->made.front().cells();
                    tornKey = delegate->made.front().window->isKeyWindow();
                    // Both windows are ordered out, so the next case's window, placed at the same
                    // frame, is not covered by this one.
                    delegate->made.front().window->orderOut(nullptr);
                }
                w.window->orderOut(nullptr);
            });
            EXPECT_EQ(loggedNoControl, c.logsNoControl);
            EXPECT_EQ(torn, c.torn);
            EXPECT_EQ(tornCells, c.torn);
            // Only a tab that was actually torn off ends up in a window that has become key.
            EXPECT_EQ(tornKey, !c.torn.empty());
        }
        d.onMain([&] { notes.stop(); });
    });
}

TEST(TabDragEngine, LeavingTheBarCrossFadesTheTabWithAPictureOfItsView)
{
    runTabProgram([](AppDriver& d) {
        Ref<TabDragDelegate> delegate;
        TabWindow w;
        NSPoint b{};
        d.onMain([&] {
            delegate = NSObject::make<TabDragDelegate>();
            delegate->allowsTearOff = true;
            delegate->answersNoBar = true;
            w = TabWindow::make(NSMakeRect(100, 500, 500, 200), {"A", "B", "C"}, delegate);
            b = w.cellCentre(1);
        });
        pickUp(d, b);
        // The pointer moves 200 points below the bar in a single step. The samples below then show
        // the fade advancing one tick at a time.
        d.moveMouse(NSMakePoint(b.x + 15, b.y - 200));
        std::vector<double> viewAlphas, tabAlphas;
        for (int i = 0; i < 7; ++i) {
            d.onMain([&] {
                auto engine = TBCTabDragAssistant::sharedDragAssistant();
                // A missing dragged view is recorded as -1, so it cannot match any expected alpha.
                viewAlphas.push_back(engine->draggedView() ? engine->draggedView()->window()->alphaValue() : -1);
                tabAlphas.push_back(engine->draggedTab()->window()->alphaValue());
            });
            ticks(d, 1);
        }
        // The view's alpha rises by 0.15 per tick until it stops at 0.75, the alpha the tab
        // started with. The tab's alpha falls by the same amount, so for example after two ticks
        // the view is at 0.3 and the tab at 0.45. The two always add up to 0.75.
        const std::vector<double> up = {0, 0.15, 0.3, 0.45, 0.6, 0.75, 0.75};
        ASSERT_EQ(viewAlphas.size(), up.size());
        for (size_t i = 0; i < up.size(); ++i) {
            EXPECT_NEAR(viewAlphas[i], up[i], 1e-9) << i;
            EXPECT_NEAR(tabAlphas[i], 0.75 - up[i], 1e-9) << i;
        }
        // Back over the bar the tab shows again, in the same steps.
        d.moveMouse(b);
        // Six ticks are enough to undo the five steps of 0.15 and reach the limit.
        ticks(d, 6);
        double viewAlpha = -1, tabAlpha = -1;
        d.onMain([&] {
            auto engine = TBCTabDragAssistant::sharedDragAssistant();
            viewAlpha = engine->draggedView()->window()->alphaValue();
            tabAlpha = engine->draggedTab()->window()->alphaValue();
        });
        EXPECT_NEAR(viewAlpha, 0, 1e-9);
        EXPECT_NEAR(tabAlpha, 0.75, 1e-9);
        d.mouseUp(b);
    });
}

TEST(TabDragEngine, TheMiniwindowStyleShowsAMiniatureOutsideAndGrowsTheTornOffWindowOutOfThePointer)
{
    runTabProgram([](AppDriver& d) {
        Ref<TabDragDelegate> delegate;
        TabWindow w;
        NSPoint b{};
        d.onMain([&] {
            delegate = NSObject::make<TabDragDelegate>();
            delegate->allowsTearOff = true;
            delegate->tearOffStyle = TBCTearOffMiniwindow;
            // 800 x 600 with the title bar.
            w = TabWindow::make(NSMakeRect(100, 300, 800, 578), {"A", "B", "C"}, delegate, TBCTearOffMiniwindow);
            b = w.cellCentre(1);
        });
        pickUp(d, b);
        const NSPoint outside = NSMakePoint(b.x, 150);
        d.moveMouse(outside);
        // Twelve ticks let the switch from the tab to the miniature run to its end.
        ticks(d, 12);
        NSSize miniature{};
        NSRect tabWindow{};
        d.onMain([&] {
            auto tab = TBCTabDragAssistant::sharedDragAssistant()->draggedTab();
            miniature = tab->alternateImage() ? tab->alternateImage()->size() : NSZeroSize;
            tabWindow = tab->window()->frame();
        });
        // The 800 x 600 window scales to 125 points wide. The height keeps the aspect ratio: 600 ×
        // 125 / 800 = 93.75.
        EXPECT_EQ(miniature.width, 125);
        EXPECT_EQ(miniature.height, 93.75);
        // Centred on the pointer once grown.
        EXPECT_EQ(tabWindow.size.width, 125);
        EXPECT_EQ(NSMidX(tabWindow), outside.x);
        EXPECT_EQ(NSMidY(tabWindow), outside.y);

        // The torn-off window grows out of the pointer, scaled about its
        // centre, and then shows as drawn.
        d.mouseUp(outside);
        struct Look {
            NSRect frame;
            double alpha;
            CGAffineTransform transform;
        };
        auto look = [&] {
            Look l{};
            d.onMain([&] {
                // The frame, alpha and window-server transform of the torn-off window are sampled
                // together on the main thread.
                auto window = delegate->made.front().window;
                l = {window->frame(), window->alphaValue(),
                     CGSGetWindowTransform(CGSMainConnectionID(), window->windowNumber())};
            });
            return l;
        };
        size_t made = 0;
        d.onMain([&] { made = delegate->made.size(); });
        // Exactly one window was made, so front() in look() refers to it.
        ASSERT_EQ(made, 1u);
        // After one tick the window is part-way through its animation: it is centred on the
        // pointer, not yet opaque, and scaled down.
        ticks(d, 1);
        const Look growing = look();
        EXPECT_EQ(NSMidX(growing.frame), outside.x);
        EXPECT_EQ(NSMidY(growing.frame), outside.y);
        EXPECT_LT(growing.alpha, 1);
        EXPECT_GT(growing.transform.a, 1);  // screen points map further into the window: it shows smaller
        // Twelve more ticks finish the animation, leaving the window fully opaque with no
        // transform.
        ticks(d, 12);
        const Look grown = look();
        EXPECT_EQ(grown.alpha, 1);
        EXPECT_TRUE(CGAffineTransformIsIdentity(grown.transform));
        EXPECT_EQ(labelsOn(d, delegate->made.front()), (Labels{"B"}));
    });
}

TEST(TabDragEngine, ASingleTabsWindowStepsAsideWhileItsTabIsOutAndComesBack)
{
    runTabProgram([](AppDriver& d) {
        Ref<TabDragDelegate> delegate;
        TabWindow w;
        NSPoint a{};
        d.onMain([&] {
            delegate = NSObject::make<TabDragDelegate>();
            delegate->allowsTearOff = true;
            delegate->answersNoBar = true;
            w = TabWindow::make(NSMakeRect(100, 500, 500, 200), {"A"}, delegate);
            a = w.cellCentre(0);
        });
        pickUp(d, a);
        // 300 points below the bar is outside the window's 200-point height.
        const NSPoint outside = NSMakePoint(a.x, a.y - 300);
        glide(d, NSMakePoint(a.x + 15, a.y), outside);
        double during = -1, after = -1;
        d.onMain([&] { during = w.window->alphaValue(); });
        d.mouseUp(outside);
        d.onMain([&] { after = w.window->alphaValue(); });
        // While its only tab is being carried, the window's alpha drops to 0. After the drop, with
        // no bar made, the window is back at full alpha with its tab.
        EXPECT_EQ(during, 0);
        EXPECT_EQ(after, 1);
        EXPECT_EQ(labelsOn(d, w), (Labels{"A"}));
    });
}

TEST(TabDragEngine, ADropStraightAfterEnteringABarWithOverflowedTabsLosesNone)
{
    runTabProgram([](AppDriver& d) {
        Ref<TabDragDelegate> delegate;
        TabWindow first, second;
        NSPoint b{}, x{};
        d.onMain([&] {
            delegate = NSObject::make<TabDragDelegate>();
            first = TabWindow::make(NSMakeRect(100, 500, 500, 200), {"A", "B", "C"}, delegate);
            second =
                TabWindow::make(NSMakeRect(100, 100, 500, 200), {"P", "Q", "R", "S", "T", "U", "V", "W"}, delegate);
            b = first.cellCentre(1);
            x = second.cellCentre(1);
        });
        bool overflowed = false;
        d.onMain([&] {
            overflowed = static_ref_cast<TBCTabBarCell>(second.bar->cells()->lastObject())->isInOverflowMenu();
        });
        ASSERT_TRUE(overflowed);
        pickUp(d, b);
        // Out of the first bar, then straight onto Q's left half and let go
        // before the gaps have taken a step.
        glide(d, NSMakePoint(b.x + 15, b.y), NSMakePoint(b.x, b.y - 100));
        // There is no tick between entering the second bar and releasing the mouse, so the drop
        // happens before any gap has opened.
        d.moveMouse(NSMakePoint(x.x - 20, x.y));
        d.mouseUp(NSMakePoint(x.x - 20, x.y));
        Labels labels, cells;
        d.onMain([&] {
            labels = second.labels();
            cells = second.cells();
        });
        // B goes in after P, and all eight original tabs are still there, the overflowed W
        // included.
        EXPECT_EQ(labels, (Labels{"P", "B", "Q", "R", "S", "T", "U", "V", "W"}));
        EXPECT_EQ(cells, labels);
        EXPECT_EQ(labelsOn(d, first), (Labels{"A", "C"}));
    });
}

namespace {

// A view that drags the tab type with data of its own, as another copy of
// the program would.
class StrangeTabSource : public NSView, public NSDraggingSource {
    NS_OBJECT(StrangeTabSource, NSView)
protected:
    StrangeTabSource() = default;

public:
    // A press declares the tab pasteboard type with "0" as its data and starts a drag with no
    // image. The bar then sees its own type, but from a drag that the shared assistant did not
    // start.
    void mouseDown(const Ref<NSEvent>& event) override
    {
        auto board = NSPasteboard::pasteboardWithName(NSDragPboard);
        auto type = NSString::stringWithUTF8String(TBCTabBarControlItemPBType);
        board->declareTypes(NSArray::arrayWithObject(type), nullptr);
        board->setString("0"_ns, type);
        dragImage(nullptr, convertPoint(event->locationInWindow(), nullptr), NSZeroSize, event, board,
                  Ref<NSObject>(this), false);
    }
};

}  // namespace

NS_CLASS_DEFINE(StrangeTabSource)

TEST(TabDragEngine, TabDragsNotRunByTheEngineAreRefused)
{
    runTabProgram([](AppDriver& d) {
        Ref<TabDragDelegate> delegate;
        TabWindow w;
        DragNotifications notes;
        NSPoint b{};
        d.onMain([&] {
            delegate = NSObject::make<TabDragDelegate>();
            w = TabWindow::make(NSMakeRect(100, 500, 500, 200), {"A", "B", "C"}, delegate);
            auto source = NSObject::alloc<NSWindow>()->initWithContentRect(
                NSMakeRect(100, 100, 200, 200), NSTitledWindowMask, NSBackingStoreBuffered, false);
            source->setReleasedWhenClosed(false);
            source->setContentView(NSObject::alloc<StrangeTabSource>()->initWithFrame(NSMakeRect(0, 0, 200, 200)));
            source->makeKeyAndOrderFront(nullptr);
            notes.observe();
            b = w.cellCentre(1);
        });
        // The press at (200, 200) falls inside the source window, which spans 100 to 300 on both
        // axes.
        d.mouseDown(NSMakePoint(200, 200));
        glide(d, NSMakePoint(200, 200), b);
        Labels during;
        d.onMain([&] { during = w.cells(); });
        d.mouseUp(b);
        const Outcome o = outcomeOf(d, w, delegate, notes);
        // The bar opens no gap for this drag, and no notification or drop is recorded.
        EXPECT_EQ(during, (Labels{"A", "B", "C"}));
        EXPECT_EQ(o.sourceCells, (Labels{"A", "B", "C"}));
        EXPECT_EQ(o.source, (Labels{"A", "B", "C"}));
        EXPECT_TRUE(o.notes.empty());
        EXPECT_TRUE(o.log.empty());
        d.onMain([&] { notes.stop(); });
    });
}

TEST(TabDragEngine, AVerticalBarChoosesTheGapByHeightEvenAtItsLeftEdge)
{
    runTabProgram([](AppDriver& d) {
        Ref<TabDragDelegate> delegate;
        TabWindow w;
        NSPoint b{}, c{};
        NSRect barOnScreen{};
        d.onMain([&] {
            delegate = NSObject::make<TabDragDelegate>();
            // The trailing true makes the bar vertical. The window is taller than in the other
            // tests.
            w = TabWindow::make(NSMakeRect(100, 300, 500, 300), {"A", "B", "C"}, delegate, 0, true);
            b = w.cellCentre(1);
            c = w.cellCentre(2);
            // The bar's bounds are converted to window coordinates and then to screen coordinates,
            // so the target can be placed by its left edge.
            barOnScreen = w.window->convertRectToScreen(w.bar->convertRect(w.bar->bounds(), nullptr));
        });
        ASSERT_LT(c.y, b.y);  // C below B on the screen
        pickUp(d, c);
        // Up to B's upper half, 3 points from the bar's left edge.
        const NSPoint target = NSMakePoint(NSMinX(barOnScreen) + 3, b.y + 5);
        glide(d, NSMakePoint(c.x + 15, c.y), target);
        d.mouseUp(target);
        // C dropped on the upper half of B goes in before B.
        EXPECT_EQ(labelsOn(d, w), (Labels{"A", "C", "B"}));
    });
}
