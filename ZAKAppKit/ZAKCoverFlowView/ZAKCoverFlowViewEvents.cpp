// Keys, clicks, the wheel and the scroller move the selection (Home and End
// to the first and last object); Return and a double click send the action;
// resizing places the scroller and the accessory view and renews the row's
// constraints.
#include <cmath>

#include "AppKit/NSEvent.h"
#include "ZAKAppKit/ZAKCoverFlowView/ZAKCoverFlowView.h"

namespace {

constexpr unsigned short kReturnKey = 36;
constexpr unsigned short kLeftArrowKey = 123;
constexpr unsigned short kRightArrowKey = 124;
constexpr unsigned short kHomeKey = 115;
constexpr unsigned short kEndKey = 119;

}

// Return sends the action only when the target is still alive and an action is set; otherwise it
// goes to NSView so the responder chain still sees it. The arrow keys step by one, and
// userSelectIndex clamps a step past either end back onto the end item.
void ZAKCoverFlowView::keyDown(const Ref<NSEvent>& event)
{
    switch (event->keyCode()) {
    case kReturnKey:
        if (auto target = m_target.get(); target && !m_action.empty()) {
            target->performSelector(m_action, Id(this));
            return;
        }
        return NSView::keyDown(event);
    case kLeftArrowKey: return userSelectIndex(m_selectionIndex - 1);
    case kRightArrowKey: return userSelectIndex(m_selectionIndex + 1);
    // The first and the last object.
    case kHomeKey: return userSelectIndex(0);
    // With no content this asks for index -1, which userSelectIndex clamps to 0, and
    // setSelectionIndex then ignores it because there are no item layers.
    case kEndKey: return userSelectIndex(NSInteger(m_content ? m_content->count() : 0) - 1);
    default: return NSView::keyDown(event);
    }
}

void ZAKCoverFlowView::mouseDown(const Ref<NSEvent>& event)
{
    // Holds the view strongly while the action and the selection change run, since either can drop
    // other references to it.
    Ref<ZAKCoverFlowView> self(this);
    // A double click sends the action and then still selects the item under the pointer.
    if (event->clickCount() == 2)
        if (auto target = m_target.get(); target && !m_action.empty()) target->performSelector(m_action, Id(this));
    // Converting from nullptr maps window coordinates into this view's, which indexOfItemAtPoint
    // expects.
    const NSUInteger index = indexOfItemAtPoint(convertPoint(event->locationInWindow(), nullptr));
    if (index != NSUInteger(NSNotFound)) userSelectIndex(NSInteger(index));
}

void ZAKCoverFlowView::scrollWheel(const Ref<NSEvent>& event)
{
    CGFloat delta = 0;
    // Vertical movement wins over horizontal, and movement of 0.4 or less on both axes is ignored.
    // A positive delta moves to the previous item: deltaY 0.3 with deltaX -1.2 gives delta -1.2,
    // so the next item.
    if (std::fabs(event->deltaY()) > 0.4) delta = event->deltaY();
    else if (std::fabs(event->deltaX()) > 0.4) delta = event->deltaX();
    else return;
    userSelectIndex(delta > 0 ? m_selectionIndex - 1 : m_selectionIndex + 1);
}

void ZAKCoverFlowView::scrollerChange(const Id& sender)
{
    auto scroller = dynamic_ref_cast<ZAKCoverFlowScroller>(sender);
    if (!scroller) return;
    // The knob's integer value is taken as the index, because storeContent gives the scroller
    // count - 1 increments. The line parts step by one, and any other part is ignored.
    switch (scroller->hitPart()) {
    case NSScrollerKnob: return userSelectIndex(scroller->integerValue());
    case NSScrollerDecrementLine: return userSelectIndex(m_selectionIndex - 1);
    case NSScrollerIncrementLine: return userSelectIndex(m_selectionIndex + 1);
    default: return;
    }
}

void ZAKCoverFlowView::viewWillMoveToSuperview(const Ref<NSView>& superview)
{
    NSView::viewWillMoveToSuperview(superview);
    // Places the scroller and accessory view for the current size before the view is first
    // resized.
    resizeSubviewsWithOldSize(frame().size);
}

void ZAKCoverFlowView::resizeSubviewsWithOldSize(NSSize oldSize)
{
    NSView::resizeSubviewsWithOldSize(oldSize);
    const NSSize size = frame().size;
    // Without a scroller, the accessory view sits 16 points above the bottom. With one, at width
    // 600 the scroller spans x 80 to 520 at y 20, and the accessory view goes 16 points above the
    // scroller's top.
    float accessoryY = 16;
    if (m_showsScrollbar) {
        // The scroller keeps 80 points clear on either side whatever the width.
        NSRect r = m_scroller->frame();
        r.size.width = size.width - 160;
        r.origin.x = (size.width - r.size.width) / 2;
        r.origin.y = 20;
        m_scroller->setFrame(r);
        accessoryY = float(r.origin.y + r.size.height + 16);
    }
    if (auto view = m_accessoryController ? m_accessoryController->view() : nullptr) {
        const NSSize own = view->frame().size;
        view->setFrameOrigin(NSMakePoint(std::floor((size.width - own.width) / 2), accessoryY));
    }
    redrawEdgeShades();
    rebuildContainerConstraints();
    // Setting the same index again scrolls the row so the selection stays centred in the new
    // width.
    setSelectionIndex(m_selectionIndex);
}
