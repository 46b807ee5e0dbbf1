/*
 * Lays out and paints the rows of a pop-up menu. Layout is one walk down the items in flipped
 * coordinates, starting kMargin from the top, each row kItemHeight tall or kSeparatorHeight for a
 * separator. fittingSize, rectOfItemAtIndex and drawRect each repeat that walk, so they agree only
 * while the menu's items stay the same between calls. A highlight change redraws just the old and
 * new rows.
 */
#include "AppKit/MenuView.h"

#include "AppKit/MenuKeyEquivalents.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSStringDrawing.h"
#include "Foundation/NSClass.h"

#include <algorithm>
#include <cmath>

NS_CLASS_DEFINE(MenuView)

namespace {

// One line of text, vertically centred in the rectangle and clipped to it.
void drawLine(const Ref<NSString>& text, const NSRect& rect, const Ref<NSDictionary>& attributes)
{
    if (!text || !text->length()) return;
    const NSSize size = NSStringExt::sizeWithAttributes(text, attributes);
    // Flooring keeps the text on whole points: a 20-point row and 16-point text give an offset of
    // 2.
    const NSRect line = NSMakeRect(rect.origin.x, rect.origin.y + std::floor((rect.size.height - size.height) / 2),
                                   rect.size.width, size.height);
    // The intersection clips a line taller than the row to the row.
    NSStringExt::drawInRect(text, NSIntersectionRect(line, rect), attributes);
}

CGFloat textWidth(const Ref<NSString>& text, const Ref<NSDictionary>& attributes)
{
    if (!text || !text->length()) return 0;
    // Rounded up so a column is never narrower than its text.
    return std::ceil(NSStringExt::sizeWithAttributes(text, attributes).width);
}

}

Ref<MenuView> MenuView::initWithMenu(const Ref<NSMenu>& menu)
{
    m_menu = menu;
    // m_menu is set before sizing because fittingSize reads it; the frame then takes that size.
    NSSize size = fittingSize();
    initWithFrame(NSMakeRect(0, 0, size.width, size.height));
    return Ref<MenuView>(this);
}

Ref<NSString> MenuView::keyEquivalentText(const Ref<NSMenuItem>& item)
{
    return item ? MenuKeyEquivalents::text(item->keyEquivalent(), item->keyEquivalentModifierMask()) : nullptr;
}

Ref<NSDictionary> MenuView::attributes(CGFloat grey)
{
    return NSDictionary::dictionaryWithEntries({
        {NSFontAttributeName, NSFont::menuFontOfSize(kFontSize)},
        {NSForegroundColorAttributeName, NSColor::colorWithCalibratedWhite(grey, 1)},
    });
}

CGFloat MenuView::widthOfItem(const Ref<NSMenuItem>& item)
{
    if (item->isSeparatorItem()) return 0;
    const auto attrs = attributes(0);
    // The right column holds the arrow for a submenu, else the key text, which is 0 wide for none.
    const CGFloat right = item->hasSubmenu() ? kArrowWidth : textWidth(keyEquivalentText(item), attrs);
    // Title 60 and key 50 give 20 + 60 + 24 + 50 + 14 = 168; with no right column the gap is
    // dropped: 20 + 60 + 14 = 94.
    return kTitleLeft + textWidth(item->title(), attrs) + (right > 0 ? kRightGap + right : 0) + kRightMargin;
}

NSSize MenuView::fittingSize() const
{
    // Three items and a separator give a height of 8 + 60 + 9 = 77; the width starts at the larger
    // of kMinWidth and the menu's minimum width.
    CGFloat height = 2 * kMargin, width = std::max(kMinWidth, m_menu->minimumWidth());
    for (auto& item : m_menu->items()) {
        height += item->isSeparatorItem() ? kSeparatorHeight : kItemHeight;
        width = std::max(width, widthOfItem(item));
    }
    return NSMakeSize(width, height);
}

NSRect MenuView::rectOfItemAtIndex(NSInteger index) const
{
    CGFloat y = kMargin;
    const auto& items = m_menu->items();
    for (NSInteger i = 0; i < NSInteger(items.size()); ++i) {
        CGFloat h = items[size_t(i)]->isSeparatorItem() ? kSeparatorHeight : kItemHeight;
        // Rows span the view's full width; separators count as rows with their own index.
        if (i == index) return NSMakeRect(0, y, bounds().size.width, h);
        y += h;
    }
    // An index outside the items, including -1, gives NSZeroRect.
    return NSZeroRect;
}

NSInteger MenuView::indexOfItemAtPoint(NSPoint point) const
{
    // Each probe walks from the top again; points in the top or bottom margin answer -1.
    for (NSInteger i = 0; i < m_menu->numberOfItems(); ++i)
        if (NSPointInRect(point, rectOfItemAtIndex(i))) return i;
    return -1;
}

void MenuView::setHighlightedIndex(NSInteger index)
{
    // Setting the same index does nothing; otherwise both the old and the new rows are
    // invalidated.
    if (index == m_highlighted) return;
    if (m_highlighted >= 0) setNeedsDisplayInRect(rectOfItemAtIndex(m_highlighted));
    m_highlighted = index;
    if (m_highlighted >= 0) setNeedsDisplayInRect(rectOfItemAtIndex(m_highlighted));
}

// Flat and light: a pale panel with a thin border, a hairline for
// separators, the highlighted row in the selection colour.
void MenuView::drawRect(const NSRect&)
{
    NSRect b = bounds();
    NSColor::colorWithCalibratedWhite(0.97, 1)->setFill();
    NSRectFill(b);
    NSColor::colorWithCalibratedWhite(0.70, 1)->setFill();
    NSFrameRect(b);
    const auto& items = m_menu->items();
    for (NSInteger i = 0; i < NSInteger(items.size()); ++i) {
        const auto& item = items[size_t(i)];
        NSRect r = rectOfItemAtIndex(i);
        if (item->isSeparatorItem()) {
            NSColor::colorWithCalibratedWhite(0.85, 1)->setFill();
            NSRectFill(NSMakeRect(r.origin.x + 1, NSMidY(r), r.size.width - 2, 1));
            continue;
        }
        // A disabled item is never lit, even at the highlighted index.
        bool lit = i == m_highlighted && item->isEnabled();
        if (lit) {
            NSColor::selectedMenuItemColor()->setFill();
            NSRectFill(NSInsetRect(r, 1, 0));
        }
        // White text on the lit row, dark for enabled items, light grey for disabled ones.
        const CGFloat grey = lit ? 1.0 : (item->isEnabled() ? 0.15 : 0.65);
        const auto attrs = attributes(grey);
        const CGFloat right = NSMaxX(r) - kRightMargin;
        drawLine(item->title(),
                 NSMakeRect(kTitleLeft, r.origin.y, std::max<CGFloat>(0, right - kTitleLeft), r.size.height), attrs);
        // The on state gets one mark and the mixed state another; the off state has none.
        if (item->state() != NSOffState)
            drawLine(item->state() == NSOnState ? u"\u2713"_ns : u"\u2013"_ns,
                     NSMakeRect(5, r.origin.y, 14, r.size.height), attrs);
        if (item->hasSubmenu()) {
            // A small solid triangle pointing right, centred on the row.
            const CGFloat top = r.origin.y + std::floor((r.size.height - kArrowHeight) / 2);
            auto arrow = NSBezierPath::bezierPath();
            arrow->moveToPoint(NSMakePoint(right - kArrowWidth, top));
            arrow->lineToPoint(NSMakePoint(right, top + kArrowHeight / 2));
            arrow->lineToPoint(NSMakePoint(right - kArrowWidth, top + kArrowHeight));
            arrow->closePath();
            NSColor::colorWithCalibratedWhite(grey, 1)->setFill();
            arrow->fill();
        } else if (auto keys = keyEquivalentText(item)) {
            const CGFloat width = textWidth(keys, attrs);
            drawLine(keys, NSMakeRect(right - width, r.origin.y, width, r.size.height), attrs);
        }
    }
}
