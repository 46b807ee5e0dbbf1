/*
 * Keeps an ordered vector of items and one selected item, and shows the selected item's view as
 * the only subview it manages. Selection changes from the public select methods ask the delegate
 * first; a removal picks a replacement without asking. Both paths end in changeSelection, which
 * moves views through showSelectedView. contentRect and tabRectAtIndex derive all geometry from
 * the bounds and the type, and drawRect and mouseDown share tabRectAtIndex, so drawn tabs and hit
 * tests agree. Decoding rebuilds the items directly, with no delegate calls, and falls back to the
 * first item when the archived selection is missing.
 */
#include "AppKit/NSTabView.h"

#include <algorithm>
#include <cmath>

#include "AppKit/ControlText.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/ViewCoding.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(NSTabView)

namespace {

// Half of this height is cut from the top of the border, so each tab straddles the border's top
// edge.
constexpr CGFloat kTabHeight = 24;
// Added on both sides of the measured label width; drawRect insets the label by half of it.
constexpr CGFloat kTabPadding = 12;
// Shared by measuring and drawing, so tab widths match the drawn text.
constexpr ControlText::Style kLabelStyle{13, false};

}

void NSTabView::describeClass(NSClassMembers<NSTabView>& m)
{
    m.property("tabViewItems", &NSTabView::tabViewItems);
    m.property("selectedTabViewItem", &NSTabView::selectedTabViewItem, &NSTabView::selectTabViewItem);
}

Ref<NSView> NSTabView::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    return this;
}

NSTabViewDelegate* NSTabView::delegateProtocol() const
{
    // Null when the weak delegate is gone or does not implement the protocol, so every caller
    // checks it.
    return dynamic_cast<NSTabViewDelegate*>(m_delegate.get().get());
}

// --- Items ---

Ref<NSArray> NSTabView::tabViewItems() const
{
    // Builds a new array on each call; items() avoids the copy.
    return NSArray::arrayWithVector(std::vector<Id>(m_items.begin(), m_items.end()));
}

NSInteger NSTabView::indexOfTabViewItem(const Ref<NSTabViewItem>& item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return item && it != m_items.end() ? NSInteger(it - m_items.begin()) : NSNotFound;
}

NSInteger NSTabView::indexOfTabViewItemWithIdentifier(const Id& identifier) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Id& other = m_items[i]->identifier();
        // The pointer test also matches two nils, so a nil identifier finds the first item whose
        // identifier is nil; isEqual runs only when both are non-nil.
        if (other == identifier || (other && identifier && other->isEqual(identifier.get()))) return NSInteger(i);
    }
    return NSNotFound;
}

Ref<NSTabViewItem> NSTabView::tabViewItemAtIndex(NSInteger index) const
{
    return index >= 0 && index < numberOfTabViewItems() ? m_items[size_t(index)] : nullptr;
}

void NSTabView::addTabViewItem(const Ref<NSTabViewItem>& item) { insertTabViewItem(item, numberOfTabViewItems()); }

void NSTabView::insertTabViewItem(const Ref<NSTabViewItem>& item, NSInteger index)
{
    if (!item) return;
    // The item may be owned only through another tab view's vector, which removeTabViewItem
    // erases, so this reference keeps it alive.
    Ref<NSTabViewItem> keep = item;
    // An item already in this tab view is removed and reinserted, so the clamp sees the smaller
    // count: with three items, moving the first to index 3 clamps to 2 and it ends last.
    if (auto other = item->tabView()) other->removeTabViewItem(item);
    index = std::clamp<NSInteger>(index, 0, numberOfTabViewItems());
    m_items.insert(m_items.begin() + index, item);
    item->m_tabView = Ref<NSTabView>(this);
    item->m_tabState = NSBackgroundTab;
    // Goes through selectTabViewItem, so the delegate can refuse; m_selected then stays nil and
    // the next insertion tries again.
    if (!m_selected) selectTabViewItem(item);
    setNeedsDisplay(true);
    if (auto* d = delegateProtocol()) d->tabViewDidChangeNumberOfTabViewItems(this);
}

void NSTabView::removeTabViewItem(const Ref<NSTabViewItem>& item)
{
    const NSInteger index = indexOfTabViewItem(item);
    if (index == NSNotFound) return;
    Ref<NSTabViewItem> keep = item;  // alive until the caller lets go
    m_items.erase(m_items.begin() + index);
    item->m_tabView = nullptr;
    item->m_tabState = NSBackgroundTab;
    // The old view is detached before m_selected is cleared, because changeSelection with a nil
    // selection has no old view to remove.
    if (item == m_selected) {
        if (auto view = item->view(); view && view->superview().get() == this) view->removeFromSuperview();
        m_selected = nullptr;
        if (!m_items.empty()) {
            // Takes the item that slid into the removed slot, or the new last one: removing C from
            // A B C gives min(2, 1) = 1, which is B; removing A gives index 0, also B.
            auto next = m_items[size_t(std::min<NSInteger>(index, numberOfTabViewItems() - 1))];
            auto* d = delegateProtocol();
            if (d) d->tabViewWillSelectTabViewItem(this, next.get());
            changeSelection(next);
            // Read again because the will-select call may have changed or released the delegate.
            if ((d = delegateProtocol())) d->tabViewDidSelectTabViewItem(this, next.get());
        }
    }
    setNeedsDisplay(true);
    if (auto* d = delegateProtocol()) d->tabViewDidChangeNumberOfTabViewItems(this);
}

// --- Selection ---

void NSTabView::selectTabViewItem(const Ref<NSTabViewItem>& item)
{
    if (!item || item == m_selected || indexOfTabViewItem(item) == NSNotFound) return;
    Ref<NSTabViewItem> keep = item;
    if (auto* d = delegateProtocol()) {
        // A delegate that does not answer counts as a yes.
        if (!d->tabViewShouldSelectTabViewItem(this, item.get()).value_or(true)) return;
    }
    // The delegate may have removed the item meanwhile.
    if (indexOfTabViewItem(item) == NSNotFound) return;
    if (auto* d = delegateProtocol()) d->tabViewWillSelectTabViewItem(this, item.get());
    changeSelection(item);
    if (auto* d = delegateProtocol()) d->tabViewDidSelectTabViewItem(this, item.get());
}

void NSTabView::selectTabViewItemAtIndex(NSInteger index) { selectTabViewItem(tabViewItemAtIndex(index)); }

void NSTabView::selectTabViewItemWithIdentifier(const Id& identifier)
{
    selectTabViewItem(tabViewItemAtIndex(indexOfTabViewItemWithIdentifier(identifier)));
}

void NSTabView::changeSelection(const Ref<NSTabViewItem>& item)
{
    // The old view is removed only while it is still this view's subview, so a view moved
    // elsewhere is left alone.
    if (m_selected) {
        m_selected->m_tabState = NSBackgroundTab;
        if (auto view = m_selected->view(); view && view->superview().get() == this) view->removeFromSuperview();
    }
    m_selected = item;
    if (m_selected) m_selected->m_tabState = NSSelectedTab;
    showSelectedView();
    setNeedsDisplay(true);
}

void NSTabView::showSelectedView()
{
    if (!m_selected) return;
    auto view = m_selected->view();
    if (!view) return;
    // Frame and mask are reset even when the view is already a subview, so resizes and type
    // changes take effect.
    if (view->superview().get() != this) addSubview(view);
    view->setFrame(contentRect());
    view->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
}

void NSTabView::itemDidChangeView(NSTabViewItem* item, const Ref<NSView>& oldView)
{
    // Called by NSTabViewItem when its view is replaced; only the selected item's view is on
    // screen.
    if (item != m_selected.get()) return;
    if (oldView && oldView->superview().get() == this) oldView->removeFromSuperview();
    showSelectedView();
}

// --- Geometry ---

void NSTabView::setTabViewType(NSTabViewType type)
{
    m_type = type;
    // The type changes contentRect, so the shown view is laid out again.
    showSelectedView();
    setNeedsDisplay(true);
}

NSRect NSTabView::contentRect() const
{
    NSRect r = bounds();
    // For 300×200 bounds with tabs, the height becomes 188, the inset gives 296×184 at (2, 2), and
    // the second cut leaves 172. The content top is then at 174, just under the tabs' bottom at
    // 176.
    if (hasTabs()) r.size.height = std::max<CGFloat>(0, r.size.height - kTabHeight / 2);
    switch (m_type) {
    case NSTopTabsBezelBorder:
    case NSNoTabsBezelBorder:
        r = NSInsetRect(r, 2, 2);
        if (hasTabs()) r.size.height = std::max<CGFloat>(0, r.size.height - kTabHeight / 2);
        break;
    case NSNoTabsLineBorder: r = NSInsetRect(r, 1, 1); break;
    case NSNoTabsNoBorder: break;
    }
    // Tiny bounds can make the inset negative; both sizes are floored at zero.
    r.size.width = std::max<CGFloat>(0, r.size.width);
    r.size.height = std::max<CGFloat>(0, r.size.height);
    return r;
}

NSRect NSTabView::tabRectAtIndex(NSInteger index) const
{
    if (!hasTabs() || index < 0 || index >= numberOfTabViewItems()) return NSZeroRect;
    std::vector<CGFloat> widths;
    CGFloat total = 0;
    for (const auto& item : m_items) {
        // Every label is measured on each call, so the per-tab loops in drawRect and
        // tabViewItemAtPoint are quadratic in the item count.
        widths.push_back(std::ceil(ControlText::width(item->label()->utf16(), kLabelStyle)) + 2 * kTabPadding);
        total += widths.back();
    }
    const NSRect b = bounds();
    // Labels 40 and 60 wide give tabs of 64 and 84, 148 in total. In bounds 300 wide starting at
    // 0, x = floor(150 − 74) = 76, and the second tab starts at 140.
    CGFloat x = std::floor(NSMidX(b) - total / 2);
    for (NSInteger i = 0; i < index; ++i) x += widths[size_t(i)];
    return NSMakeRect(x, NSMaxY(b) - kTabHeight, widths[size_t(index)], kTabHeight);
}

Ref<NSTabViewItem> NSTabView::tabViewItemAtPoint(NSPoint point) const
{
    for (NSInteger i = 0; i < numberOfTabViewItems(); ++i) {
        if (NSPointInRect(point, tabRectAtIndex(i))) return m_items[size_t(i)];
    }
    return nullptr;
}

void NSTabView::resizeSubviewsWithOldSize(NSSize) { showSelectedView(); }

// --- Drawing and events ---

void NSTabView::drawRect(const NSRect&)
{
    NSRect border = bounds();
    // The same height cut as contentRect, so the border sits just outside the content.
    if (hasTabs()) border.size.height = std::max<CGFloat>(0, border.size.height - kTabHeight / 2);
    switch (m_type) {
    case NSTopTabsBezelBorder:
    case NSNoTabsBezelBorder: {
        // The half-point inset keeps the whole 1-point stroke inside the bounds.
        auto path = NSBezierPath::bezierPathWithRoundedRect(NSInsetRect(border, 0.5, 0.5), 4, 4);
        NSColor::colorWithCalibratedWhite(0, 0.04)->setFill();
        path->fill();
        NSColor::colorWithCalibratedWhite(0, 0.2)->setStroke();
        path->setLineWidth(1);
        path->stroke();
        break;
    }
    case NSNoTabsLineBorder:
        NSColor::colorWithCalibratedWhite(0.25, 1)->setFill();
        // NSFrameRect draws with the current fill colour, which is why setFill precedes it.
        NSFrameRect(border);
        break;
    case NSNoTabsNoBorder: break;
    }
    if (!hasTabs()) return;
    for (NSInteger i = 0; i < numberOfTabViewItems(); ++i) {
        const NSRect tab = tabRectAtIndex(i);
        const bool selected = m_items[size_t(i)] == m_selected;
        (selected ? NSColor::selectedControlColor() : NSColor::controlColor())->setFill();
        NSRectFill(tab);
        NSColor::colorWithCalibratedWhite(0, 0.3)->setFill();
        NSFrameRect(tab);
        ControlText::drawInRect(m_items[size_t(i)]->label()->utf16(), NSInsetRect(tab, kTabPadding / 2, 0), kLabelStyle,
                                NSColor::controlTextColor(), 2);
    }
}

void NSTabView::mouseDown(const Ref<NSEvent>& event)
{
    // The event's location is in window coordinates; clicks outside any tab fall through to
    // NSView.
    if (auto item = tabViewItemAtPoint(convertPoint(event->locationInWindow(), nullptr))) {
        selectTabViewItem(item);
        return;
    }
    NSView::mouseDown(event);
}

// --- Coding ---

void NSTabView::encodeWithCoder(NSCoder* coder) const
{
    using ViewCoding::key;
    ViewCoding::encodeView(*this, coder);
    coder->encodeInteger(NSInteger(m_type), key("NSTabViewType"));
    coder->encodeObject(tabViewItems(), key("NSTabViewItems"));
    coder->encodeObject(m_selected, key("NSSelectedTabViewItem"));
    // Conditional: the delegate is written only if something else in the archive encodes it
    // unconditionally.
    coder->encodeConditionalObject(m_delegate.get(), key("NSDelegate"));
}

Id NSTabView::initWithCoder(NSCoder* coder)
{
    using ViewCoding::key;
    ViewCoding::decodeView(*this, coder);
    const NSInteger type = coder->decodeIntegerForKey(key("NSTabViewType"));
    // Unknown or out-of-range values fall back to top tabs.
    m_type = type == NSNoTabsBezelBorder || type == NSNoTabsLineBorder || type == NSNoTabsNoBorder
                 ? NSTabViewType(type)
                 : NSTopTabsBezelBorder;
    // Items are appended directly rather than through insertTabViewItem, so no delegate is told
    // and no earlier tab view is consulted.
    if (auto items = dynamic_ref_cast<NSArray>(coder->decodeObjectForKey(key("NSTabViewItems")))) {
        for (NSUInteger i = 0; i < items->count(); ++i) {
            auto item = dynamic_ref_cast<NSTabViewItem>(items->objectAtIndex(i));
            // An item listed twice, or twice over in one archive, is kept once.
            if (!item || indexOfTabViewItem(item) != NSNotFound) continue;
            item->m_tabView = Ref<NSTabView>(this);
            item->m_tabState = NSBackgroundTab;
            m_items.push_back(item);
        }
    }
    auto selected = dynamic_ref_cast<NSTabViewItem>(coder->decodeObjectForKey(key("NSSelectedTabViewItem")));
    // A nil or unknown archived selection gives NSNotFound, so the first item, or nil when there
    // are none, is selected.
    if (indexOfTabViewItem(selected) == NSNotFound) selected = m_items.empty() ? nullptr : m_items.front();
    m_delegate = coder->decodeObjectForKey(key("NSDelegate"));
    // Calls changeSelection directly, so the delegate is not asked; a selected view already among
    // the decoded subviews is not added twice.
    changeSelection(selected);
    return Id(this);
}
