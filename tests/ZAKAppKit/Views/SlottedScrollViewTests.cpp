/*
 * Checks ZAKScrollView, which places extra views in slots beside its scrollers and shortens the
 * scrollers to make room. It can also add a header above the clip view and a view in the corner
 * between the scrollers. The tests give it a 1000 by 1000 document so that tiling happens, add
 * views with a slot position and read the resulting frames. y grows downwards, so the horizontal
 * scroller sits at y 200 and top slots sit at y 0. Positions it does not accept raise NSException.
 */
#include <gtest/gtest.h>

#include "Foundation/NSException.h"
#include "ZAKAppKit/ZAKScrollView/ZAKScrollView.h"

namespace {

Ref<NSView> view(CGFloat w, CGFloat h) { return NSView::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, w, h)); }

// Both scrollers 15 points thick around a 300 x 200 clip view.
Ref<ZAKScrollView> scrollView(const NSRect& frame = NSMakeRect(0, 0, 315, 215))
{
    auto s = NSObject::alloc<ZAKScrollView>();
    // The result of initWithFrame is not used; the allocated object is kept.
    s->initWithFrame(frame);
    s->setDocumentView(view(1000, 1000));
    return s;
}

}

TEST(SlottedScrollView, SlotsShortenTheirScrollers)
{
    auto s = scrollView();
    ASSERT_EQ(s->contentView()->frame(), NSMakeRect(0, 0, 300, 200));
    // Left slots pack from x 0 (0 to 20, then 20 to 50) and right slots pack from the clip's right
    // edge (300 - 40 = 260). The horizontal scroller therefore spans 50 to 260, 210 wide, and
    // every slot takes its 15-point thickness.
    auto left1 = view(20, 9), left2 = view(30, 9), right = view(40, 9);
    s->addView(left1, ZAKScrollViewHorizontalLeft);
    s->addView(left2, ZAKScrollViewHorizontalLeft);
    s->addView(right, ZAKScrollViewHorizontalRight);
    // The top slot fills y 0 to 20, and bottom slots stack upwards from 200: 190 for the view 10
    // tall, then 178 for the view 12 tall. This leaves the vertical scroller from 20 to 178, 158
    // high.
    auto top = view(15, 20), bottom1 = view(15, 10), bottom2 = view(15, 12);
    s->addView(top, ZAKScrollViewVerticalTop);
    s->addView(bottom1, ZAKScrollViewVerticalBottom);
    s->addView(bottom2, ZAKScrollViewVerticalBottom);
    struct Case {
        Ref<NSView> view;
        NSRect frame;
    } cases[] = {
        {left1, {{0, 200}, {20, 15}}},     {left2, {{20, 200}, {30, 15}}},
        {right, {{260, 200}, {40, 15}}},   {s->horizontalScroller(), {{50, 200}, {210, 15}}},
        {top, {{300, 0}, {15, 20}}},       {bottom1, {{300, 190}, {15, 10}}},
        {bottom2, {{300, 178}, {15, 12}}}, {s->verticalScroller(), {{300, 20}, {15, 158}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].view->frame(), cases[i].frame) << i;

    // A zero-width first view leaves the next at the start too.
    auto empty = scrollView();
    auto none = view(0, 9), after = view(25, 9);
    empty->addView(none, ZAKScrollViewHorizontalLeft);
    empty->addView(after, ZAKScrollViewHorizontalLeft);
    // The next view still starts at x 0, since the empty one takes no width.
    EXPECT_EQ(after->frame(), NSMakeRect(0, 200, 25, 15));

    s->removeView(left1, ZAKScrollViewHorizontalLeft);
    EXPECT_EQ(s->horLeftSlots()->count(), 1u);
    EXPECT_FALSE(left1->superview());
    // left2 moves to x 0, so the scroller now starts at its width of 30 and is 260 - 30 = 230
    // wide.
    EXPECT_EQ(s->horizontalScroller()->frame(), NSMakeRect(30, 200, 230, 15));
    // Not in the slot: only taken out of the view tree.
    s->removeView(top, ZAKScrollViewHorizontalLeft);
    EXPECT_FALSE(top->superview());
    // top stays listed in the top slots.
    EXPECT_EQ(s->verTopSlots()->count(), 1u);
}

TEST(SlottedScrollView, HeaderPushesTheClipViewDownAndKeepsTheScrollPosition)
{
    auto s = scrollView();
    s->contentView()->scrollToPoint(NSMakePoint(0, 120));
    auto header = view(50, 24);
    // The 24-high header spans the full 315 width at the top and comes first among the subviews.
    // It pushes the clip view and vertical scroller down by 24, to 176 high, and the scrolled
    // offset of 120 is kept.
    s->setHeaderView(header);
    EXPECT_EQ(header->frame(), NSMakeRect(0, 0, 315, 24));
    EXPECT_EQ(s->subviews().front().get(), header.get());
    EXPECT_EQ(s->contentView()->frame(), NSMakeRect(0, 24, 300, 176));
    EXPECT_EQ(s->contentView()->bounds().origin, NSMakePoint(0, 120));
    EXPECT_EQ(s->verticalScroller()->frame(), NSMakeRect(300, 24, 15, 176));
    s->setHeaderView(nullptr);
    EXPECT_FALSE(header->superview());
    // Removing the header restores the clip view's full height.
    EXPECT_EQ(s->contentView()->frame(), NSMakeRect(0, 0, 300, 200));
}

TEST(SlottedScrollView, BadPositionsAndMissingDocumentsChangeNothing)
{
    auto s = scrollView();
    const size_t before = s->subviews().size();
    // Positions 4 and 99 are not accepted. Adding and removing both throw, and nothing is added.
    for (NSUInteger position : {4u, 99u}) {
        try {
            s->addView(view(10, 10), position);
            ADD_FAILURE() << position;
        } catch (const NSException& e) {
            EXPECT_EQ(e.nameUTF8(), "not an allowed position");
            EXPECT_EQ(e.reasonUTF8(), "Scroll view does not support specified slot position");
        }
        EXPECT_THROW(s->removeView(view(10, 10), position), NSException);
    }
    EXPECT_EQ(s->subviews().size(), before);
    // Tiling for an unknown position returns NSZeroRect instead of throwing.
    EXPECT_TRUE(NSEqualRects(s->tileSlotsFor(4, NSMakeRect(0, 0, 10, 10)), NSZeroRect));

    // Without a document view tile does nothing, not even the platform's.
    auto bare = NSObject::alloc<ZAKScrollView>();
    bare->initWithFrame(NSMakeRect(0, 0, 315, 215));
    const NSRect scroller = bare->horizontalScroller()->frame();
    auto slot = view(40, 9);
    bare->addView(slot, ZAKScrollViewHorizontalLeft);
    // Without a document view the slot keeps its own frame and the scroller does not move.
    EXPECT_EQ(slot->frame(), NSMakeRect(0, 0, 40, 9));
    EXPECT_EQ(bare->horizontalScroller()->frame(), scroller);
}

TEST(SlottedScrollView, CornerViewSitsBetweenTheScrollersWhereverTheScrollViewIs)
{
    // The two origins show that the corner's frame is in the scroll view's own coordinates, not
    // its parent's.
    for (NSRect frame : {NSMakeRect(0, 0, 315, 215), NSMakeRect(40, 30, 315, 215)}) {
        auto parent = view(500, 400);
        auto s = scrollView(frame);
        parent->addSubview(s);
        auto corner = view(5, 5);
        s->setBottomRightCornerView(corner);
        // The corner fills the 15 by 15 square at (300, 200), whatever size the given view had.
        EXPECT_EQ(corner->frame(), NSMakeRect(300, 200, 15, 15)) << frame.origin.x;
        s->setBorderType(NSLineBorder);
        // A line border moves the corner one point up and left, to (299, 199).
        EXPECT_EQ(corner->frame(), NSMakeRect(299, 199, 15, 15)) << frame.origin.x;
        // None: the corner view leaves, nothing takes its place.
        const size_t subviews = s->subviews().size();
        s->setBottomRightCornerView(nullptr);
        EXPECT_FALSE(corner->superview());
        EXPECT_FALSE(s->bottomRightCornerView());
        EXPECT_EQ(s->subviews().size(), subviews - 1);
    }
}
