// A menu's delegate sets the number of items and fills each one before the
// menu shows.
#include "AppKit/NSMenuDelegate.h"
#include "WindowingFixture.h"

namespace {

// Reports count as the number of items and names each item it is asked to update "Item <index>",
// stopping the updating at index stopAt.
class FillingDelegate : public NSObject, public NSMenuDelegate {
    NS_OBJECT(FillingDelegate, NSObject)
protected:
    FillingDelegate() = default;

public:
    NSInteger count = 0;
    NSInteger stopAt = -1;
    std::vector<NSInteger> updated;
    std::optional<NSInteger> numberOfItemsInMenu(NSMenu*) override { return count; }
    bool menuUpdateItemAtIndexShouldCancel(NSMenu*, NSMenuItem* item, NSInteger index, bool shouldCancel) override
    {
        EXPECT_FALSE(shouldCancel);
        updated.push_back(index);
        item->setTitle(NSString::stringWithFormat("Item %ld", long(index)));
        item->setAction("chosen:");
        // Returning false at stopAt ends the updating: with count 4 and stopAt 1, items 0 and 1
        // are filled and items 2 and 3 keep empty titles.
        return index != stopAt;
    }
};

std::vector<std::string> titles(const Ref<NSMenu>& menu)
{
    std::vector<std::string> out;
    for (const auto& item : menu->items()) out.push_back(item->title()->UTF8String());
    return out;
}

}

NS_CLASS_DEFINE(FillingDelegate)

using Titles = std::vector<std::string>;

TEST(MenuDelegate, CountAndItemsComeFromTheDelegate)
{
    struct Case {
        const char* name;
        NSInteger count, stopAt;
        Titles titles;
        std::vector<NSInteger> updated;
    } cases[] = {
        {"grows", 4, -1, {"Item 0", "Item 1", "Item 2", "Item 3"}, {0, 1, 2, 3}},
        {"shrinks from the end", 1, -1, {"Item 0"}, {0}},
        {"stops at the first NO", 4, 1, {"Item 0", "Item 1", "", ""}, {0, 1}},
        {"negative: left alone", -1, -1, {"a", "b"}, {}},
        {"zero empties", 0, -1, {}, {}},
    };
    // Each case starts from a fresh menu holding "a" and "b", so "grows" goes from 2 to 4 items
    // and "shrinks" from 2 to 1, dropping the items at the end.
    for (const auto& c : cases) {
        auto menu = NSMenu::menuWithTitle("m"_ns);
        menu->addItemWithTitle("a"_ns, {}, ""_ns);
        menu->addItemWithTitle("b"_ns, {}, ""_ns);
        auto delegate = NSObject::alloc<FillingDelegate>();
        delegate->count = c.count;
        delegate->stopAt = c.stopAt;
        menu->setDelegate(delegate);
        // update() is what asks the delegate here: a count of -1 leaves both items and skips
        // updating, and 0 removes them all.
        menu->update();
        EXPECT_EQ(titles(menu), c.titles) << c.name;
        EXPECT_EQ(delegate->updated, c.updated) << c.name;
    }
}

// Showing the menu (here headless, by title) asks the delegate first, so an
// item that exists only through it can be chosen.
TEST(MenuDelegate, ShowingAsksTheDelegateFirst)
{
    auto menu = NSMenu::menuWithTitle("m"_ns);
    auto delegate = NSObject::alloc<FillingDelegate>();
    delegate->count = 3;
    menu->setDelegate(delegate);
    // Until the delegate is asked, the menu has no items, so the title cannot yet be found.
    EXPECT_EQ(menu->numberOfItems(), 0);
    EXPECT_TRUE(menu->indexOfItemWithTitle("Item 2"_ns) < 0);
    menu->pickItemWithTitlePath("Item 2"_ns);
    // All three items are filled in index order before the title is matched.
    EXPECT_EQ(delegate->updated, (std::vector<NSInteger>{0, 1, 2}));
    EXPECT_EQ(menu->indexOfItemWithTitle("Item 2"_ns), 2);
}
