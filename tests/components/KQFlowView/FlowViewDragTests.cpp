// Drags through the drag manager, driven by injected mouse events: URLs
// dropped onto an item (validated and accepted by the data source, the item
// highlighted meanwhile), and an item dragged out to another window.
#include "AppKit/DragManager.h"
#include "FlowViewFixture.h"
#include "Foundation/NSURL.h"

namespace {

// A data source that answers the drop and drag methods as told and records
// what it was asked.
class DragSource : public FlowSource {
    NS_OBJECT(DragSource, FlowSource)
protected:
    DragSource() = default;

public:
    // Returned unchanged from validation; left empty, validation gets no answer.
    std::optional<NSDragOperation> answer;
    // accepts is the answer given to a drop; with writes false, the write method gives no answer.
    bool accepts = true, writes = true;
    // The indexes the view asked about, in order. Each test case clears the vectors it checks.
    std::vector<NSUInteger> validated, accepted, written;
    // The view's highlighted layer at the moment the drop is accepted, so the test can check the
    // item is still highlighted then.
    Ref<CALayer> highlightedWhenAccepting;
    Ref<NSURL> droppedURL;
    Weak<KQFlowView> view;

    std::optional<NSDragOperation> flowViewValidateDropProposedIndex(KQFlowView*, const Ref<NSDraggingInfo>&,
                                                                     NSUInteger index) override
    {
        validated.push_back(index);
        return answer;
    }
    std::optional<bool> flowViewAcceptDropAtIndex(KQFlowView* v, const Ref<NSDraggingInfo>& info,
                                                  NSUInteger index) override
    {
        accepted.push_back(index);
        // Read before answering, while the view still shows the drop target.
        highlightedWhenAccepting = v->highlightedLayer();
        // Only the first URL read off the drag pasteboard is kept; if none is read, it stays null.
        auto urls = info->draggingPasteboard()->readObjectsForClasses({&NSURL::staticClass()}, nullptr);
        droppedURL = urls && urls->count() ? dynamic_ref_cast<NSURL>(urls->objectAtIndex(0)) : nullptr;
        return accepts;
    }
    std::optional<bool> flowViewWriteItemAtIndexToPasteboard(KQFlowView*, NSUInteger index,
                                                             NSPasteboard* board) override
    {
        // With writes off, nothing is recorded and no answer is given, so the view has nothing to
        // drag out.
        if (!writes) return std::nullopt;
        written.push_back(index);
        // The item is written as the string "item-N" of its index, the one type the text target
        // registers for.
        board->declareTypes(NSArray::arrayWithObject(NSPasteboardTypeString), nullptr);
        board->setString(NSString::stringWithFormat("item-%lu", (unsigned long)index), NSPasteboardTypeString);
        return true;
    }
};

// Starts a drag of a file URL from every press; records how it ended.
class URLSourceView : public NSView, public NSDraggingSource {
    NS_OBJECT(URLSourceView, NSView)
protected:
    URLSourceView() = default;

public:
    // Holds the operation of the last drag that ended, since draggedImageEndedAtOperation is the
    // only writer and the test cases never reset it.
    NSDragOperation ended = 99;
    void mouseDown(const Ref<NSEvent>& event) override
    {
        // The drag pasteboard is cleared first, so each press offers just the one file URL.
        auto board = NSPasteboard::pasteboardWithName(NSDragPboard);
        board->clearContents();
        board->writeObjects(NSArray::arrayWithObject(NSURL::fileURLWithPath("/tmp/dropped.png"_ns)));
        auto image = NSImage::imageWithSize(NSMakeSize(10, 10), false, [](NSRect r) {
            NSColor::redColor()->setFill();
            NSRectFill(r);
            return true;
        });
        // The drag starts at the press point in view coordinates, with the press event, this view
        // as the source and slide-back on.
        dragImage(image, convertPoint(event->locationInWindow(), nullptr), NSZeroSize, event, board, Id(this), true);
    }
    void draggedImageEndedAtOperation(const Ref<NSImage>&, NSPoint, NSDragOperation op) override { ended = op; }
};

// Takes strings dropped on it.
class TextTarget : public NSView, public NSDraggingDestination {
    NS_OBJECT(TextTarget, NSView)
protected:
    TextTarget() = default;

public:
    Ref<NSString> dropped;
    std::optional<bool> performDragOperation(const Ref<NSDraggingInfo>& info) override
    {
        // Only the string type is read from the drag pasteboard.
        dropped = info->draggingPasteboard()->stringForType(NSPasteboardTypeString);
        return true;
    }
};

}  // namespace

NS_CLASS_DEFINE(DragSource)
NS_CLASS_DEFINE(URLSourceView)
NS_CLASS_DEFINE(TextTarget)

class FlowViewDragTest : public FlowViewTest {
protected:
    Ref<DragSource> drags = NSObject::make<DragSource>();
    Ref<NSWindow> window;
    Ref<KQFlowView> view;

    void SetUp() override
    {
        FlowViewTest::SetUp();
        // Pasteboards are reset so that contents left by earlier tests cannot be read as this
        // test's drop.
        NSPasteboard::resetForTesting();
        // The drag source replaces the fixture's source before makeView, which fills and connects
        // whichever source is set, so the view calls these overrides.
        source = drags;
        window = makeWindow(NSMakeRect(100, 100, 800, 400), NSColor::blackColor());
        view = makeView(NSMakeRect(0, 0, 800, 400), 5);
        window->contentView()->addSubview(view);
        settle(view);
        pump();
    }
    // The middle of an item's picture on the screen.
    NSPoint itemOnScreen(NSUInteger index)
    {
        const NSRect r = view->rectInViewForLayer(view->imageLayerAtIndex(index));
        // The picture's rect goes from view coordinates to window coordinates (nullptr names the
        // window) and then to the screen, where the injected events are placed.
        return window->convertBaseToScreen(view->convertPointToView(NSMakePoint(NSMidX(r), NSMidY(r)), nullptr));
    }
    // Presses at `from`, moves by way of a nearby point, releases at `to`.
    void drag(NSPoint from, NSPoint to)
    {
        // Events are injected into the windowing server as a real pointer would send them. The
        // pump at the end runs them, and the drag they start, before the caller checks.
        server().injectMouse(NSEventTypeLeftMouseDown, from);
        server().injectPointer(NSMakePoint(from.x + 10, from.y), 0);
        server().injectPointer(NSMakePoint(to.x - 5, to.y), 0);
        server().injectPointer(to, 0);
        server().injectMouse(NSEventTypeLeftMouseUp, to);
        pump();
    }
};

TEST_F(FlowViewDragTest, URLsDropOntoTheItemTheDataSourceTakesThemFor)
{
    // The URL window lies to the right of the flow view's window; (1050, 150) is its middle, where
    // each drag starts.
    auto urlWindow = makeWindow(NSMakeRect(1000, 100, 100, 100), NSColor::whiteColor());
    auto urls = NSObject::alloc<URLSourceView>();
    urls->initWithFrame(NSMakeRect(0, 0, 100, 100));
    urlWindow->contentView()->addSubview(urls);
    pump();

    // Each case sets what validation answers and whether the drop lands on item 1. It also says
    // whether item 1 should be validated, whether the drop should be accepted, and which operation
    // the source is told at the end.
    const struct {
        const char* name;
        std::optional<NSDragOperation> answer;
        bool overItem;
        bool validated, accepted;
        NSDragOperation ended;
    } cases[] = {
        {"validated and accepted", NSDragOperationCopy, true, true, true, NSDragOperationCopy},
        {"refused by the data source", NSDragOperationNone, true, true, false, NSDragOperationNone},
        {"validation not answered", std::nullopt, true, true, false, NSDragOperationNone},
        {"over no item", NSDragOperationCopy, false, false, false, NSDragOperationNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only what a case checks is reset; ended is overwritten when each drag ends.
        drags->answer = c.answer;
        drags->validated.clear();
        drags->accepted.clear();
        drags->highlightedWhenAccepting = nullptr;
        // (110, 490) lies inside the flow view's window, near its top-left corner, where no item
        // stands.
        const NSPoint target = c.overItem ? itemOnScreen(1) : NSMakePoint(110, 490);
        drag(NSMakePoint(1050, 150), target);
        // The last index validated during the drag, or NSNotFound when nothing was validated.
        EXPECT_EQ(drags->validated.empty() ? NSNotFound : drags->validated.back(), c.validated ? 1 : NSNotFound);
        // Only a Copy answer from validation leads to an accept, and then just once, for item 1.
        EXPECT_EQ(drags->accepted, c.accepted ? std::vector<NSUInteger>{1} : std::vector<NSUInteger>{});
        EXPECT_EQ(urls->ended, c.ended);
        if (c.accepted) {
            // The item under the pointer is highlighted until the drop ends.
            EXPECT_EQ(drags->highlightedWhenAccepting, view->imageLayerAtIndex(1));
            ASSERT_TRUE(drags->droppedURL);
            EXPECT_EQ(drags->droppedURL->path()->UTF8String(), std::string("/tmp/dropped.png"));
        }
        // Whether or not the drop is accepted, no layer stays highlighted afterwards and item 1
        // has no border.
        EXPECT_FALSE(view->highlightedLayer());
        EXPECT_EQ(view->imageLayerAtIndex(1)->borderWidth(), 0);
    }
    // Highlighting draws a border of the selected-control colour round the
    // item's picture; taking it off leaves none.
    view->setHighlightedLayer(view->imageLayerAtIndex(2));
    EXPECT_EQ(view->imageLayerAtIndex(2)->borderWidth(), 2);
    EXPECT_TRUE(view->imageLayerAtIndex(2)->borderColor());
    view->setHighlightedLayer(nullptr);
    EXPECT_EQ(view->imageLayerAtIndex(2)->borderWidth(), 0);
    EXPECT_FALSE(view->imageLayerAtIndex(2)->borderColor());
}

TEST_F(FlowViewDragTest, AnItemDragsOutWhenTheDataSourceWritesIt)
{
    // The target window lies to the right of the flow view's; (1100, 200) is its middle.
    auto targetWindow = makeWindow(NSMakeRect(1000, 100, 200, 200), NSColor::whiteColor());
    auto target = NSObject::alloc<TextTarget>();
    target->initWithFrame(NSMakeRect(0, 0, 200, 200));
    // The target takes only strings, the type the data source writes.
    target->registerForDraggedTypes(NSArray::arrayWithObject(NSPasteboardTypeString));
    targetWindow->contentView()->addSubview(target);
    pump();

    for (bool writes : {true, false}) {
        SCOPED_TRACE(writes);
        drags->writes = writes;
        drags->written.clear();
        target->dropped = nullptr;
        // Each drag starts on the middle of item 0's picture.
        drag(itemOnScreen(0), NSMakePoint(1100, 200));
        EXPECT_EQ(drags->written, writes ? std::vector<NSUInteger>{0} : std::vector<NSUInteger>{});
        // With writes off, the target gets nothing and dropped stays null, which is compared as an
        // empty string.
        EXPECT_EQ(target->dropped ? target->dropped->UTF8String() : std::string(), writes ? "item-0" : "");
        // In both cases the drag manager has finished its drag before the next case starts.
        EXPECT_FALSE(DragManager::shared().isDragging());
    }
}
