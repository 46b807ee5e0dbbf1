// Bindings of the content and the selection, the accessory controller, and
// where the scroller and the accessory view go.
#include "AppKit/NSArrayController.h"
#include "AppKit/NSTextField.h"
#include "CoverFlowFixture.h"
#include "Foundation/NSDictionary.h"

namespace {

using CoverFlowBindings = CoverFlowTest;

// Key code handed to key(); each press moves the selection up by one, as the tests below show (2
// becomes 3, 1 becomes 2).
constexpr uint16_t kRight = 124;

// The controller's view is a bare NSView at the origin; the tests only need its size to check
// where the cover-flow view puts it.
Ref<NSViewController> accessory(NSSize size)
{
    auto controller = NSObject::make<NSViewController>();
    controller->setView(NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, size.width, size.height)));
    return controller;
}

// Both bindings go to one NSArrayController: the controller's changes must reach the view, and
// choices made by key or by setSelectedObject must reach the controller. Removing an arranged
// object then drops one item layer (6 to 5), so the content binding still works after the
// selection round trips.
TEST_F(CoverFlowBindings, ContentAndSelectionFollowAnArrayControllerBothWays)
{
    makeView();
    auto controller = NSObject::make<NSArrayController>();
    controller->setContent(solids(6));
    view->bind("content"_ns, controller, "arrangedObjects"_ns, nullptr);
    view->bind("selectionIndex"_ns, controller, "selectionIndex"_ns, nullptr);
    EXPECT_EQ(view->itemLayers().size(), 6u);
    controller->setSelectionIndex(2);
    EXPECT_EQ(view->selectionIndex(), 2);
    // The user's choice goes to the controller, which brings it back.
    key(kRight);
    // Both readings are 3 (2 plus one step), which shows the key press reached the controller and
    // came back to the view.
    EXPECT_EQ(controller->selectionIndex(), 3u);
    EXPECT_EQ(view->selectionIndex(), 3);
    // setSelectedObject is given the sixth arranged object, and the view turns it into index 5 for
    // the controller.
    view->setSelectedObject(controller->arrangedObjects()->objectAtIndex(5));
    EXPECT_EQ(controller->selectionIndex(), 5u);
    controller->removeObjectAtArrangedObjectIndex(0);
    EXPECT_EQ(view->itemLayers().size(), 5u);
}

// The key path has two parts, so the new index must land as "index" in the inner dictionary, not
// under a "selection.index" key of the outer one.
TEST_F(CoverFlowBindings, TheSelectionIsWrittenBackAlongADottedKeyPath)
{
    makeView();
    view->setContent(solids(4));
    auto selection = NSMutableDictionary::dictionary();
    selection->setObject(NSNumber::numberWithInt(1), "index"_ns);
    auto model = NSMutableDictionary::dictionary();
    model->setObject(selection, "selection"_ns);
    view->bind("selectionIndex"_ns, model, "selection.index"_ns, nullptr);
    // The starting value 1 is read through the binding as soon as it is made, before any key
    // press.
    EXPECT_EQ(view->selectionIndex(), 1);
    key(kRight);
    // One right step from 1 gives 2, written back as an NSNumber into the inner dictionary.
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(selection->objectForKey("index"_ns))->integerValue(), 2);
    EXPECT_EQ(view->selectionIndex(), 2);
}

// The accessory is spliced in between the view and its old next responder, its representedObject
// follows the selected object, and its view is placed below the row. Replacing or clearing it
// restores the chain and detaches the old view and binding.
TEST_F(CoverFlowBindings, TheAccessoryFollowsTheSelectionInTheResponderChain)
{
    makeView(NSMakeSize(800, 400));
    auto images = solids(3);
    view->setContent(images);
    // The original next responder is kept so each accessory can be checked to sit ahead of it and
    // clearing can be checked to restore it.
    auto before = view->nextResponder();
    auto first = accessory(NSMakeSize(200, 24));
    view->setAccessoryController(first);
    EXPECT_EQ(first->view()->superview(), view);
    EXPECT_EQ(view->nextResponder(), first);
    EXPECT_EQ(first->nextResponder(), before);
    EXPECT_EQ(first->representedObject(), images->objectAtIndex(0));
    key(kRight);
    EXPECT_EQ(first->representedObject(), images->objectAtIndex(1));
    // Below the row, centred; the row and the item size make room for it.
    EXPECT_TRUE(NSEqualRects(first->view()->frame(), NSMakeRect(300, 16, 200, 24)));
    // The accessory's 24 points come off the height: 400 − 20 − 24 − 133.33 = 222.67, floored to
    // 222.
    EXPECT_EQ(view->itemSize().height, std::floor(400 - 20 - 24 - 400.0f / 3));
    settle();
    // With the accessory the row's base rises to 40; for 222 the origin is 40 − 0.75 × 222 =
    // −126.5, where the layout tests expect −0.75 × 246 with none.
    EXPECT_DOUBLE_EQ(view->containerLayer()->frame().origin.y, 40 - 0.75 * view->itemSize().height);

    auto second = accessory(NSMakeSize(100, 20));
    view->setAccessoryController(second);
    // Once replaced, the first controller's view is detached and its representedObject binding
    // removed, so the next step leaves its object at index 1 while the second controller follows
    // to 2.
    EXPECT_FALSE(first->view()->superview());
    EXPECT_FALSE(first->infoForBinding("representedObject"_ns));
    key(kRight);
    EXPECT_EQ(first->representedObject(), images->objectAtIndex(1));
    EXPECT_EQ(second->representedObject(), images->objectAtIndex(2));
    EXPECT_EQ(view->nextResponder(), second);
    EXPECT_EQ(second->nextResponder(), before);
    // nullptr removes the accessory and gives the view back its old next responder.
    view->setAccessoryController(nullptr);
    EXPECT_EQ(view->nextResponder(), before);
    EXPECT_FALSE(second->view()->superview());
}

// The view is made inside a scope, given an accessory and an observed model object, and released;
// the weak reference then shows whether anything kept it alive.
TEST_F(CoverFlowBindings, AViewWithAnAccessoryAndWatchedContentStillGoesAway)
{
    // The controller and the item outlive the view, so a reference left in either would keep the
    // view alive or leave a stale observer.
    auto controller = accessory(NSMakeSize(100, 20));
    auto watched = item(solid(NSMakeSize(8, 8)));
    Weak<ZAKCoverFlowView> gone;
    {
        auto alone = static_ref_cast<ZAKCoverFlowView>(
            NSObject::alloc<ZAKCoverFlowView>()->initWithFrame(NSMakeRect(0, 0, 400, 300)));
        alone->setImageKeyPath("picture"_ns);
        alone->setContent(NSArray::arrayWithVector({watched}));
        alone->setAccessoryController(controller);
        // Waiting here lets the queued image work end before the scope closes.
        alone->imageQueue()->waitUntilAllOperationsAreFinished();
        gone = alone;
    }
    // pump() runs the main-queue work the image queue left behind, which has to finish before the
    // weak reference can be expected to be empty.
    pump();
    EXPECT_FALSE(gone.get());
    // Its observation ended with it: a later change reaches nobody.
    watched->setValueForKey(solid(NSMakeSize(4, 4)), "picture"_ns);
}

// For three widths the scroller must leave 80 points clear at each end, and the accessory must
// move up above it while it shows and back down when it hides.
TEST_F(CoverFlowBindings, TheScrollerKeepsEightyPointsClearAtAnyWidth)
{
    for (CGFloat width : {800.0, 500.0, 1210.0}) {
        makeView(NSMakeSize(width, 400));
        EXPECT_TRUE(view->scroller()->isHidden());
        auto controller = accessory(NSMakeSize(120, 20));
        view->setAccessoryController(controller);
        view->setShowsScrollbar(true);
        EXPECT_FALSE(view->scroller()->isHidden());
        // Width is width − 160: 640 at 800, 340 at 500, 1050 at 1210.
        EXPECT_TRUE(NSEqualRects(view->scroller()->frame(), NSMakeRect(80, 20, width - 160, 16))) << width;
        // 52 is 16 above the scroller's top edge at 20 + 16 = 36; with the scroller hidden the
        // accessory goes back to 16.
        EXPECT_EQ(controller->view()->frame().origin.y, 52);
        // floor((width − 120) / 2) gives 340 at 800, 190 at 500 and 545 at 1210.
        EXPECT_EQ(controller->view()->frame().origin.x, std::floor((width - 120) / 2));
        view->setShowsScrollbar(false);
        EXPECT_TRUE(view->scroller()->isHidden());
        EXPECT_EQ(controller->view()->frame().origin.y, 16);
        // The accessory is cleared and the window ordered out before the next pass, since makeView
        // replaces the fixture's window and view each time.
        view->setAccessoryController(nullptr);
        window->orderOut(nullptr);
    }
}

}  // namespace
