// Boxes place their content view inside the border, below the title and the
// margins, and keep it there when they change.
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSBox.h"
#include "AppKit/NSColor.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "WindowingFixture.h"

TEST(BoxLayout, ContentViewSitsInsideBorderTitleAndMargins)
{
    auto probe = NSObject::alloc<NSBox>();
    probe->initWithFrame(NSMakeRect(0, 0, 200, 100));
    probe->setTitlePosition(NSAboveTop);
    // T is the title's height, which the expected content rects of the titled cases below
    // subtract.
    const CGFloat T = probe->titleRect().size.height;
    ASSERT_GE(T, 11);  // one line of the small system text

    // Each case sets these on a fresh 200 by 100 box and expects the content frame. For example,
    // the first case's one-point line plus 5-point margins insets by 6 on each side: (6, 6) and
    // 200 − 12 by 100 − 12, that is 188 by 88.
    struct Case {
        const char* name;
        NSBoxType type;
        NSBorderType border;
        NSTitlePosition position;
        NSSize margins;
        CGFloat borderWidth;
        NSRect content;
    } cases[] = {
        {"old style, line, no title", NSBoxOldStyle, NSLineBorder, NSNoTitle, {5, 5}, 1, {{6, 6}, {188, 88}}},
        {"primary, no title", NSBoxPrimary, NSNoBorder, NSNoTitle, {5, 5}, 1, {{6, 6}, {188, 88}}},
        {"groove", NSBoxOldStyle, NSGrooveBorder, NSNoTitle, {0, 0}, 1, {{2, 2}, {196, 96}}},
        {"custom, width 3, no margins", NSBoxCustom, NSNoBorder, NSNoTitle, {0, 0}, 3, {{3, 3}, {194, 94}}},
        {"no border, title above top", NSBoxOldStyle, NSNoBorder, NSAboveTop, {5, 5}, 1, {{5, 5}, {190, 90 - T}}},
        {"line, title at top", NSBoxOldStyle, NSLineBorder, NSAtTop, {5, 5}, 1, {{6, 6}, {188, 89 - T}}},
        {"line, title at bottom", NSBoxOldStyle, NSLineBorder, NSAtBottom, {5, 5}, 1, {{6, T + 5}, {188, 89 - T}}},
    };
    for (const auto& c : cases) {
        auto box = NSObject::alloc<NSBox>();
        box->initWithFrame(NSMakeRect(0, 0, 200, 100));
        box->setBoxType(c.type);
        box->setBorderType(c.border);
        box->setTitlePosition(c.position);
        box->setContentViewMargins(c.margins);
        box->setBorderWidth(c.borderWidth);
        EXPECT_EQ(box->contentView()->frame(), c.content) << c.name;
        // Whatever the settings, the content view stays a subview of the box.
        EXPECT_EQ(box->contentView()->superview(), box) << c.name;
    }
}

TEST(BoxLayout, ReplacedAndResizedContentFollowsTheBox)
{
    auto box = NSObject::alloc<NSBox>();
    box->initWithFrame(NSMakeRect(0, 0, 200, 100));
    box->setTitlePosition(NSNoTitle);
    auto old = box->contentView();
    auto content = NSObject::alloc<NSView>();
    content->initWithFrame(NSMakeRect(50, 50, 10, 10));
    // The old content view leaves the box, and the new one is moved to the inset rect whatever
    // frame it had before.
    box->setContentView(content);
    EXPECT_EQ(old->superview(), nullptr);
    EXPECT_EQ(content->frame(), NSMakeRect(6, 6, 188, 88));
    box->setFrameSize(NSMakeSize(300, 150));
    // Growing the box by 100 by 50 grows the content by the same, as the 6-point insets stay.
    EXPECT_EQ(content->frame(), NSMakeRect(6, 6, 288, 138));
    box->setFrameFromContentFrame(NSMakeRect(20, 30, 100, 40));
    // The content rect is grown by the same 6-point inset: (20 − 6, 30 − 6) and 100 + 12 by 40 +
    // 12.
    EXPECT_EQ(box->frame(), NSMakeRect(14, 24, 112, 52));

    // A separator shows no content; coding keeps the box's settings.
    box->setBoxType(NSBoxSeparator);
    EXPECT_TRUE(content->isHidden());
    box->setBoxType(NSBoxCustom);
    box->setBorderWidth(2);
    box->setTitle("Options"_ns);
    box->setTitlePosition(NSBelowTop);
    // The archive round trip keeps the type, title, position and content frame set just above.
    auto copy = dynamic_ref_cast<NSBox>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(box)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->boxType(), NSBoxCustom);
    EXPECT_EQ(copy->titlePosition(), NSBelowTop);
    EXPECT_EQ(std::string(copy->title()->UTF8String()), "Options");
    EXPECT_EQ(copy->contentView()->frame(), box->contentView()->frame());
}

// A custom border is drawn inside the box: one wider than the box (also as
// an archive brings it) covers it all.
TEST(BoxDrawing, ABorderWiderThanTheBoxCoversIt)
{
    // Even 60 is wider than the 50 by 30 box. Each box is archived and unarchived before it draws,
    // so the width it uses is the one the archive brings back.
    for (CGFloat width : {60.0, 2e7, 1e12}) {
        auto box = NSObject::alloc<NSBox>();
        box->initWithFrame(NSMakeRect(0, 0, 50, 30));
        box->setBoxType(NSBoxCustom);
        box->setTitlePosition(NSNoTitle);
        box->setBorderWidth(width);
        box = dynamic_ref_cast<NSBox>(
            NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(box)));
        ASSERT_TRUE(box);
        box->setBorderColor(NSColor::redColor());
        auto rep = box->bitmapImageRepForCachingDisplayInRect(box->bounds());
        box->cacheDisplayInRect(box->bounds(), rep);
        // Two opposite corners and the middle all carry the red border, so the border fills the
        // whole box.
        for (auto [x, y] : {std::pair{0, 0}, {25, 15}, {49, 29}})
            EXPECT_EQ(rep->CGImage()->pixel(x, y), 0xFFFF0000u) << "width " << width << " at " << x << "," << y;
    }
}
