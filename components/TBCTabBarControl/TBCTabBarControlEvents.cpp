// The bar's mouse handling, its actions, tool tips and accessibility.
#include <cmath>

#include "AppKit/NSCursor.h"
#include "AppKit/NSWindow.h"
#include "TBCTabBarControl/TBCTabBarControl.h"
#include "TBCTabBarControl/TBCTabDragAssistant.h"

namespace {

// Distance in window points a press must travel before it becomes a tab drag.
constexpr double kDragThreshold = 10;
// Width of the strip at the right edge of a vertical bar where a press starts resizing.
constexpr double kResizeEdge = 3;

}  // namespace

void TBCTabBarControl::mouseDown(const Ref<NSEvent>& event)
{
    // Per-press state is reset on every press, and mouseDragged and mouseUp read it later.
    m_lastMouseDownEvent = event;
    m_didDrag = false;
    m_closeClicked = false;
    m_pressedCloseCell = nullptr;
    m_selectedOnMouseDown = false;
    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);

    // Resizing needs a vertical bar, permission to resize and a partner view to give up or take
    // the width. The start point and width are kept so that drags are measured from the press.
    if (m_orientation == TBCVerticalOrientation && m_allowsResizing && m_partnerView &&
        p.x >= frame().size.width - kResizeEdge) {
        m_resizing = true;
        m_resizeStart = event->locationInWindow();
        m_resizeStartWidth = NSInteger(frame().size.width);
        return;
    }

    NSRect cellFrame{};
    auto cell = cellForPoint(p, &cellFrame);
    if (!cell) return;
    const bool commandDown = (event->modifierFlags() & NSCommandKeyMask) != 0;
    // A press arms the close button only if the cell has one that is not disabled or suppressed
    // and the point is inside it. The tab must also be selected, unless background closing is
    // allowed or Command is held. The actual close waits for mouseUp.
    if (cell->hasCloseButton() && !m_disableTabClose && !cell->isCloseButtonSuppressed() &&
        NSMouseInRect(p, cell->closeButtonRectForFrame(cellFrame), isFlipped()) &&
        (m_allowsBackgroundTabClosing || (cell->tabState() & TBCTabSelected) || commandDown)) {
        cell->setCloseButtonPressed(true);
        m_closeClicked = true;
        m_pressedCloseCell = cell;
        setNeedsDisplayInRect(cellFrame);
        return;
    }
    if (m_selectsTabsOnMouseDown) {
        tabClick(cell);
        // This flag stops mouseUp from selecting the same tab a second time.
        m_selectedOnMouseDown = true;
    }
}

void TBCTabBarControl::mouseDragged(const Ref<NSEvent>& event)
{
    if (m_resizing) {
        const CGFloat delta = event->locationInWindow().x - m_resizeStart.x;
        // The new width is the start width plus the horizontal movement, applied only when
        // strictly between cellMinWidth and cellMaxWidth. From 150 moved +30, the width is 180 and
        // the change is 30, so the partner's x grows by 30 and its width shrinks by 30.
        const CGFloat width = CGFloat(m_resizeStartWidth) + delta;
        if (width > CGFloat(m_cellMinWidth) && width < CGFloat(m_cellMaxWidth)) {
            const CGFloat change = width - frame().size.width;
            setFrameSize(NSMakeSize(width, frame().size.height));
            NSRect partner = m_partnerView->frame();
            partner.origin.x += change;
            partner.size.width -= change;
            m_partnerView->setFrame(partner);
            m_tabBarWidth = NSInteger(width);
            if (auto parent = superview()) parent->setNeedsDisplay(true);
        }
        // The cursor is set on every drag event, even when the width was out of range.
        NSCursor::resizeLeftRightCursor()->set();
        return;
    }

    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
    // While a close button is armed, dragging only toggles its pressed look as the pointer enters
    // or leaves the button, and never starts a tab drag.
    if (m_closeClicked && m_pressedCloseCell) {
        const NSRect f = m_pressedCloseCell->frame();
        m_pressedCloseCell->setCloseButtonPressed(
            NSMouseInRect(p, m_pressedCloseCell->closeButtonRectForFrame(f), isFlipped()));
        setNeedsDisplayInRect(f);
        return;
    }

    // At most one drag starts per press.
    if (m_didDrag || !m_lastMouseDownEvent) return;
    const NSPoint start = m_lastMouseDownEvent->locationInWindow();
    const NSPoint now = event->locationInWindow();
    // The distance is straight-line from the press point. A move of (6, 8) is exactly 10, which is
    // not below the threshold, so the drag starts.
    if (std::hypot(now.x - start.x, now.y - start.y) < kDragThreshold) return;
    // The cell is found at the press point, not at the current pointer.
    auto cell = cellForPoint(convertPointFromView(start, nullptr), nullptr);
    if (!cell || cell->isPlaceholder()) return;
    auto item = dynamic_ref_cast<NSTabViewItem>(cell->representedObject());
    auto delegate = tabBarDelegate();
    if (delegate && !delegate->tabViewShouldDragTabViewItemFromTabBar(m_tabView.get(), item.get(), this).value_or(true))
        return;
    // Once per mouse-down: the drag engine takes the cell from here.
    m_didDrag = true;
    auto engine = TBCTabDragAssistant::sharedDragAssistant();
    // An engine drag that is already running is not restarted.
    if (!engine->isDragging()) engine->startDraggingCell(cell, this, m_lastMouseDownEvent);
}

void TBCTabBarControl::mouseUp(const Ref<NSEvent>& event)
{
    if (m_resizing) {
        m_resizing = false;
        NSCursor::arrowCursor()->set();
        // The bar is updated once the resize ends, not during each drag step.
        update(false);
        return;
    }
    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
    if (m_closeClicked && m_pressedCloseCell) {
        Ref<TBCTabBarCell> pressed = m_pressedCloseCell;
        m_closeClicked = false;
        m_pressedCloseCell = nullptr;
        // The tab closes only if the button is released over itself. A release elsewhere falls
        // through to the tab-click check below.
        const bool onButton = NSMouseInRect(p, pressed->closeButtonRectForFrame(pressed->frame()), isFlipped());
        pressed->setCloseButtonPressed(false);
        setNeedsDisplay(true);
        if (onButton) {
            if (event->modifierFlags() & NSAlternateKeyMask) {
                // Option closes every other tab instead.
                auto others = NSArray::arrayWithArray(m_cells);
                for (NSUInteger i = 0; i < others->count(); ++i) {
                    auto cell = dynamic_ref_cast<TBCTabBarCell>(others->objectAtIndex(i));
                    if (cell && cell.get() != pressed.get() && !cell->isPlaceholder()) closeTabClick(cell);
                }
            } else {
                closeTabClick(pressed);
            }
            return;
        }
    }
    auto cell = cellForPoint(p, nullptr);
    // A release selects the tab unless the press already did.
    if (cell && !cell->isPlaceholder() && !m_selectedOnMouseDown) tabClick(cell);
}

Id TBCTabBarControl::menuForEvent(const Ref<NSEvent>& event)
{
    auto cell = cellForPoint(convertPointFromView(event->locationInWindow(), nullptr), nullptr);
    auto delegate = tabBarDelegate();
    // Without both a cell and a delegate, there is no context menu.
    if (!cell || !delegate) return nullptr;
    auto item = dynamic_ref_cast<NSTabViewItem>(cell->representedObject());
    auto menu = delegate->tabViewMenuForTabViewItem(m_tabView.get(), item.get());
    return menu ? Id(*menu) : nullptr;
}

// --- Actions ---

void TBCTabBarControl::tabClick(const Id& sender)
{
    auto cell = dynamic_ref_cast<TBCTabBarCell>(sender);
    auto item = cell ? dynamic_ref_cast<NSTabViewItem>(cell->representedObject()) : nullptr;
    if (item && m_tabView) m_tabView->selectTabViewItem(item);
}

void TBCTabBarControl::closeTabClick(const Id& sender)
{
    auto cell = dynamic_ref_cast<TBCTabBarCell>(sender);
    auto item = cell ? dynamic_ref_cast<NSTabViewItem>(cell->representedObject()) : nullptr;
    if (!item || !m_tabView) return;
    // The last remaining tab stays unless m_canCloseOnlyTab is set, and the delegate is asked only
    // after that check.
    if (m_tabView->numberOfTabViewItems() == 1 && !m_canCloseOnlyTab) return;
    if (auto delegate = tabBarDelegate())
        if (!delegate->tabViewShouldCloseTabViewItem(m_tabView.get(), item.get()).value_or(true)) return;
    m_tabView->removeTabViewItem(item);
}

void TBCTabBarControl::overflowMenuAction(const Id& sender)
{
    auto menuItem = dynamic_ref_cast<NSMenuItem>(sender);
    auto item = menuItem ? dynamic_ref_cast<NSTabViewItem>(menuItem->representedObject()) : nullptr;
    if (item && m_tabView) m_tabView->selectTabViewItem(item);
}

std::optional<bool> TBCTabBarControl::validateMenuItem(const Ref<NSMenuItem>& menuItem)
{
    auto item = dynamic_ref_cast<NSTabViewItem>(menuItem->representedObject());
    const bool selected = item && m_tabView && m_tabView->selectedTabViewItem().get() == item.get();
    // The selected tab's item is checked whatever the delegate answers.
    menuItem->setState(selected ? NSOnState : NSOffState);
    // The delegate's answer decides whether the item is enabled. Nullopt, or no delegate, means
    // enabled.
    if (auto delegate = tabBarDelegate())
        if (auto answer =
                delegate->tabViewValidateOverflowMenuItemForTabViewItem(m_tabView.get(), menuItem.get(), item.get()))
            return *answer;
    return true;
}

// --- Tool tips ---

Ref<NSString> TBCTabBarControl::viewStringForToolTipPointUserData(NSView*, NSToolTipTag, NSPoint point, void*)
{
    auto cell = cellForPoint(point, nullptr);
    auto delegate = tabBarDelegate();
    // Tool tips come only from the delegate. Without one, or without a cell, there is none.
    if (!cell || !delegate) return nullptr;
    auto item = dynamic_ref_cast<NSTabViewItem>(cell->representedObject());
    auto tip = delegate->tabViewToolTipForTabViewItem(m_tabView.get(), item.get());
    return tip ? *tip : nullptr;
}

// --- Accessibility ---

Ref<NSArray> TBCTabBarControl::accessibilityAttributeNames() const
{
    return NSArray::arrayWithObjects({NSAccessibilityRoleAttribute, NSAccessibilityChildrenAttribute});
}

Id TBCTabBarControl::accessibilityAttributeValue(const Ref<NSString>& attribute) const
{
    if (attribute->isEqualToString(NSAccessibilityRoleAttribute)) return NSAccessibilityGroupRole;
    if (attribute->isEqualToString(NSAccessibilityChildrenAttribute)) {
        auto children = NSMutableArray::array();
        // Cells that report themselves as ignored are left out of the children.
        for (NSUInteger i = 0; i < m_cells->count(); ++i)
            if (auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i));
                cell && !cell->accessibilityIsIgnored())
                children->addObject(cell);
        return children;
    }
    return nullptr;
}

Id TBCTabBarControl::accessibilityHitTest(NSPoint) const
{
    // The point is ignored. The first highlighted cell answers, or the bar itself if none is
    // highlighted.
    for (NSUInteger i = 0; i < m_cells->count(); ++i)
        if (auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i)); cell && cell->isHighlighted())
            return cell->accessibilityHitTest(NSZeroPoint);
    return Id(const_cast<TBCTabBarControl*>(this));
}
