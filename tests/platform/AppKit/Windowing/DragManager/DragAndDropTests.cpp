// Drag and drop inside the process, driven by injected mouse events: the
// calls a source and its destinations hear, in order; which view is the
// destination; the operations that source masks, modifier keys and
// destinations leave; the image on the screen while it is dragged; and the
// slide back of a drop that did nothing.
#include <functional>
#include <string>

#include "AppKit/DragManager.h"
#include "AppKit/NSDragging.h"
#include "WindowingFixture.h"

namespace {

// Only kTextType goes on the drag pasteboard, so a view registered for kOtherType alone is never a
// destination for these drags.
const Ref<NSString> kTextType = "com.example.text"_ns;
const Ref<NSString> kOtherType = "com.example.other"_ns;
// This is the pixel value the screen image holds where the red drag image lies, and it is compared
// against screenImage() reads.
constexpr uint32_t kRed = 0xFFFF0000;

// A view that starts a drag of a 20 x 10 red image from every mouse-down,
// with its pasteboard holding "hello" as kTextType, and records what it
// hears as a source.
class DragSourceView : public NSView, public NSDraggingSource {
    NS_OBJECT(DragSourceView, NSView)
protected:
    DragSourceView() = default;

public:
    // The fixture points this at its own log before any mouse-down, since the callbacks push to it
    // without a check.
    std::vector<std::string>* log = nullptr;
    // This is handed back as is from draggingSourceOperationMaskForLocal, so nullopt gives no mask
    // answer at all.
    std::optional<NSDragOperation> mask;
    bool slideBack = true;
    // Only draggedImageEndedAtOperation overwrites it, so 99 remains if the drag never ends.
    NSDragOperation endedOperation = 99;
    std::vector<NSPoint> moves;
    // Holds one pixel per move callback, read at the image's centre.
    std::vector<uint32_t> pixelsUnderImage;
    bool tinyClearImage = false;  // a 1 x 1 transparent image, as tab drags use
    // Both are in screen points, and both stay at (-1, -1) until the matching callback runs.
    NSPoint beganAt{-1, -1}, endedAt{-1, -1};
    // Runs on every move before the pixel read, which lets a test change the screen in the middle
    // of a drag.
    std::function<void()> onMove;

    // Every press fills the drag pasteboard afresh and starts a new drag, declaring the type
    // before setting the string for it.
    void mouseDown(const Ref<NSEvent>& event) override
    {
        auto board = NSPasteboard::pasteboardWithName(NSDragPboard);
        board->declareTypes(NSArray::arrayWithObject(kTextType), nullptr);
        board->setString("hello"_ns, kTextType);
        auto image =
            NSImage::imageWithSize(tinyClearImage ? NSMakeSize(1, 1) : NSMakeSize(20, 10), false, [this](NSRect r) {
                (tinyClearImage ? NSColor::clearColor() : NSColor::redColor())->setFill();
                // Copy replaces the pixels rather than blending, so the clear fill really leaves
                // the tiny image transparent.
                NSRectFillUsingOperation(r, NSCompositingOperationCopy);
                return true;
            });
        // A null view converts from window coordinates into this view's.
        const NSPoint p = convertPoint(event->locationInWindow(), nullptr);
        // Offsetting by half the image, (10, 5), centres the red image on the pointer. A press at
        // screen (150, 150) gives p = (50, 50) in this view, an origin of (40, 45), and so (140,
        // 145) on the screen. The tiny image instead sits with its origin on the pointer.
        dragImage(image, tinyClearImage ? p : NSMakePoint(p.x - 10, p.y - 5), NSZeroSize, event, board,
                  Ref<NSObject>(this), slideBack);
    }
    std::optional<NSDragOperation> draggingSourceOperationMaskForLocal(bool local) override
    {
        // Every drag in these tests stays inside the process.
        EXPECT_TRUE(local);
        return mask;
    }
    void draggedImageBeganAt(const Ref<NSImage>&, NSPoint p) override
    {
        beganAt = p;
        log->push_back("began");
    }
    void draggedImageMovedTo(const Ref<NSImage>&, NSPoint p) override
    {
        moves.push_back(p);
        if (onMove) onMove();
        // A 1 x 1 clear image has nothing on the screen worth reading.
        if (tinyClearImage) return;
        // The image's centre, as the screen shows it now.
        pixelsUnderImage.push_back(
            HeadlessWindowServer::current()->screenImage()->pixel(size_t(p.x + 10), size_t(1080 - (p.y + 5))));
    }
    void draggedImageEndedAtOperation(const Ref<NSImage>&, NSPoint p, NSDragOperation op) override
    {
        endedAt = p;
        endedOperation = op;
        // The operation is logged as a number: 1 for the copy of a completed drop, 0 for none.
        log->push_back("source ended " + std::to_string(op));
    }
};

// A destination that answers `answer` and records every call by name.
class DropTargetView : public RecordingView, public NSDraggingDestination {
    NS_OBJECT(DropTargetView, RecordingView)
protected:
    DropTargetView() = default;

public:
    // Prefixes every log entry, so calls to different destinations can be told apart in one shared
    // log.
    std::string name;
    std::vector<std::string>* log = nullptr;
    // Both draggingEntered and draggingUpdated return this. nullopt is the case the operations
    // test calls a destination that does not say.
    std::optional<NSDragOperation> answer = NSDragOperationCopy;
    // This is the answer performDragOperation gives.
    bool accepts = true;
    Ref<NSDraggingInfo> lastInfo;
    // Set only in performDragOperation, so it stays null for any drag that never reaches perform.
    Ref<NSString> dropped;

    std::optional<NSDragOperation> draggingEntered(const Ref<NSDraggingInfo>& info) override
    {
        // The comma operator runs note first and then returns answer; the updated callback below
        // works the same way.
        return note("entered", info), answer;
    }
    std::optional<NSDragOperation> draggingUpdated(const Ref<NSDraggingInfo>& info) override
    {
        return note("updated", info), answer;
    }
    void draggingExited(const Ref<NSDraggingInfo>& info) override { note("exited", info); }
    std::optional<bool> prepareForDragOperation(const Ref<NSDraggingInfo>& info) override
    {
        // Every prepare is agreed to, so only accepts decides whether a drop succeeds.
        return note("prepare", info), true;
    }
    std::optional<bool> performDragOperation(const Ref<NSDraggingInfo>& info) override
    {
        note("perform", info);
        dropped = info->draggingPasteboard()->stringForType(kTextType);
        return accepts;
    }
    void concludeDragOperation(const Ref<NSDraggingInfo>& info) override { note("conclude", info); }
    void draggingEnded(const Ref<NSDraggingInfo>& info) override { note("ended", info); }

private:
    void note(const char* call, const Ref<NSDraggingInfo>& info)
    {
        // lastInfo is refreshed on every call, including updates that the log skips.
        lastInfo = info;
        // Repeated updates tell nothing new.
        const std::string entry = name + " " + call;
        // Only an update that repeats the entry just before it is dropped. So "A updated" twice in
        // a row logs once, while "A updated" after "B updated" is kept. Every other call is always
        // logged.
        if (log->empty() || log->back() != entry || std::string(call) != "updated") log->push_back(entry);
    }
};

}  // namespace

NS_CLASS_DEFINE(DragSourceView)
NS_CLASS_DEFINE(DropTargetView)

class DragAndDropTest : public WindowingTest {
protected:
    // The windows are placed so the scripted points land where the tests need them. Screen (150,
    // 150) falls at (50, 50) inside the 100 x 100 source view, and A covers screen x 550 to 650
    // and y 150 to 250.
    void SetUp() override
    {
        WindowingTest::SetUp();
        // Clears what an earlier test left on the drag pasteboard.
        NSPasteboard::resetForTesting();
        sourceWindow = makeWindow(NSMakeRect(100, 100, 200, 200), NSColor::whiteColor());
        source = NSObject::alloc<DragSourceView>();
        source->initWithFrame(NSMakeRect(0, 0, 100, 100));
        source->log = &log;
        sourceWindow->contentView()->addSubview(source);
        targetWindow = makeWindow(NSMakeRect(500, 100, 200, 200), NSColor::whiteColor());
        target = addTarget(targetWindow, "A", NSMakeRect(50, 50, 100, 100));
        // Lets the new windows reach the server before any event is injected.
        pump();
    }

    // Registration for kTextType is what makes the new view a candidate destination, and its log
    // is the fixture's shared one.
    Ref<DropTargetView> addTarget(const Ref<NSWindow>& window, const char* name, const NSRect& frame)
    {
        auto view = NSObject::alloc<DropTargetView>();
        view->initWithFrame(frame);
        view->name = name;
        view->log = &log;
        view->registerForDraggedTypes(NSArray::arrayWithObject(kTextType));
        window->contentView()->addSubview(view);
        return view;
    }

    // Presses in the source at (150, 150) on the screen, moves through the
    // points, then releases at the last (or presses Escape first).
    void drag(std::vector<NSPoint> through, NSUInteger flags = 0, bool escape = false)
    {
        // The press at (150, 150) hits the source view, whose mouseDown starts the drag. The same
        // flags go with every event, so a modifier holds for the whole drag.
        server().injectMouse(NSEventTypeLeftMouseDown, NSMakePoint(150, 150), flags);
        for (auto p : through) server().injectPointer(p, flags);
        // Escape is sent while the button is still down, before the release.
        if (escape) server().injectKey(kVK_Escape, flags, true);
        // through must not be empty, because the release goes to its last point.
        server().injectMouse(NSEventTypeLeftMouseUp, through.back(), flags);
        pump();
    }

    std::vector<std::string> log;
    Ref<NSWindow> sourceWindow;
    Ref<NSWindow> targetWindow;
    Ref<DragSourceView> source;
    Ref<DropTargetView> target;
};

TEST_F(DragAndDropTest, DropOnAnotherWindowCallsSourceAndDestinationInOrder)
{
    // (300, 150) lies on no destination. The next two points lie inside A, and their repeated
    // update is logged once.
    drag({NSMakePoint(300, 150), NSMakePoint(600, 200), NSMakePoint(610, 210)});
    const std::vector<std::string> expected = {"began",     "A entered",  "A updated", "A prepare",
                                               "A perform", "A conclude", "A ended",   "source ended 1"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(target->dropped && target->dropped->isEqualToString("hello"_ns));
    ASSERT_TRUE(target->lastInfo);
    // The real source object; the pointer in the target window's coordinates.
    EXPECT_EQ(target->lastInfo->draggingSource().get(), source.get());
    EXPECT_EQ(target->lastInfo->draggingDestinationWindow().get(), targetWindow.get());
    // The drop point (610, 210) minus the target window's origin (500, 100) gives (110, 110).
    EXPECT_EQ(target->lastInfo->draggingLocation().x, 110);
    EXPECT_EQ(target->lastInfo->draggingLocation().y, 110);
    // The image origin is the pointer less (10, 5): (600, 205) on the screen, or (100, 105) in the
    // window.
    EXPECT_EQ(target->lastInfo->draggedImageLocation().x, 100);
    EXPECT_EQ(target->lastInfo->draggedImageLocation().y, 105);
    EXPECT_EQ(target->lastInfo->draggingPasteboard()->name()->isEqualToString(NSDragPboard), true);
    EXPECT_TRUE(source->endedOperation == NSDragOperationCopy);
    EXPECT_FALSE(DragManager::shared().isDragging());
    // A drop that succeeds leaves no slide-back path.
    EXPECT_TRUE(DragManager::shared().lastSlideBack().empty());
}

TEST_F(DragAndDropTest, ImageFollowsThePointerOnTheScreenAndLeavesWithTheDrop)
{
    // There are three move callbacks: the two points and then the release.
    drag({NSMakePoint(300, 400), NSMakePoint(900, 700)});
    // Two moves and the release.
    ASSERT_EQ(source->moves.size(), 3u);
    // The image keeps its place under the pointer: centred on it here.
    EXPECT_EQ(source->moves[1].x, 890);
    EXPECT_EQ(source->moves[1].y, 695);
    EXPECT_EQ(source->pixelsUnderImage, (std::vector<uint32_t>{kRed, kRed, kRed}));
    // Once the drop is over, the pointer's spot no longer shows red, because the image's window is
    // gone.
    EXPECT_NE(screenPixel(900, 1080 - 700), kRed);
    EXPECT_FALSE(DragManager::shared().imageWindow());
}

TEST_F(DragAndDropTest, PointerMovingBetweenDestinationsExitsOneAndEntersTheOther)
{
    // In screen points, B covers x 220 to 300 and y 100 to 300 of the source window, so (250, 150)
    // falls inside it.
    auto other = addTarget(sourceWindow, "B", NSMakeRect(120, 0, 80, 200));
    pump();
    // B in the source window, then A, then over nothing: the drop refused.
    drag({NSMakePoint(250, 150), NSMakePoint(600, 200), NSMakePoint(800, 800)});
    // Each destination gets one point only, so it hears entered and never updated. A drop on
    // nothing sends no destination an ended call.
    const std::vector<std::string> expected = {"began",     "B entered", "B exited",
                                               "A entered", "A exited",  "source ended 0"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(other->dropped);
}

TEST_F(DragAndDropTest, RefusedDropsSlideTheImageBack)
{
    struct Case {
        const char* name;
        std::optional<NSDragOperation> sourceMask;
        std::optional<NSDragOperation> answer;
        bool accepts;
        NSUInteger flags;
        bool escape;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"destination answers none",
         std::nullopt,
         NSDragOperationNone,
         true,
         0,
         false,
         {"began", "A entered", "A updated", "A exited", "A ended", "source ended 0"}},
        {"answer outside the source's mask",
         NSDragOperationMove,
         NSDragOperationCopy,
         true,
         0,
         false,
         {"began", "A entered", "A updated", "A exited", "A ended", "source ended 0"}},
        {"Option narrows a move-only source to nothing",
         NSDragOperationMove,
         std::nullopt,
         true,
         NSAlternateKeyMask,
         false,
         {"began", "A entered", "A updated", "A exited", "A ended", "source ended 0"}},
        {"perform answers NO",
         std::nullopt,
         NSDragOperationCopy,
         false,
         0,
         false,
         {"began", "A entered", "A updated", "A prepare", "A perform", "A ended", "source ended 0"}},
        {"Escape cancels",
         std::nullopt,
         NSDragOperationCopy,
         true,
         0,
         true,
         {"began", "A entered", "A updated", "A exited", "A ended", "source ended 0"}},
    };
    // The same fixture serves every case, so the log and the three settings are reset each time
    // round.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        source->mask = c.sourceMask;
        target->answer = c.answer;
        target->accepts = c.accepts;
        drag({NSMakePoint(600, 200), NSMakePoint(610, 210)}, c.flags, c.escape);
        EXPECT_EQ(log, c.expected);
        // Only Escape cancels; the others are drops that did nothing.
        EXPECT_EQ(DragManager::shared().lastSessionWasCancelled(), c.escape);
        const auto& path = DragManager::shared().lastSlideBack();
        ASSERT_FALSE(path.empty());
        // Back where the image started: centred on the mouse-down.
        EXPECT_EQ(path.back().x, 140);
        EXPECT_EQ(path.back().y, 145);
        // The path starts at the drop near x = 600, to the right of where it ends.
        EXPECT_GT(path.front().x, path.back().x);
    }
    // Without slide back the image simply goes.
    source->slideBack = false;
    target->answer = NSDragOperationNone;
    drag({NSMakePoint(600, 200)});
    EXPECT_TRUE(DragManager::shared().lastSlideBack().empty());
}

TEST_F(DragAndDropTest, OperationsFollowTheSourceMaskModifiersAndDestination)
{
    struct Case {
        const char* name;
        std::optional<NSDragOperation> sourceMask;
        std::optional<NSDragOperation> answer;
        NSUInteger flags;
        NSDragOperation expected;
    };
    const Case cases[] = {
        {"a local move", NSDragOperationMove, NSDragOperationMove, 0, NSDragOperationMove},
        {"a destination that does not say takes what the source allows", NSDragOperationMove, std::nullopt, 0,
         NSDragOperationMove},
        {"Option asks for a copy", NSDragOperationEvery, std::nullopt, NSAlternateKeyMask, NSDragOperationCopy},
        {"Control asks for a link", NSDragOperationEvery, NSDragOperationEvery, NSControlKeyMask, NSDragOperationLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source->mask = c.sourceMask;
        target->answer = c.answer;
        drag({NSMakePoint(600, 200)}, c.flags);
        EXPECT_EQ(source->endedOperation, c.expected);
        ASSERT_TRUE(target->lastInfo);
        // The mask offered to the destination must include the operation the source ended with.
        EXPECT_EQ(target->lastInfo->draggingSourceOperationMask() & c.expected, c.expected);
    }
}

TEST_F(DragAndDropTest, DestinationIsTheInnermostViewRegisteredForAPasteboardType)
{
    // An unregistered view inside A passes the drop to A.
    auto inner = NSObject::alloc<RecordingView>();
    inner->initWithFrame(NSMakeRect(10, 10, 30, 30));
    target->addSubview(inner);
    // A view registered for another type only is no destination.
    auto otherType = addTarget(targetWindow, "C", NSMakeRect(0, 0, 40, 40));
    otherType->unregisterDraggedTypes();
    otherType->registerForDraggedTypes(NSArray::arrayWithObject(kOtherType));
    // Registering null adds nothing, so C keeps kOtherType alone.
    otherType->registerForDraggedTypes(nullptr);
    EXPECT_EQ(otherType->registeredDraggedTypes()->count(), 1u);
    pump();

    Ref<NSWindow> window;
    auto types = NSArray::arrayWithObject(kTextType);
    // The window out-parameter receives the window holding the destination.
    EXPECT_EQ(DragManager::destinationAt(NSMakePoint(570, 170), types, window).get(), target.get());
    EXPECT_EQ(window.get(), targetWindow.get());
    // (510, 110) lies on C, which takes only kOtherType, so no view takes kTextType there.
    EXPECT_FALSE(DragManager::destinationAt(NSMakePoint(510, 110), types, window));
    EXPECT_EQ(DragManager::destinationAt(NSMakePoint(510, 110), NSArray::arrayWithObject(kOtherType), window).get(),
              otherType.get());

    // Unregistered, A takes nothing.
    target->unregisterDraggedTypes();
    EXPECT_FALSE(target->registeredDraggedTypes());
    drag({NSMakePoint(570, 170)});
    // With no destination left at the drop point, only the source is called.
    EXPECT_EQ(log, (std::vector<std::string>{"began", "source ended 0"}));
}

// What tab drags lean on: a 1 x 1 clear image; the source told in screen
// points; a window made while the drag runs taking the drop; and a drop
// on no window ending with no operation, without sliding back.
TEST_F(DragAndDropTest, TearOffStyleDragsReachNewWindowsAndNoWindow)
{
    source->tinyClearImage = true;
    source->slideBack = false;
    Ref<NSWindow> made;
    Ref<DropTargetView> madeTarget;
    // The made guard builds the window on the first move only. It covers screen (1000, 500) to
    // (1200, 700), so the later points fall on it.
    source->onMove = [&] {
        if (made) return;
        made = makeWindow(NSMakeRect(1000, 500, 200, 200), NSColor::whiteColor());
        madeTarget = addTarget(made, "new", NSMakeRect(0, 0, 200, 200));
    };
    drag({NSMakePoint(400, 300), NSMakePoint(1100, 600), NSMakePoint(1110, 610)});
    // With the tiny image's origin on the pointer, the source sees the bare pointer in screen
    // points.
    EXPECT_EQ(source->beganAt, NSMakePoint(150, 150));
    EXPECT_EQ(source->moves.front(), NSMakePoint(400, 300));
    EXPECT_EQ(source->endedAt, NSMakePoint(1110, 610));
    EXPECT_EQ(source->endedOperation, NSDragOperationCopy);
    ASSERT_TRUE(madeTarget);
    EXPECT_TRUE(madeTarget->dropped && madeTarget->dropped->isEqualToString("hello"_ns));
    EXPECT_EQ(screenPixel(400, 1080 - 300), 0xFF808080u);  // nothing left on the desktop

    log.clear();
    // (1500, 900) lies on no window, and slideBack is off, so the image simply goes.
    drag({NSMakePoint(400, 700), NSMakePoint(1500, 900)});
    EXPECT_EQ(log, (std::vector<std::string>{"began", "source ended 0"}));
    EXPECT_EQ(source->endedAt, NSMakePoint(1500, 900));
    EXPECT_EQ(source->endedOperation, NSDragOperationNone);
    EXPECT_TRUE(DragManager::shared().lastSlideBack().empty());
    EXPECT_FALSE(DragManager::shared().isDragging());
}
