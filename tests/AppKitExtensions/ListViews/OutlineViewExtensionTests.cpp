// What every outline view of the process does once the framework's outline
// category is loaded, its selection by item, and fitting table columns to
// their cells.
#include "AppKitExtensions/NSOutlineView+ZAKOutlineViewExtension.h"
#include "AppKitExtensions/NSTableView+ZAKTableViewExtensionCat.h"
#include "DragTestViews.h"
#include "Foundation/NSNumber.h"
#include "OutlineFixture.h"

NS_CLASS_DEFINE(TreeItem)
NS_CLASS_DEFINE(TreeSource)
NS_CLASS_DEFINE(TextDragSource)
NS_CLASS_DEFINE(TextDropTarget)
NS_CLASS_DEFINE(RecordingView)

namespace {

// A tree source that also answers the framework's delegate messages.
class MenuTreeSource : public TreeSource, public ZAKOutlineViewExtensionDelegate {
    NS_OBJECT(MenuTreeSource, TreeSource)
protected:
    // The constructor is protected, so instances come from NSObject::make<MenuTreeSource>(), as
    // the tests do.
    MenuTreeSource() = default;

public:
    // This one menu is handed back for every cell. The tests compare the result of menuForEvent
    // with it by identity.
    Ref<NSMenu> menu = NSMenu::menuWithTitle("context"_ns);
    // Each request adds the column identifier and the item name, joined by a space, for example
    // "name B" for row 1 of the name column.
    std::vector<std::string> asked;  // column, item
    // Key codes of the delete presses, stored as text: 51 for Delete and 117 for forward delete,
    // in the order they were pressed.
    std::vector<std::string> deletes;

    // The method answers a menu for every cell it is asked about, after noting which cell it was.
    std::optional<Ref<NSMenu>> outlineViewMenuForTableColumnItem(NSOutlineView*, NSTableColumn* column,
                                                                 const Id& item) override
    {
        asked.push_back(std::string(dynamic_ref_cast<NSString>(column->identifier())->UTF8String()) + " " +
                        nameOf(item));
        return menu;
    }
    // Returning true claims the key, and the test expects no beep then.
    bool outlineViewDidReceiveDelete(NSOutlineView*, const Ref<NSEvent>& event) override
    {
        deletes.push_back(std::to_string(event->keyCode()));
        return true;
    }

    // Drops onto every item are taken.
    std::vector<std::string> dragNotices;
    // Every proposed drop gets the copy operation, whatever the item or child index.
    std::optional<NSDragOperation> outlineViewValidateDropProposedItemProposedChildIndex(NSOutlineView*,
                                                                                         const Ref<NSDraggingInfo>&,
                                                                                         const Id&, NSInteger) override
    {
        return NSDragOperationCopy;
    }
    std::optional<bool> outlineViewAcceptDropItemChildIndex(NSOutlineView*, const Ref<NSDraggingInfo>&, const Id&,
                                                            NSInteger) override
    {
        // Entries are added in the order the view calls these methods, so the tests can check the
        // sequence.
        dragNotices.push_back("accepted");
        return true;
    }
    void outlineViewDraggingExited(NSOutlineView*, const Ref<NSDraggingInfo>&) override
    {
        dragNotices.push_back("exited");
    }
    void outlineViewConcludeDragOperation(NSOutlineView*, const Ref<NSDraggingInfo>&) override
    {
        dragNotices.push_back("concluded");
    }
};

NS_CLASS_DEFINE(MenuTreeSource)

}

TEST_F(OutlineTest, LeftAndRightCollapseAndExpandOnlyTheOneSelectedItem)
{
    show(TreeSource::sample());
    // Multiple selection is turned on so the two-row cases can select two rows.
    outline->setAllowsMultipleSelection(true);
    auto A = source->item("A");
    // Each case sets A expanded or collapsed, selects rows and presses one arrow key. It then
    // checks A's state and the selection, and that the key added no beep. With two rows selected,
    // neither key changes anything.
    struct Case {
        const char* what;
        bool expandA;
        std::vector<NSUInteger> selected;
        uint16_t key;
        bool expandedAfter;
        std::vector<NSUInteger> selectedAfter;
    } cases[] = {
        {"left on a collapsed group", false, {0}, kVK_LeftArrow, false, {0}},
        {"left on an expanded group", true, {0}, kVK_LeftArrow, false, {0}},
        {"left on a leaf", true, {1}, kVK_LeftArrow, true, {1}},
        {"left with two rows", true, {0, 3}, kVK_LeftArrow, true, {0, 3}},
        {"right on a collapsed group", false, {0}, kVK_RightArrow, true, {0}},
        {"right on an expanded group", true, {0}, kVK_RightArrow, true, {0}},
        {"right on a leaf", false, {1}, kVK_RightArrow, false, {1}},
        {"right with two rows", false, {0, 1}, kVK_RightArrow, false, {0, 1}},
    };
    for (const auto& c : cases) {
        // A's state is set again in every round, so no case depends on the one before it.
        if (c.expandA) outline->expandItem(A);
        else outline->collapseItem(A);
        auto rowsToSelect = NSMutableIndexSet::indexSet();
        for (auto r : c.selected) rowsToSelect->addIndex(r);
        // Passing false replaces the selection instead of extending it.
        outline->selectRowIndexes(rowsToSelect, false);
        // The beep count is read just before the key, so only beeps from this key are counted.
        const int beeps = server().beepCount();
        key(c.key);
        EXPECT_EQ(outline->isItemExpanded(A), c.expandedAfter) << c.what;
        EXPECT_EQ(selection(), c.selectedAfter) << c.what;
        EXPECT_EQ(server().beepCount(), beeps) << c.what;
    }
}

TEST_F(OutlineTest, DeleteKeysGoToTheDelegateOrNowhere)
{
    auto menuSource = NSObject::make<MenuTreeSource>();
    // The sample's roots are copied so the view shows the same tree, through a source that also
    // answers the delegate messages.
    menuSource->roots = TreeSource::sample()->roots;
    show(menuSource);
    outline->selectRowIndexes(NSIndexSet::indexSetWithIndex(1), false);
    key(kVK_Delete);
    key(kVK_ForwardDelete);
    // Both keys reached the delegate in the order pressed. Since it claimed them, nothing beeped.
    EXPECT_EQ(menuSource->deletes, (std::vector<std::string>{"51", "117"}));
    EXPECT_EQ(server().beepCount(), 0);

    // An outline view that is its own delegate answers the message itself:
    // nothing happens.
    outline->setDelegate(outline);
    key(kVK_Delete);
    key(kVK_ForwardDelete);
    EXPECT_EQ(server().beepCount(), 0);
    EXPECT_EQ(selection(), std::vector<NSUInteger>{1});

    // A delegate without the method: the table's own handling (nobody
    // deletes, so it beeps); other keys stay the table's.
    auto plain = NSObject::make<TreeSource>();
    // A plain TreeSource has no delete method, so Delete falls back to the table's own handling
    // and beeps once.
    outline->setDelegate(plain);
    key(kVK_Delete);
    EXPECT_EQ(server().beepCount(), 1);
    // The down arrow still moves the selection from row 1 to row 2.
    key(kVK_DownArrow);
    EXPECT_EQ(selection(), std::vector<NSUInteger>{2});
}

TEST_F(OutlineTest, TheContextMenuComesFromTheDelegateOnly)
{
    auto menuSource = NSObject::make<MenuTreeSource>();
    menuSource->roots = TreeSource::sample()->roots;
    show(menuSource);
    // The screen point is turned into window coordinates by taking 100 off each axis. The
    // right-mouse-down event, with click count 1, goes straight to menuForEvent rather than
    // through the event loop.
    auto rightClick = [&](NSPoint screen) {
        const NSPoint inWindow = NSMakePoint(screen.x - 100, screen.y - 100);
        return outline->menuForEvent(NSEvent::mouseEventWithType(NSEventTypeRightMouseDown, inWindow, 0, 0,
                                                                 window->windowNumber(), nullptr, 0, 1, 1));
    };
    // Row 1 of the collapsed sample is B, asked about in the "name" column.
    EXPECT_EQ(rightClick(rowPoint(1)), Id(menuSource->menu));
    EXPECT_EQ(menuSource->asked, std::vector<std::string>{"name B"});
    // Below the last row, and right of the last column: no menu, nobody asked.
    EXPECT_EQ(rightClick(rowPoint(5)), nullptr);
    EXPECT_EQ(rightClick(rowPoint(1, 100 + 250)), nullptr);
    // Neither click outside the cells reached the delegate.
    EXPECT_EQ(menuSource->asked.size(), 1u);
    // A delegate that does not give menus: none, even with a menu of the view's own.
    outline->setMenu(menuSource->menu);
    // Assigning to source as well keeps the fixture pointing at the view's current delegate.
    outline->setDelegate(source = NSObject::make<TreeSource>());
    EXPECT_EQ(rightClick(rowPoint(1)), nullptr);
}

TEST_F(OutlineTest, ReturnEndsTheEditAndKeepsTheRow)
{
    show(TreeSource::sample());
    // The click on row 1 must start an edit. ASSERT stops the test otherwise, because every check
    // below needs an edit in progress.
    click(rowPoint(1), 0, 2);
    ASSERT_EQ(outline->editedRow(), 1);
    // Typing q replaces the cell's whole text: the source later records B changed to q.
    key(kVK_ANSI_Q);
    // The end is announced as no movement at all, so nothing moves on.
    std::vector<NSInteger> movements;
    auto center = NSNotificationCenter::defaultCenter();
    // The observer listens only to end-of-editing notifications posted by this outline, and reads
    // the NSTextMovement number from each one's user info.
    auto token = center->addObserverForName(
        NSString::stringWithUTF8String(NSControlTextDidEndEditingNotification), outline, nullptr,
        [&](const Ref<NSNotification>& n) {
            movements.push_back(
                dynamic_ref_cast<NSNumber>(n->userInfo()->objectForKey("NSTextMovement"_ns))->integerValue());
        });
    key(kVK_Return);
    // The observer is removed right after Return, because its closure holds movements by
    // reference, and that vector does not outlive the test.
    center->removeObserver(token);
    // In AppKit, 0 is NSOtherTextMovement, not NSReturnTextMovement, so the table does not move to
    // the next row.
    EXPECT_EQ(movements, std::vector<NSInteger>{0});
    EXPECT_EQ(source->edits, (std::vector<std::pair<std::string, std::string>>{{"B", "q"}}));
    // An editedRow of -1 means no edit is in progress.
    EXPECT_EQ(outline->editedRow(), -1);
    EXPECT_EQ(selection(), std::vector<NSUInteger>{1});
    // The outline view is first responder again, so the keys go back to it.
    EXPECT_EQ(window->firstResponder(), Id(outline));
    // The keys are the outline view's again.
    key(kVK_DownArrow);
    EXPECT_EQ(selection(), std::vector<NSUInteger>{2});
}

TEST_F(OutlineTest, SelectionByItemFollowsRowOrder)
{
    show(TreeSource::sample());
    outline->setAllowsMultipleSelection(true);
    outline->expandItem(source->item("A"));
    // With nothing selected, selectedItem answers null, and allSelectedItems answers an empty
    // array, not null.
    EXPECT_EQ(NSOutlineViewAppKitExt::selectedItem(outline.get()), nullptr);
    EXPECT_EQ(NSOutlineViewAppKitExt::allSelectedItems(outline.get())->count(), 0u);
    // A2a is not shown and is skipped; the rows come in row order.
    auto items = NSArray::arrayWithVector({Id(source->item("B")), Id(source->item("A2a")), Id(source->item("A1"))});
    NSOutlineViewAppKitExt::selectItems(outline.get(), items, false);
    EXPECT_EQ(selection(), (std::vector<NSUInteger>{1, 3}));
    auto selected = NSOutlineViewAppKitExt::allSelectedItems(outline.get());
    ASSERT_EQ(selected->count(), 2u);
    // The items come back in row order, A1 then B, though B was passed first.
    EXPECT_EQ(selected->objectAtIndex(0), Id(source->item("A1")));
    EXPECT_EQ(selected->objectAtIndex(1), Id(source->item("B")));
    // Passing true extends the selection, adding C at row 4.
    NSOutlineViewAppKitExt::selectItems(outline.get(), NSArray::arrayWithVector({Id(source->item("C"))}), true);
    EXPECT_EQ(selection(), (std::vector<NSUInteger>{1, 3, 4}));
    // With rows 1, 3 and 4 selected, selectedItem answers C, at row 4.
    EXPECT_EQ(NSOutlineViewAppKitExt::selectedItem(outline.get()), Id(source->item("C")));
}

TEST_F(OutlineTest, ColumnsFitTheirWidestCell)
{
    show(TreeSource::sample());
    auto column = outline->tableColumns().front();
    // The minimum is set to 0 so the width can follow the cells all the way down, which the empty
    // case at the end needs.
    column->setMinWidth(0);
    // This column does not belong to the table. Its width must stay 77, so columns outside the
    // view are left alone.
    auto stranger = NSObject::alloc<NSTableColumn>()->initWithIdentifier("other"_ns);
    stranger->setWidth(77);
    // A is expanded so its children are among the rows measured.
    outline->expandItem(source->item("A"));
    NSTableViewAppKitExt::adjustWidthForTableColumns(outline.get(), {column, stranger});
    CGFloat widest = 0;
    // The expected width is worked out the same way: the widest natural width of the prepared cell
    // in column 0, over all rows.
    for (NSInteger row = 0; row < outline->numberOfRows(); ++row)
        widest = std::max(widest, outline->preparedCellAtColumnRow(0, row)->cellSize().width);
    EXPECT_GT(widest, 0);
    EXPECT_EQ(column->width(), widest);
    EXPECT_EQ(stranger->width(), 77);
    // No rows: width 0.
    source->roots.clear();
    // reloadData makes the view see that there are no rows. With nothing to measure, the width
    // becomes 0.
    outline->reloadData();
    NSTableViewAppKitExt::adjustWidthForTableColumns(outline.get(), {column});
    EXPECT_EQ(column->width(), 0);
}

TEST_F(OutlineTest, TheDelegateHearsADragLeaveAndADropConclude)
{
    // The pasteboard is reset so drag data from earlier tests cannot reach this one.
    NSPasteboard::resetForTesting();
    auto dropSource = NSObject::make<MenuTreeSource>();
    dropSource->roots = TreeSource::sample()->roots;
    show(dropSource);
    // The outline accepts only drags of kDragTestType.
    outline->registerForDraggedTypes(NSArray::arrayWithObject(kDragTestType));
    // The second window spans screen x 600 to 800 and y 100 to 300. The dragger fills its content,
    // so the press at (700, 200) lands on it.
    auto other = makeWindow(NSMakeRect(600, 100, 200, 200), NSColor::whiteColor());
    auto dragger = NSObject::alloc<TextDragSource>();
    dragger->initWithFrame(NSMakeRect(0, 0, 200, 200));
    other->contentView()->addSubview(dragger);
    // Pumping once lets the new window come up before any mouse events are injected.
    pump();
    // The drag presses on the dragger, moves through each point and releases at the last one. It
    // then pumps so the whole drag session runs before the checks.
    auto drag = [&](std::vector<NSPoint> path) {
        server().injectMouse(NSEventTypeLeftMouseDown, NSMakePoint(700, 200));
        for (auto p : path) server().injectPointer(p);
        server().injectMouse(NSEventTypeLeftMouseUp, path.back());
        pump();
    };
    // Over the outline and out again, then over it and dropped.
    drag({rowPoint(1), NSMakePoint(500, 500)});
    EXPECT_EQ(dropSource->dragNotices, std::vector<std::string>{"exited"});
    dropSource->dragNotices.clear();
    drag({rowPoint(1), rowPoint(1)});
    // Released over row 1, the delegate hears the accept and then the conclude, and no exit.
    EXPECT_EQ(dropSource->dragNotices, (std::vector<std::string>{"accepted", "concluded"}));
}
