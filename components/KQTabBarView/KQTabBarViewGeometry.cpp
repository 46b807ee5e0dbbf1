// Where things go in the bar: margins, button sizes and rectangles, the
// room for buttons (the style's answers, else the defaults).
#include "KQTabBarView/KQTabBarView.h"

CGFloat KQTabBarView::leftMargin()
{
    // Each metric uses the style's answer when it provides one; otherwise a fixed default chosen
    // by orientation applies.
    if (auto* s = styleProtocol())
        if (auto r = s->leftMarginForTabBarView(this)) return *r;
    // Horizontal bars default to 6 points on the left and right; vertical bars use 0 there and 3
    // at top and bottom.
    return m_orientation == KQTabBarHorizontalOrientation ? 6 : 0;
}
CGFloat KQTabBarView::rightMargin()
{
    if (auto* s = styleProtocol())
        if (auto r = s->rightMarginForTabBarView(this)) return *r;
    return m_orientation == KQTabBarHorizontalOrientation ? 6 : 0;
}
CGFloat KQTabBarView::topMargin()
{
    if (auto* s = styleProtocol())
        if (auto r = s->topMarginForTabBarView(this)) return *r;
    return m_orientation == KQTabBarHorizontalOrientation ? 0 : 3;
}
CGFloat KQTabBarView::bottomMargin()
{
    if (auto* s = styleProtocol())
        if (auto r = s->bottomMarginForTabBarView(this)) return *r;
    return m_orientation == KQTabBarHorizontalOrientation ? 0 : 3;
}
CGFloat KQTabBarView::heightOfTabBarButtons()
{
    if (auto* s = styleProtocol())
        if (auto r = s->heightOfTabBarButtonsForTabBarView(this)) return *r;
    return 22;
}
NSSize KQTabBarView::addTabButtonSize()
{
    if (auto* s = styleProtocol())
        if (auto r = s->addTabButtonSizeForTabBarView(this)) return *r;
    // The default add-tab button is 12 wide and the full bar height when horizontal, or the full
    // bar width and 18 tall when vertical.
    const NSRect f = frame();
    return m_orientation == KQTabBarHorizontalOrientation ? NSMakeSize(12, f.size.height)
                                                          : NSMakeSize(f.size.width, 18);
}
NSSize KQTabBarView::overflowButtonSize()
{
    if (auto* s = styleProtocol())
        if (auto r = s->overflowButtonSizeForTabBarView(this)) return *r;
    const NSRect f = frame();
    return m_orientation == KQTabBarHorizontalOrientation ? NSMakeSize(14, f.size.height)
                                                          : NSMakeSize(f.size.width, 18);
}

// After the last button (or where the first would go).
static NSPoint afterLastButton(KQTabBarView* view)
{
    // Placement starts at the end of the last button's stacking frame, or at the leading margin
    // when there are no buttons; the cross-axis coordinate is always 0.
    auto last = view->lastAttachedButton();
    if (view->orientation() == KQTabBarHorizontalOrientation)
        return NSMakePoint(last ? NSMaxX(last->stackingFrame()) : view->leftMargin(), 0);
    return NSMakePoint(0, last ? NSMaxY(last->stackingFrame()) : view->topMargin());
}

NSRect KQTabBarView::overflowButtonRect()
{
    if (auto* s = styleProtocol())
        if (auto r = s->overflowButtonRectForTabBarView(this)) return *r;
    // With the overflow menu off, the rect is empty; otherwise the overflow button sits directly
    // after the last tab.
    if (!m_useOverflowMenu) return NSZeroRect;
    const NSPoint at = afterLastButton(this);
    const NSSize size = overflowButtonSize();
    return NSMakeRect(at.x, at.y, size.width, size.height);
}

NSRect KQTabBarView::addTabButtonRect()
{
    if (auto* s = styleProtocol())
        if (auto r = s->addTabButtonRectForTabBarView(this)) return *r;
    if (!m_showAddTabButton) return NSZeroRect;
    NSPoint at = afterLastButton(this);
    // When the overflow button is visible, the add button follows it instead of the last tab, then
    // 4 points are added: a last tab ending at 150 with a 14-wide overflow gives x = 168.
    if (m_overflowPopUpButton && !m_overflowPopUpButton->isHidden()) {
        const NSRect o = m_overflowPopUpButton->frame();
        if (m_orientation == KQTabBarHorizontalOrientation) at.x = NSMaxX(o);
        else at.y = NSMaxY(o);
    }
    if (m_orientation == KQTabBarHorizontalOrientation) at.x += 4;
    else at.y += 4;
    const NSSize size = addTabButtonSize();
    return NSMakeRect(at.x, at.y, size.width, size.height);
}

CGFloat KQTabBarView::availableWidthForButtons()
{
    // Width is the frame width minus both margins and the resize compensation, and the add button
    // takes its width plus 8: 300 − 6 − 6 − 0 − (12 + 8) = 268.
    CGFloat w = frame().size.width - leftMargin() - rightMargin() - CGFloat(m_resizeAreaCompensation);
    if (m_showAddTabButton) w -= addTabButtonSize().width + 8;
    return w;
}

CGFloat KQTabBarView::availableHeightForButtons()
{
    // Height is based on bounds and loses the add button's height and, while the overflow button
    // is visible, that button's height as well.
    CGFloat h = bounds().size.height - topMargin() - bottomMargin() - CGFloat(m_resizeAreaCompensation);
    if (m_showAddTabButton) h -= addTabButtonRect().size.height;
    if (m_useOverflowMenu && m_overflowPopUpButton && !m_overflowPopUpButton->isHidden())
        h -= overflowButtonRect().size.height;
    return h;
}

NSRect KQTabBarView::genericButtonRect()
{
    // The rect spans the full width available for buttons and one button's height, starting at the
    // left and top margins.
    return NSMakeRect(leftMargin(), topMargin(), availableWidthForButtons(), heightOfTabBarButtons());
}

// Returns null when the bar has no controller.
Ref<NSMenu> KQTabBarView::overflowMenu() const { return m_controller ? m_controller->overflowMenu() : nullptr; }
