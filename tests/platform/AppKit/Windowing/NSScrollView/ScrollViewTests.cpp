// Scroll views: tiling, wheel and scroller scrolling, clip-view constraints
// and scrolling a rectangle into view.
#include "AppKit/NSScrollView.h"
#include "AppKit/NSViewScrolling.h"
#include "Foundation/NSNotificationCenter.h"
#include "WindowingFixture.h"

namespace {

// Builds a recording document view of the given size at the origin, flipped or not.
Ref<RecordingView> documentOfSize(NSSize size, bool flipped)
{
    auto doc = NSObject::alloc<RecordingView>();
    doc->initWithFrame(NSMakeRect(0, 0, size.width, size.height));
    doc->flipped = flipped;
    return doc;
}

// Fills the window's content view with a scroll view that has only a vertical scroller, setting
// the document before the scroll view joins the window.
Ref<NSScrollView> scrollViewIn(const Ref<NSWindow>& window, const Ref<NSView>& document)
{
    auto scrollView = NSObject::alloc<NSScrollView>();
    scrollView->initWithFrame(window->contentView()->bounds());
    scrollView->setHasVerticalScroller(true);
    scrollView->setDocumentView(document);
    window->contentView()->addSubview(scrollView);
    return scrollView;
}

}

// Every case uses a 200 x 100 scroll view with 15-point scrollers. A line border takes 1 point
// from each edge, leaving 198 x 98 before the scrollers. In the forced case the 190-wide document
// fits 200, but after the vertical scroller only 185 remain, so the horizontal scroller appears
// and the height drops to 85.
TEST_F(WindowingTest, ScrollViewTilesScrollersRulerAndClipView)
{
    struct Case {
        const char* name;
        NSBorderType border;
        bool vertical, horizontal, autohide, ruler;
        NSSize document;
        NSRect clip;
        NSRect verticalScroller;    // zero: not shown
        NSRect horizontalScroller;  // zero: not shown
    } cases[] = {
        {"vertical",
         NSNoBorder,
         true,
         false,
         false,
         false,
         {180, 400},
         {{0, 0}, {185, 100}},
         {{185, 0}, {15, 100}},
         {}},
        {"both, line border",
         NSLineBorder,
         true,
         true,
         false,
         false,
         {180, 400},
         {{1, 1}, {183, 83}},
         {{184, 1}, {15, 83}},
         {{1, 84}, {183, 15}}},
        {"autohidden, fits", NSNoBorder, true, true, true, false, {150, 80}, {{0, 0}, {200, 100}}, {}, {}},
        {"autohidden, vertical forces horizontal",
         NSNoBorder,
         true,
         true,
         true,
         false,
         {190, 400},
         {{0, 0}, {185, 85}},
         {{185, 0}, {15, 85}},
         {{0, 85}, {185, 15}}},
        {"vertical ruler",
         NSNoBorder,
         true,
         false,
         false,
         true,
         {180, 400},
         {{20, 0}, {165, 100}},
         {{185, 0}, {15, 100}},
         {}},
    };
    for (const auto& c : cases) {
        auto scrollView = NSObject::alloc<NSScrollView>();
        scrollView->initWithFrame(NSMakeRect(0, 0, 200, 100));
        scrollView->setBorderType(c.border);
        scrollView->setHasVerticalScroller(c.vertical);
        scrollView->setHasHorizontalScroller(c.horizontal);
        scrollView->setAutohidesScrollers(c.autohide);
        // The ruler is created every time but attached only in the ruler case, where its 20-point
        // width shifts the clip view to x 20.
        auto ruler = NSObject::alloc<NSView>();
        ruler->initWithFrame(NSMakeRect(0, 0, 20, 10));
        if (c.ruler) {
            scrollView->setVerticalRulerView(ruler);
            scrollView->setHasVerticalRuler(true);
            scrollView->setRulersVisible(true);
        }
        scrollView->setDocumentView(documentOfSize(c.document, true));

        EXPECT_EQ(scrollView->contentView()->frame(), c.clip) << c.name;
        EXPECT_EQ(scrollView->contentSize(), c.clip.size) << c.name;
        // A scroller that is not a subview of the scroll view counts as hidden and reports a zero
        // rect.
        auto shownFrame = [&](const Ref<NSScroller>& s) {
            return s->superview() == scrollView ? s->frame() : NSZeroRect;
        };
        EXPECT_EQ(shownFrame(scrollView->verticalScroller()), c.verticalScroller) << c.name;
        EXPECT_EQ(shownFrame(scrollView->horizontalScroller()), c.horizontalScroller) << c.name;
        if (c.ruler) {
            // The scroll view tiles the ruler to its full height of 100.
            EXPECT_EQ(ruler->frame(), NSMakeRect(0, 0, 20, 100)) << c.name;
        }
    }
}

// A wheel notch scrolls three lines of the view's line scroll; smooth
// scrolling's deltas are points and scroll that far.
TEST_F(WindowingTest, WheelScrollsTheClipViewWithinTheDocument)
{
    struct Step {
        CGFloat delta;
        bool precise;
        CGFloat expected;  // origin y afterwards
    };
    struct Case {
        bool flipped;
        CGFloat lineScroll;
        CGFloat startY;  // the clip view's first origin: the top
        std::vector<Step> wheel;
    } cases[] = {
        {true,
         10,
         0,
         {{-1, false, 30}, {-2, false, 90}, {1, false, 60}, {-7, true, 67}, {5, false, 0}, {-200, false, 900}}},
        {true, 12, 0, {{-1, false, 36}, {-0.5, true, 36.5}, {-200, false, 900}}},
        {false, 10, 900, {{-1, false, 870}, {4, true, 874}, {10, false, 900}, {-200, false, 0}}},
    };
    for (const auto& c : cases) {
        // The scroll point (150, 150) lies inside this 200 x 100 window at (100, 100). The
        // 185-wide document equals the clip width, so only vertical scrolling happens.
        auto w = makeWindow(NSMakeRect(100, 100, 200, 100), nullptr);
        auto doc = documentOfSize({185, 1000}, c.flipped);
        auto scrollView = scrollViewIn(w, doc);
        scrollView->setVerticalLineScroll(c.lineScroll);
        pump();
        auto clip = scrollView->contentView();
        EXPECT_EQ(clip->bounds().origin.y, c.startY);
        EXPECT_EQ(scrollView->verticalScroller()->doubleValue(), 0.0);
        // A 100-point view of a 1000-point document gives a knob proportion of 0.1. The value
        // starts at 0 whichever way the document is flipped.
        EXPECT_DOUBLE_EQ(scrollView->verticalScroller()->knobProportion(), 0.1);
        for (const auto& step : c.wheel) {
            server().injectScroll(NSMakePoint(150, 150), 0, step.delta, 0, step.precise);
            pump();
            EXPECT_EQ(clip->bounds().origin.y, step.expected)
                << "flipped " << c.flipped << " delta " << step.delta << " precise " << step.precise;
        }
        // At the bottom: the scroller's value is 1 and the last 100 points show.
        EXPECT_EQ(scrollView->verticalScroller()->doubleValue(), 1.0);
        EXPECT_EQ(scrollView->documentVisibleRect(), NSMakeRect(0, c.flipped ? 900 : 0, 185, 100));
        // Hides this case's window before the next one opens at the same place.
        w->orderOut(nullptr);
    }
}

TEST_F(WindowingTest, ScrollerPagesOnTrackClicksAndFollowsKnobDrags)
{
    auto w = makeWindow(NSMakeRect(100, 100, 200, 100), nullptr);
    auto doc = documentOfSize({185, 1000}, true);
    auto scrollView = scrollViewIn(w, doc);
    pump();
    auto clip = scrollView->contentView();
    auto scroller = scrollView->verticalScroller();
    // The knob is 16 points tall in a 100-point scroller, leaving 84 points of travel.
    EXPECT_EQ(scroller->rectForPart(NSScrollerKnob), NSMakeRect(0, 0, 15, 16));

    // Below the knob: one page down, keeping 10 points of overlap.
    click(NSMakePoint(292, 150));
    EXPECT_EQ(clip->bounds().origin.y, 90);
    EXPECT_NEAR(scroller->doubleValue(), 0.1, 1e-9);
    // Above the knob (now at 0.1 of the 84-point travel): one page up.
    click(NSMakePoint(292, 199));
    EXPECT_EQ(clip->bounds().origin.y, 0);

    // Drag the knob from its middle to the bottom and half way back.
    server().injectMouse(NSEventTypeLeftMouseDown, NSMakePoint(292, 192));
    server().injectPointer(NSMakePoint(292, 90));
    server().injectPointer(NSMakePoint(292, 150));
    server().injectMouse(NSEventTypeLeftMouseUp, NSMakePoint(292, 150));
    pump();
    // Flipped scroller y of the knob's top: 50 - 8 = 42 of 84.
    EXPECT_DOUBLE_EQ(scroller->doubleValue(), 0.5);
    EXPECT_DOUBLE_EQ(clip->bounds().origin.y, 450);
    // Releasing the mouse clears the part being tracked.
    EXPECT_EQ(scroller->hitPart(), NSScrollerNoPart);
}

TEST_F(WindowingTest, ClipViewConstrainsScrollingAndFollowsTheDocument)
{
    auto w = makeWindow(NSMakeRect(100, 100, 200, 100), nullptr);
    auto doc = documentOfSize({185, 1000}, true);
    auto scrollView = scrollViewIn(w, doc);
    auto clip = scrollView->contentView();
    int boundsChanges = 0;
    // Counts bounds-change notifications from the clip view only, to show that each scrollToPoint
    // posts one.
    auto center = NSNotificationCenter::defaultCenter();
    auto token = center->addObserverForName(NSString::stringWithUTF8String(NSViewBoundsDidChangeNotification), clip,
                                            nullptr, [&](const Ref<NSNotification>&) { ++boundsChanges; });

    struct Case {
        NSPoint proposed;
        NSPoint expected;
    } cases[] = {{{0, 400}, {0, 400}}, {{-20, -5}, {0, 0}}, {{30, 2000}, {0, 900}}};
    for (const auto& c : cases) {
        clip->scrollToPoint(c.proposed);
        EXPECT_EQ(clip->bounds().origin, c.expected);
    }
    EXPECT_EQ(boundsChanges, 3);

    // A shorter document pulls the position back and the scroller along.
    doc->setFrameSize(NSMakeSize(185, 300));
    // Shrinking the document to 300 lowers the largest y to 200, so the origin moves from 900 to
    // 200. The knob becomes 100/300 and the value stays at the bottom.
    EXPECT_EQ(clip->bounds().origin.y, 200);
    EXPECT_DOUBLE_EQ(scrollView->verticalScroller()->knobProportion(), 100.0 / 300);
    EXPECT_DOUBLE_EQ(scrollView->verticalScroller()->doubleValue(), 1.0);

    // Scrolling a rectangle into view moves as little as needed.
    EXPECT_TRUE(NSViewExt::scrollRectToVisible(doc, NSMakeRect(0, 20, 10, 30)));
    EXPECT_EQ(clip->bounds().origin.y, 20);
    EXPECT_FALSE(NSViewExt::scrollRectToVisible(doc, NSMakeRect(0, 60, 10, 30)));
    EXPECT_TRUE(NSViewExt::scrollRectToVisible(doc, NSMakeRect(0, 250, 10, 30)));
    EXPECT_EQ(clip->bounds().origin.y, 180);
    EXPECT_EQ(NSViewExt::enclosingScrollView(doc), scrollView);
    // The observer block captures a local counter by reference, so it must be removed before the
    // test returns.
    center->removeObserver(token);
}
