/*
 * A bar along an edge of a split-view pane. It lays out buttons from the left, from the right or
 * centred, draws a gradient with one-point delimiters between them, and may hold a grip for
 * dragging the divider. Item positions and delimiter offsets come from recalculateItemPositions,
 * which drawRect calls whenever the bounds differ from those of the last draw; several setters
 * clear m_previousToolbarRect to force that. The bar redraws when its window becomes or stops
 * being key, since both gradients depend on it.
 */
#include "ZAKAppKit/ZAKSplitView/ZAKSplitViewToolbar.h"

#include <cmath>

#include "AppKit/NSGradient.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "ZAKAppKit/ZAKSplitView/NSView+ZAKSplitViewExtensions.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitView.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitViewToolbarButton.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitViewToolbarDraggingHandle.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitViewToolbarLook.h"

NS_CLASS_DEFINE(ZAKSplitViewToolbar)

namespace {

// Padding around an item's image and title.
constexpr double kItemMargin = 10;
// Room kept free for the grip: 17 points in a vertical split view, 20 otherwise.
constexpr double kGripRoomVertical = 17;
constexpr double kGripRoomHorizontal = 20;
constexpr double kGripWidth = 20;

}

void ZAKSplitViewToolbar::describeClass(NSClassMembers<ZAKSplitViewToolbar>& m)
{
    m.action("windowStatusChanged", &ZAKSplitViewToolbar::windowStatusChanged);
    m.action("injectEnclosingSplitView:", &ZAKSplitViewToolbar::injectEnclosingSplitView);
    m.property("drawDraggingButton", &ZAKSplitViewToolbar::drawDraggingButton,
               &ZAKSplitViewToolbar::setDrawDraggingButton);
    m.property("drawDraggingButtonOnRight", &ZAKSplitViewToolbar::drawDraggingButtonOnRight,
               &ZAKSplitViewToolbar::setDrawDraggingButtonOnRight);
    m.property("height", &ZAKSplitViewToolbar::height, &ZAKSplitViewToolbar::setHeight);
    m.property("anchoredEdge", &ZAKSplitViewToolbar::anchoredEdge, &ZAKSplitViewToolbar::setAnchoredEdge);
    m.property("itemDelimiterEnabled", &ZAKSplitViewToolbar::isItemDelimiterEnabled,
               &ZAKSplitViewToolbar::setItemDelimiterEnabled);
    m.property("contentAlign", &ZAKSplitViewToolbar::contentAlign, &ZAKSplitViewToolbar::setContentAlign);
}

Id ZAKSplitViewToolbar::init()
{
    NSView::initWithFrame(NSZeroRect);
    commonConfiguration();
    return this;
}

// A bar loaded from an interface file gets the same defaults, which replace any values decoded for
// these fields.
void ZAKSplitViewToolbar::awakeFromNib() { commonConfiguration(); }

void ZAKSplitViewToolbar::commonConfiguration()
{
    m_shouldDrawDraggingButton = false;
    m_drawDraggingButtonOnRight = true;
    m_height = 24.0;
    m_itemDelimiterEnabled = true;
    m_contentAlign = 0;
    m_previousToolbarRect = NSZeroRect;
    m_buttons.clear();
    m_delimiterOffsets.clear();
    // Edge 0 is stored first and edge 1 then set through the setter, which applies the matching
    // autoresizing mask.
    m_anchoredEdge = 0;
    setAnchoredEdge(1);
    auto center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, "windowStatusChanged", NSString::stringWithUTF8String(NSWindowDidBecomeKeyNotification),
                        nullptr);
    center->addObserver(this, "windowStatusChanged", NSString::stringWithUTF8String(NSWindowDidResignKeyNotification),
                        nullptr);
}

// --- Items ---

void ZAKSplitViewToolbar::addItem(const Ref<ZAKSplitViewToolbarButton>& item)
{
    if (!item) return;
    const auto image = item->image();
    const auto title = item->attributedTitle();
    const double iw = image ? image->size().width : 0;
    const double tw = title && title->length() > 0 ? NSAttributedStringExt::size(title).width : 0;
    const double minimum = item->toolbarButtonWidth();
    double width = minimum;
    // E.g. a 16-point image and a 40-point title give 16 + 10 + 10 + 40 + 10 = 86. The image alone
    // gives 36 and the title alone 60. With neither, or when the sum is smaller, the button's own
    // width is used.
    if (iw > 0 && tw > 0) width = iw + kItemMargin + kItemMargin + tw + kItemMargin;
    else if (iw > 0) width = iw + 2 * kItemMargin;
    else if (tw > 0) width = tw + 2 * kItemMargin;
    width = std::max(width, minimum);
    // One point short of the bar's height, leaving the border line clear.
    item->setFrame(NSMakeRect(0, 0, width, m_height - 1));
    // Align 0 keeps the item at the left, and align 1 at the right.
    if (item->toolbarButtonAlign() == 0) item->setAutoresizingMask(NSViewMaxXMargin);
    else if (item->toolbarButtonAlign() == 1) item->setAutoresizingMask(NSViewMinXMargin);
    m_buttons.push_back(item);
    addSubview(item);
}

void ZAKSplitViewToolbar::removeItem(const Ref<ZAKSplitViewToolbarButton>& item)
{
    // Matched by identity; the item is taken off the bar even when it is not in the list.
    std::erase_if(m_buttons, [&](const Ref<NSView>& v) { return v.get() == item.get(); });
    if (item) item->removeFromSuperview();
}

void ZAKSplitViewToolbar::removeAllItems()
{
    // Removes every subview, the grip included. It iterates over a copy, since removal changes the
    // list.
    const auto views = subviews();
    for (const auto& v : views) v->removeFromSuperview();
    m_buttons.clear();
    m_draggingHandler = nullptr;
    setNeedsDisplay(true);
}

void ZAKSplitViewToolbar::enable()
{
    // Posted with no sender object, so it is not tied to this bar.
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSString::stringWithUTF8String(ZAKToolbarItemsEnableNotification), nullptr);
}

void ZAKSplitViewToolbar::disable()
{
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSString::stringWithUTF8String(ZAKToolbarItemsDisableNotification), nullptr);
}

bool ZAKSplitViewToolbar::containsSubView(const Ref<NSView>& view) const
{
    // Only direct subviews are compared, with isEqual.
    for (const auto& v : subviews())
        if (v->isEqual(view.get())) return true;
    return false;
}

// --- Settings ---

void ZAKSplitViewToolbar::setAnchoredEdge(int edge)
{
    const bool changed = edge != m_anchoredEdge;
    m_anchoredEdge = edge;
    // Edge 1 keeps the max-Y margin fixed and lets the min-Y margin stretch; other edges do the
    // opposite.
    setAutoresizingMask(NSViewWidthSizable | (edge == 1 ? NSViewMinYMargin : NSViewMaxYMargin));
    // Items stand one point up under a border along the bottom; moved once.
    if (edge != 2 || !changed) return;
    for (const auto& v : subviews()) {
        NSPoint origin = v->frame().origin;
        origin.y += 1;
        v->setFrameOrigin(origin);
    }
}

void ZAKSplitViewToolbar::setItemDelimiterEnabled(bool flag)
{
    m_itemDelimiterEnabled = flag;
    // Clearing the last drawn rect makes the next drawRect lay the items out again.
    m_previousToolbarRect = NSZeroRect;
    setNeedsDisplay(true);
}

void ZAKSplitViewToolbar::setContentAlign(int align)
{
    m_contentAlign = align;
    m_previousToolbarRect = NSZeroRect;
    setNeedsDisplay(true);
}

void ZAKSplitViewToolbar::injectEnclosingSplitView(const Ref<NSNotification>& notification)
{
    // Any object other than a ZAKSplitView leaves the bar with none.
    m_enclosingSplitView = notification ? dynamic_ref_cast<ZAKSplitView>(notification->object()) : nullptr;
}

void ZAKSplitViewToolbar::windowStatusChanged() { setNeedsDisplay(true); }

bool ZAKSplitViewToolbar::windowIsKey() const
{
    auto w = window();
    return w && w->isKeyWindow();
}

// --- The grip ---

NSRect ZAKSplitViewToolbar::gripFrame() const
{
    auto pane = superview();
    // Without a superview the bar's own width is used. With a 200-point pane and the grip on the
    // right, x is 180.
    const double paneWidth = pane ? pane->frame().size.width : frame().size.width;
    // The grip is the bar's subview: it stands on the bar's own bottom,
    // wherever the pane lies.
    return NSMakeRect(m_drawDraggingButtonOnRight ? paneWidth - kGripWidth : 0, bounds().origin.y, kGripWidth,
                      bounds().size.height);
}

void ZAKSplitViewToolbar::setDrawDraggingButton(bool flag)
{
    // An unchanged flag is a no-op; otherwise any old grip is removed first.
    if (flag == m_shouldDrawDraggingButton) return;
    m_shouldDrawDraggingButton = flag;
    if (m_draggingHandler) {
        m_draggingHandler->removeFromSuperview();
        m_draggingHandler = nullptr;
    }
    auto sv = NSViewZAKAppKitExt::enclosingZAKSplitView(this);
    // A grip is added only inside a split view that is vertical, or when the bar is on edge 1. The
    // items are then laid out again to leave it room.
    if (flag && sv && (sv->isVertical() || m_anchoredEdge == 1)) {
        m_draggingHandler = static_ref_cast<ZAKSplitViewToolbarDraggingHandle>(
            NSObject::alloc<ZAKSplitViewToolbarDraggingHandle>()->init());
        m_draggingHandler->setVertical(sv->isVertical());
        m_draggingHandler->setAutoresizingMask(m_drawDraggingButtonOnRight ? NSViewMinXMargin : NSViewMaxYMargin);
        m_draggingHandler->setFrame(gripFrame());
        addSubview(m_draggingHandler);
    }
    recalculateItemPositions();
    setNeedsDisplay(true);
}

void ZAKSplitViewToolbar::setDrawDraggingButtonOnRight(bool flag)
{
    m_drawDraggingButtonOnRight = flag;
    // Without a grip only the flag is stored; the new side takes effect when a grip is next made.
    if (!m_draggingHandler) return;
    m_draggingHandler->setFrame(gripFrame());
    recalculateItemPositions();
    setNeedsDisplay(true);
}

// --- Place in the split view ---

bool ZAKSplitViewToolbar::isInLastSubview() const
{
    auto sv = NSViewZAKAppKitExt::enclosingZAKSplitView(this);
    auto pane = superview();
    // True when the bar's superview is the split view's last subview.
    return sv && pane && !sv->subviews().empty() && sv->subviews().back().get() == pane.get();
}

NSInteger ZAKSplitViewToolbar::dividerIndexNearestToHandle() const
{
    auto sv = NSViewZAKAppKitExt::enclosingZAKSplitView(this);
    if (!sv) return NSNotFound;
    const auto& views = sv->subviews();
    // The last pane's nearest divider is the one before it; every other pane's is the one after.
    // With three panes, panes 0, 1 and 2 give 0, 1 and 1. Outside a split view, or when the
    // superview is not one of its subviews, the result is NSNotFound.
    if (isInLastSubview()) return NSInteger(views.size()) - 2;
    auto pane = superview();
    for (size_t k = 0; k < views.size(); ++k)
        if (views[k].get() == pane.get()) return NSInteger(k);
    return NSNotFound;
}

// --- Layout ---

void ZAKSplitViewToolbar::recalculateItemPositions()
{
    auto sv = NSViewZAKAppKitExt::enclosingZAKSplitView(this);
    // Room for the grip is taken from its side, and only when a grip exists.
    const double gripRoom = m_draggingHandler ? (sv && sv->isVertical() ? kGripRoomVertical : kGripRoomHorizontal) : 0;
    const double width = frame().size.width;
    double left = m_drawDraggingButtonOnRight ? 0 : gripRoom;
    double right = m_drawDraggingButtonOnRight ? width - gripRoom : width;
    m_delimiterOffsets.clear();
    // A one-point gap follows each item when delimiters are on.
    const double d = m_itemDelimiterEnabled ? 1.0 : 0.0;
    // Items stand at y 1 unless the bar is on edge 1.
    const double y = m_anchoredEdge == 1 ? 0 : 1;
    std::vector<Ref<ZAKSplitViewToolbarButton>> items;
    for (const auto& v : m_buttons)
        if (auto item = dynamic_ref_cast<ZAKSplitViewToolbarButton>(v)) items.push_back(item);

    if (m_contentAlign == 0) {
        for (const auto& item : items) {
            const double w = item->frame().size.width;
            // Align 0 packs from the left; any other value packs from the right. E.g. a 300-point
            // bar with a right-hand grip in a vertical split view starts with right at 283. A
            // 40-point right item goes to x 243 with its delimiter at 242, and right drops to 242.
            // A 50-point left item goes to x 0 with its delimiter at 50, and left becomes 51.
            if (item->toolbarButtonAlign() != 0) {
                item->setAutoresizingMask(NSViewMinXMargin);
                item->setFrameOrigin(NSMakePoint(right - w, y));
                right -= w + d;
                m_delimiterOffsets.push_back(std::ceil(item->frame().origin.x) - 1);
            } else {
                item->setAutoresizingMask(NSViewMaxXMargin);
                item->setFrameOrigin(NSMakePoint(left, y));
                left += w + d;
                m_delimiterOffsets.push_back(std::ceil(item->frame().origin.x + w));
            }
        }
    } else if (m_contentAlign == 1) {
        double total = 0;
        for (const auto& item : items) total += item->frame().size.width + d;
        // Centred: e.g. items of 50 and 40 with delimiters in a 300-point bar total 92. The first
        // starts at 104, with delimiters at 103 and 154, and the second at 155, with one at 195.
        // No grip room is kept in this mode. Any other contentAlign moves nothing and leaves no
        // delimiters.
        left = std::ceil((bounds().size.width - total) * 0.5);
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& item = items[i];
            const double w = item->frame().size.width;
            item->setAutoresizingMask(NSViewNotSizable);
            item->setFrameOrigin(NSMakePoint(left, y));
            left += std::ceil(w) + d;
            if (i == 0) m_delimiterOffsets.push_back(std::ceil(item->frame().origin.x) - 1);
            m_delimiterOffsets.push_back(std::ceil(item->frame().origin.x + w));
        }
    }
    setNeedsDisplay(true);
}

// --- Drawing ---

void ZAKSplitViewToolbar::drawRect(const NSRect& dirtyRect)
{
    const bool key = windowIsKey();
    const NSRect b = bounds();
    // The gradient spans the whole bar; a partial redraw repaints its part.
    NSGraphicsContext::saveGraphicsState();
    // The restore undoes this clip before the border and the delimiters are drawn.
    NSRectClip(dirtyRect);
    ZAKSplitViewToolbarLook::barGradient(key)->drawInRect(b, 90);
    NSGraphicsContext::restoreGraphicsState();
    ZAKSplitViewToolbarLook::lightened(NSColor::colorWithCalibratedRed(0.5, 0.5, 0.5, 1), key)->set();
    // A one-point border along the row at height minus one, unless the bar is on edge 2, where it
    // runs along row 0.
    NSRectFill(NSMakeRect(b.origin.x, m_anchoredEdge != 2 ? b.size.height - 1 : 0, b.size.width, 1));
    // Layout runs here only when the bounds changed since the last draw.
    if (!NSEqualRects(b, m_previousToolbarRect)) recalculateItemPositions();
    m_previousToolbarRect = b;
    drawItemDelimiter();
}

void ZAKSplitViewToolbar::drawItemDelimiter()
{
    if (!m_itemDelimiterEnabled) return;
    auto gradient = ZAKSplitViewToolbarLook::separatorGradient(windowIsKey());
    const double y0 = m_anchoredEdge == 1 ? 0 : 1;
    // Each offset becomes a one-point line that starts at the items' y and is one point shorter
    // than the bar.
    for (double x : m_delimiterOffsets) gradient->drawInRect(NSMakeRect(x, y0, 1.0, bounds().size.height - 1), 90);
}
