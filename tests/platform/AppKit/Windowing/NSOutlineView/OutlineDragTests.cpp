// The outline view in drag and drop: dragging the items of its rows out to
// another view, and drops onto and between its items that the data source
// validates (or moves) and accepts.
#include "AppKit/DragManager.h"
#include "DragTestViews.h"
#include "OutlineFixture.h"

NS_CLASS_DEFINE(TextDragSource)
NS_CLASS_DEFINE(TextDropTarget)

namespace {

// The sample tree, writing the names of dragged items (joined by commas)
// and recording every drop it is asked to validate and accept.
class DragTreeSource : public TreeSource {
    NS_OBJECT(DragTreeSource, TreeSource)
protected:
    DragTreeSource() = default;

public:
    bool writes = true;
    int writeCalls = 0;
    NSDragOperation answer = NSDragOperationCopy;
    // Moves every drop here when set (validate calls setDropItem).
    std::optional<std::pair<std::string, NSInteger>> retarget;
    std::vector<std::string> proposals;  // "item index"
    std::vector<std::string> accepted;   // "item index: text"

    static Ref<DragTreeSource> sample()
    {
        auto source = NSObject::make<DragTreeSource>();
        source->roots = TreeSource::sample()->roots;
        return source;
    }
    std::optional<bool> outlineViewWriteItemsToPasteboard(NSOutlineView*, const Ref<NSArray>& items,
                                                          const Ref<NSPasteboard>& board) override
    {
        ++writeCalls;
        if (!writes) return false;
        std::string names;
        for (const Id& item : items->objects()) names += (names.empty() ? "" : ",") + nameOf(item);
        board->declareTypes(NSArray::arrayWithObject(kDragTestType), nullptr);
        board->setString(NSString::stringWithUTF8String(names), kDragTestType);
        return true;
    }
    std::optional<NSDragOperation> outlineViewValidateDropProposedItemProposedChildIndex(NSOutlineView* outline,
                                                                                         const Ref<NSDraggingInfo>&,
                                                                                         const Id& item,
                                                                                         NSInteger index) override
    {
        proposals.push_back(nameOf(item) + " " + std::to_string(index));
        if (retarget) outline->setDropItem(this->item(retarget->first), retarget->second);
        return answer;
    }
    std::optional<bool> outlineViewAcceptDropItemChildIndex(NSOutlineView*, const Ref<NSDraggingInfo>& info,
                                                            const Id& item, NSInteger index) override
    {
        auto text = info->draggingPasteboard()->stringForType(kDragTestType);
        accepted.push_back(nameOf(item) + " " + std::to_string(index) + ": " + text->UTF8String());
        return true;
    }
};

NS_CLASS_DEFINE(DragTreeSource)

class OutlineDragTest : public OutlineTest {
protected:
    void SetUp() override
    {
        OutlineTest::SetUp();
        NSPasteboard::resetForTesting();
        dragSource = DragTreeSource::sample();
        show(dragSource);
        other = makeWindow(NSMakeRect(600, 100, 200, 200), NSColor::whiteColor());
        target = NSObject::alloc<TextDropTarget>();
        target->initWithFrame(NSMakeRect(0, 0, 200, 200));
        other->contentView()->addSubview(target);
        textSource = NSObject::alloc<TextDragSource>();
        textSource->initWithFrame(NSMakeRect(0, 0, 200, 200));
        textSource->text = "new";
        other->contentView()->addSubview(textSource, NSWindowAbove, nullptr);
        pump();
    }

    // Presses at the first point, moves through the others and releases at
    // the last.
    void drag(std::vector<NSPoint> path)
    {
        server().injectMouse(NSEventTypeLeftMouseDown, path.front());
        for (size_t i = 1; i < path.size(); ++i) server().injectPointer(path[i]);
        server().injectMouse(NSEventTypeLeftMouseUp, path.back());
        pump();
        Clock::advance(1);
    }

    // A drag of "new" from the other window to the point over the outline.
    void dropAt(NSPoint p) { drag({NSMakePoint(700, 200), NSMakePoint(500, 200), NSMakePoint(p.x, p.y + 1), p}); }

    Ref<DragTreeSource> dragSource;
    Ref<NSWindow> other;
    Ref<TextDropTarget> target;
    Ref<TextDragSource> textSource;
};

}  // namespace

TEST_F(OutlineDragTest, DraggingRowsWritesTheirItemsForTheDrop)
{
    outline->setAllowsMultipleSelection(true);
    dragSource->refusedSelection = "C";
    textSource->removeFromSuperview();
    const NSPoint into = NSMakePoint(700, 200);
    struct Case {
        const char* what;
        std::vector<NSUInteger> selected;
        NSInteger pressedRow;
        std::string dropped;
    } cases[] = {
        {"the row pressed", {}, 1, "B"},
        {"the selection holding the row pressed", {0, 1}, 1, "A,B"},
        {"a row the press could not select alone", {0}, 2, "C"},
    };
    for (const auto& c : cases) {
        auto rows = NSMutableIndexSet::indexSet();
        for (auto r : c.selected) rows->addIndex(r);
        outline->selectRowIndexes(rows, false);
        target->dropped.clear();
        const NSPoint press = rowPoint(c.pressedRow);
        drag({press, NSMakePoint(press.x + 10, press.y), into});
        ASSERT_EQ(target->dropped.size(), 1u) << c.what;
        EXPECT_EQ(target->dropped[0], c.dropped) << c.what;
        EXPECT_EQ(target->lastSource.get(), outline.get()) << c.what;
    }
}

TEST_F(OutlineDragTest, NoDragWithoutAMoveOrWhenTheItemsAreNotWritten)
{
    textSource->removeFromSuperview();
    // A move shorter than the drag distance, then the release: a click.
    drag({rowPoint(1), NSMakePoint(rowPoint(1).x + 2, rowPoint(1).y)});
    EXPECT_EQ(dragSource->writeCalls, 0);
    EXPECT_EQ(selection(), std::vector<NSUInteger>{1});
    // A click on a row of a larger selection selects the row alone.
    outline->setAllowsMultipleSelection(true);
    outline->selectRowIndexes(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(0, 3)), false);
    drag({rowPoint(2)});
    EXPECT_EQ(dragSource->writeCalls, 0);
    EXPECT_EQ(selection(), std::vector<NSUInteger>{2});
    dragSource->writes = false;
    drag({rowPoint(0), NSMakePoint(rowPoint(0).x + 20, rowPoint(0).y), NSMakePoint(700, 200)});
    EXPECT_EQ(dragSource->writeCalls, 1);
    EXPECT_TRUE(target->dropped.empty());
    EXPECT_FALSE(DragManager::shared().isDragging());
}

TEST_F(OutlineDragTest, DropsGoOntoOrBetweenItemsWhereThePointerIs)
{
    outline->registerForDraggedTypes(NSArray::arrayWithObject(kDragTestType));
    outline->expandItem(dragSource->item("A"));  // rows A, A1, A2, B, C
    // Row r spans screen y 283 - 19 r down to 264 - 19 r.
    auto top = [](NSInteger r) { return NSMakePoint(150, 283 - 19 * CGFloat(r) - 2); };
    auto middle = [](NSInteger r) { return NSMakePoint(150, 283 - 19 * CGFloat(r) - 9.5); };
    auto bottom = [](NSInteger r) { return NSMakePoint(150, 283 - 19 * CGFloat(r) - 17); };
    struct Case {
        const char* what;
        NSPoint at;
        std::string drop;
    } cases[] = {
        {"onto an item", middle(0), "A -1"},
        {"onto a leaf", middle(3), "B -1"},
        {"before the first child", top(1), "A 0"},
        {"after the last child of a collapsed item", bottom(2), "A 2"},
        {"after an expanded item: before its first child", bottom(0), "A 0"},
        {"between top-level items", top(3), "nil 1"},
        {"after the last item", bottom(4), "nil 3"},
        {"below the rows: onto the root", NSMakePoint(150, 150), "nil -1"},
    };
    for (const auto& c : cases) {
        dragSource->proposals.clear();
        dragSource->accepted.clear();
        dropAt(c.at);
        ASSERT_FALSE(dragSource->proposals.empty()) << c.what;
        EXPECT_EQ(dragSource->proposals.back(), c.drop) << c.what;
        EXPECT_EQ(dragSource->accepted, std::vector<std::string>{c.drop + ": new"}) << c.what;
    }
}

TEST_F(OutlineDragTest, TheDataSourceMovesOrRefusesTheDrop)
{
    outline->registerForDraggedTypes(NSArray::arrayWithObject(kDragTestType));
    dragSource->retarget = std::make_pair("C", 0);
    dropAt(rowPoint(0));
    EXPECT_EQ(dragSource->accepted, std::vector<std::string>{"C 0: new"});
    EXPECT_EQ(outline->dropItem().get(), dragSource->item("C").get());

    dragSource->retarget.reset();
    dragSource->accepted.clear();
    dragSource->answer = NSDragOperationNone;
    dropAt(rowPoint(1));
    EXPECT_FALSE(dragSource->proposals.empty());
    EXPECT_TRUE(dragSource->accepted.empty());
}

TEST_F(OutlineDragTest, TheProposedDropShowsWhileTheDragLastsOnly)
{
    outline->registerForDraggedTypes(NSArray::arrayWithObject(kDragTestType));
    // On the top edge of the frame round row B, in the middle of the row (the
    // outline's focus ring lines the window's edges): the drop colour (blue)
    // while the pointer stays over B, the row's white again afterwards.
    const int x = int(rowPoint(1).x), screenRow = 1080 - int(rowPoint(1).y + 9.5) + 1;
    std::vector<uint32_t> seen;
    textSource->onMove = [&] { seen.push_back(screenPixel(x, screenRow)); };
    drag({NSMakePoint(700, 200), rowPoint(1), NSMakePoint(rowPoint(1).x + 5, rowPoint(1).y),
          NSMakePoint(rowPoint(1).x + 6, rowPoint(1).y)});
    ASSERT_GE(seen.size(), 3u);
    const uint32_t shown = seen[2];
    EXPECT_GT(shown & 0xff, ((shown >> 16) & 0xff) + 100) << std::hex << shown;
    pump();
    EXPECT_EQ(screenPixel(x, screenRow), 0xffffffffu);
}
