/*
 * Checks ZAKPrefPaneIcon, which holds an identifier, a title and a category as strings and keeps
 * its own 32 by 32 copy of the image it is given. The tests read that copy back pixel by pixel to
 * show that the image is stretched along both axes and stays upright. They also sort icons by
 * title with its two comparison methods.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "ZAKAppKit/ZAKPrefPaneIcon/ZAKPrefPaneIcon.h"

namespace {

// Left half red, right half blue.
Ref<NSImage> twoColourImage(CGFloat w, CGFloat h)
{
    auto image = NSImage::initWithSize(NSMakeSize(w, h));
    image->lockFocus();
    // Opaque fills, so left pixels read 0xffff0000 and right pixels read 0xff0000ff.
    NSColor::redColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, w / 2, h));
    NSColor::blueColor()->setFill();
    NSRectFill(NSMakeRect(w / 2, 0, w / 2, h));
    image->unlockFocus();
    return image;
}

uint32_t pixel(const Ref<NSImage>& image, size_t x, size_t y)
{
    // Reads through a CGImage made with no rectangle, context or hints. Row 0 is the top, as the
    // upright test expects red at row 2.
    return image->CGImageForProposedRect(nullptr, nullptr, nullptr)->pixel(x, y);
}

}

TEST(PrefPaneIcon, InitGivesEmptyStringsAndAnEmptyIcon)
{
    auto icon = NSObject::make<ZAKPrefPaneIcon>();
    for (const auto& s : {icon->itemIdentifier(), icon->title(), icon->category()}) {
        ASSERT_TRUE(s);
        EXPECT_EQ(s->length(), 0u);
    }
    ASSERT_TRUE(icon->image());
    EXPECT_TRUE(NSEqualSizes(icon->image()->size(), NSMakeSize(32, 32)));
    // Alpha 0 at the centre shows that the default image is left transparent.
    EXPECT_EQ(pixel(icon->image(), 16, 16) >> 24, 0u);  // nothing drawn
}

TEST(PrefPaneIcon, ImagesAreStoredStretchedToThirtyTwoPoints)
{
    auto given = twoColourImage(128, 64);
    // 128 by 64 scales by 1/4 across and 1/2 down, so red fills columns 0 to 15 and blue fills 16
    // to 31; columns 8 and 24 sit in the middle of each half.
    auto icon = NSObject::alloc<ZAKPrefPaneIcon>()->initWithIdentifier("general"_ns, given, "General"_ns);
    EXPECT_TRUE(NSEqualSizes(icon->image()->size(), NSMakeSize(32, 32)));
    // A new image is stored, and the given one keeps its own size.
    EXPECT_NE(icon->image().get(), given.get());
    EXPECT_TRUE(NSEqualSizes(given->size(), NSMakeSize(128, 64)));
    // Stretched, not fitted: the colours meet in the middle at every height.
    for (size_t y : {1u, 16u, 30u}) {
        EXPECT_EQ(pixel(icon->image(), 8, y), 0xffff0000u) << y;
        EXPECT_EQ(pixel(icon->image(), 24, y), 0xff0000ffu) << y;
    }
}

TEST(PrefPaneIcon, TheStoredImageIsUpright)
{
    // Red above, blue below.
    auto given = NSImage::initWithSize(NSMakeSize(32, 32));
    given->lockFocus();
    NSColor::blueColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, 32, 16));
    NSColor::redColor()->setFill();
    NSRectFill(NSMakeRect(0, 16, 32, 16));
    given->unlockFocus();
    auto icon = NSObject::alloc<ZAKPrefPaneIcon>()->initWithIdentifier("updates"_ns, given, "Updates"_ns);
    EXPECT_EQ(pixel(icon->image(), 16, 2), 0xffff0000u);
    EXPECT_EQ(pixel(icon->image(), 16, 29), 0xff0000ffu);
}

TEST(PrefPaneIcon, SortsByTitle)
{
    std::vector<Ref<ZAKPrefPaneIcon>> icons;
    // Icons are built with an empty identifier and no image, only to be sorted.
    for (const char* title : {"b", "A", "a"})
        icons.push_back(NSObject::alloc<ZAKPrefPaneIcon>()->initWithIdentifier(""_ns, nullptr,
                                                                               NSString::stringWithUTF8String(title)));
    auto titles = [&] {
        std::string out;
        for (const auto& icon : icons) out += icon->title()->UTF8String();
        return out;
    };
    // Case-insensitive comparison ties "A" and "a", and stable_sort keeps their input order,
    // giving "Aab".
    std::stable_sort(icons.begin(), icons.end(),
                     [](const auto& l, const auto& r) { return l->caseInsensitiveCompare(r) == NSOrderedAscending; });
    EXPECT_EQ(titles(), "Aab");
    std::stable_sort(icons.begin(), icons.end(),
                     [](const auto& l, const auto& r) { return l->compare(r) == NSOrderedAscending; });
    // Only the ends are checked for the case-sensitive order.
    EXPECT_EQ(titles().front(), 'A');
    EXPECT_EQ(titles().back(), 'b');
}
