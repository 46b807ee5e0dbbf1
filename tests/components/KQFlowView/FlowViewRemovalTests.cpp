// The Delete keys on a flow view in a key window: the data source is asked
// to remove the selected item, and the view shows what is left.
#include "FlowViewFixture.h"
#include "WindowServer/USKeyboardLayout.h"

namespace {

// Removes items when told to; nullopt leaves the method unimplemented.
class RemovingSource : public FlowSource {
    NS_OBJECT(RemovingSource, FlowSource)
protected:
    RemovingSource() = default;

public:
    std::optional<bool> removes;
    std::vector<NSUInteger> asked;
    std::optional<bool> flowViewRemoveItemAtIndex(KQFlowView*, NSUInteger index) override
    {
        if (!removes) return std::nullopt;
        asked.push_back(index);
        if (*removes && index < items.size()) items.erase(items.begin() + std::ptrdiff_t(index));
        return removes;
    }
};

}  // namespace

NS_CLASS_DEFINE(RemovingSource)

TEST_F(FlowViewTest, TheDeleteKeysRemoveTheSelectedItemThroughTheDataSource)
{
    const struct {
        const char* name;
        size_t items;
        NSUInteger selected;
        uint16_t key;
        std::optional<bool> removes;
        std::vector<NSUInteger> asked;
        NSUInteger count, selectedAfter;
        const char* title;     // and the identifier shown at the selection
        int selectionChanges;  // told to the delegate: another item is selected
    } cases[] = {
        {"delete in the middle", 5, 2, kVK_Delete, true, {2}, 4, 2, "Item 3", 1},
        {"forward delete of the last", 5, 4, kVK_ForwardDelete, true, {4}, 4, 3, "Item 3", 1},
        {"refused", 5, 2, kVK_Delete, false, {2}, 5, 2, "Item 2", 0},
        {"not implemented", 5, 2, kVK_Delete, std::nullopt, {}, 5, 2, "Item 2", 0},
        {"the only item", 1, 0, kVK_Delete, true, {0}, 0, NSUInteger(NSNotFound), "", 1},
        {"another key", 5, 2, kVK_ANSI_D, true, {}, 5, 2, "Item 2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto removing = NSObject::make<RemovingSource>();
        removing->removes = c.removes;
        source = removing;
        // Titled, so that it takes the keys.
        auto window = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(100, 100, 800, 400), NSTitledWindowMask, NSBackingStoreBuffered, false);
        auto view = makeView(NSMakeRect(0, 0, 800, 400), c.items);
        window->setContentView(view);
        window->makeKeyAndOrderFront(nullptr);
        window->makeFirstResponder(view);
        view->setSelectedIndex(c.selected);
        settle(view);

        removing->selectionChanges = 0;
        key(c.key);
        settle(view);
        window->orderOut(nullptr);
        EXPECT_EQ(removing->asked, c.asked);
        EXPECT_EQ(view->numberOfItems(), c.count);
        EXPECT_EQ(view->scrollLayer()->sublayers().size(), c.count);
        EXPECT_EQ(view->selectedIndex(), c.selectedAfter);
        EXPECT_EQ(std::string(view->title()->UTF8String()), c.title);
        EXPECT_EQ(removing->selectionChanges, c.selectionChanges);
        if (c.count == 0) {
            EXPECT_TRUE(view->scrollBarLayer()->isHidden());
            continue;
        }
        // The selected layer shows the item now at its place, in front.
        auto shown = view->imageLayerAtIndex(c.selectedAfter);
        auto uid = removing->items[c.selectedAfter]->uid;
        EXPECT_TRUE(shown->valueForKey("imageItemUID"_ns)->isEqual(uid.get()));
        EXPECT_EQ(shown->zPosition(), 200);
    }
}
