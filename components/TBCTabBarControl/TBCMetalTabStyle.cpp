/*
 * Draws a tab bar and its tabs in a metal look: it loads the close-button and add-tab images and
 * builds text attributes once in init, then works out where each tab's parts go and paints them.
 * The geometry methods place a close button and icon from the left edge, and an indicator and
 * counter badge from the right edge, with the title taking what is left; widthAroundTitle sums the
 * same parts so the minimum and desired widths match the drawn layout. drawTabBarInRect must run
 * before cells are drawn, since it stores the bar and its orientation in m_tabBar and
 * m_orientation, which drawBackgroundInRect and drawTabCell read. drawTabCell strokes the tab's
 * outline and then calls drawInteriorWithTabCellInView, which steps a cursor left to right in the
 * same order as the geometry methods.
 */
#include "TBCTabBarControl/TBCMetalTabStyle.h"

#include "Foundation/NSClass.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSFontManager.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSParagraphStyle.h"
#include "AppKit/NSShadow.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSTabViewItem.h"
#include "Foundation/NSBundle.h"
#include "TBCTabBarControl/TBCTabBarControl.h"

NS_CLASS_DEFINE(TBCMetalTabStyle)

namespace {

// Padding between a tab's edge and its first or last part; kGap below is the space between
// neighbouring parts.
constexpr CGFloat kInset = 6;
constexpr CGFloat kGap = 4;
constexpr CGFloat kIconSize = 16;
constexpr CGFloat kMinimumTitleWidth = 30;
// A radius of half the 14-point height gives the counter badge fully round ends.
constexpr CGFloat kCounterHeight = 14;
constexpr CGFloat kCounterMinimumWidth = 20;
// Added to the count text's width, so "1234" at 28 points wide gives a 36-point badge, while a
// narrow "3" is held at the 20-point minimum.
constexpr CGFloat kCounterPadding = 8;
constexpr CGFloat kCounterRadius = 7;

// Selected tabs draw most parts one point lower in y (2 instead of 3, 4 instead of 5) than
// unselected ones.
bool isSelected(TBCTabBarCell* cell) { return cell->state() == NSOnState; }

// The geometry methods also need m_metalCloseButton loaded before they reserve any space.
bool showsCloseButton(TBCTabBarCell* cell) { return cell->hasCloseButton() && !cell->isCloseButtonSuppressed(); }

bool showsIndicator(TBCTabBarCell* cell) { return cell->indicator() && !cell->indicator()->isHidden(); }

// Shared by every title: centred, cut at the end when too long.
Ref<NSParagraphStyle> titleParagraphStyle()
{
    // A function-local static is built on first use only; the default style is mutated through a
    // copy, so the shared default stays unchanged.
    static const Ref<NSParagraphStyle> style = [] {
        auto s = static_ref_cast<NSMutableParagraphStyle>(NSParagraphStyle::defaultParagraphStyle()->mutableCopy());
        s->setLineBreakMode(NSLineBreakByTruncatingTail);
        s->setAlignment(NSCenterTextAlignment);
        return Ref<NSParagraphStyle>(s);
    }();
    return style;
}

// Strokes a one-point line in whatever colour is currently set.
void strokeLine(NSPoint from, NSPoint to)
{
    auto path = NSBezierPath::bezierPath();
    path->setLineWidth(1);
    path->moveToPoint(from);
    path->lineToPoint(to);
    path->stroke();
}

// The image upright in the rectangle, whether the view is flipped or not.
void drawUpright(const Ref<NSImage>& image, const NSRect& rect)
{
    // A null image draws nothing; NSZeroRect as the source means the whole image.
    if (image) image->drawInRect(rect, NSZeroRect, NSCompositeSourceOver, 1.0, true, nullptr);
}

}  // namespace

Id TBCMetalTabStyle::init()
{
    // Each image comes from the control's bundle; a missing resource leaves the member null, and a
    // null m_metalCloseButton makes the close-button rect zero.
    m_metalCloseButton = loadImage("TabClose_Front");
    m_metalCloseButtonDown = loadImage("TabClose_Front_Pressed");
    m_metalCloseButtonOver = loadImage("TabClose_Front_Rollover");
    m_metalCloseDirtyButton = loadImage("TabClose_Dirty");
    m_metalCloseDirtyButtonDown = loadImage("TabClose_Dirty_Pressed");
    m_metalCloseDirtyButtonOver = loadImage("TabClose_Dirty_Rollover");
    m_addTabButtonImage = loadImage("TabNewMetal");
    m_addTabButtonPressedImage = loadImage("TabNewMetalPressed");
    m_addTabButtonRolloverImage = loadImage("TabNewMetalRollover");
    // The counter text is bold 11-point Helvetica in white at 85% opacity, drawn over the coloured
    // badge.
    auto font = NSFontManager::sharedFontManager()->convertFontToHaveTrait(NSFont::fontWithName("Helvetica"_ns, 11),
                                                                           NSBoldFontMask);
    m_objectCountStringAttributes = NSDictionary::dictionaryWithObjectsAndKeys(
        {font, NSFontAttributeName, NSColor::whiteColor()->colorWithAlphaComponent(0.85),
         NSForegroundColorAttributeName});
    // The title's looks depend only on whether the tab is lit; built once,
    // as a bar lays out and draws every title on each update.
    for (const bool lit : {false, true}) {
        // Index false is for unlit tabs and true for lit ones; lit titles get a stronger white
        // shadow (0.8 against 0.5 alpha).
        auto shadow = NSShadow::shadow();
        shadow->setShadowColor(NSColor::colorWithCalibratedWhite(1.0, lit ? 0.8 : 0.5));
        shadow->setShadowOffset(NSMakeSize(0, -1));
        shadow->setShadowBlurRadius(1.0);
        m_titleAttributes[lit] = NSDictionary::dictionaryWithObjectsAndKeys(
            {NSFont::boldSystemFontOfSize(11), NSFontAttributeName, NSColor::textColor()->colorWithAlphaComponent(0.75),
             NSForegroundColorAttributeName, shadow, NSShadowAttributeName, titleParagraphStyle(),
             NSParagraphStyleAttributeName});
    }
    return this;
}

// Returns null when there is no bundle or the named resource is not found.
Ref<NSImage> TBCMetalTabStyle::loadImage(const char* name)
{
    auto bundle = TBCTabBarControl::bundle();
    auto path = bundle ? bundle->pathForImageResource(NSString::stringWithUTF8String(name)) : nullptr;
    return path ? NSImage::initByReferencingFile(path) : nullptr;
}

// --- Geometry ---

NSRect TBCMetalTabStyle::dragRectForTabCellOrientation(TBCTabBarCell* cell, int32_t orientation) const
{
    // Widened by one point; e.g. a selected horizontal tab at (0,0,100,22) gives a drag rect of
    // (0,0,101,20).
    NSRect r = cell->frame();
    r.size.width += 1;
    if (isSelected(cell)) {
        if (orientation == TBCVerticalOrientation) {
            r.origin.x += 2;
            r.origin.y -= 1;
            r.size.width -= 3;
            r.size.height += 1;
        } else {
            r.size.height -= 2;
        }
    } else if (orientation == TBCVerticalOrientation) {
        r.origin.x -= 1;
    }
    return r;
}

NSRect TBCMetalTabStyle::closeButtonRectForTabCellWithFrame(TBCTabBarCell* cell, const NSRect& frame) const
{
    // Zero when the button is hidden or its image did not load; otherwise it sits kInset from the
    // left, at the image's own size.
    if (!showsCloseButton(cell) || !m_metalCloseButton) return NSZeroRect;
    const NSSize size = m_metalCloseButton->size();
    return NSMakeRect(frame.origin.x + kInset, frame.origin.y + (isSelected(cell) ? 4 : 5), size.width, size.height);
}

NSRect TBCMetalTabStyle::iconRectForTabCell(TBCTabBarCell* cell) const
{
    if (!cell->hasIcon()) return NSZeroRect;
    const NSRect f = cell->frame();
    CGFloat x = f.origin.x + kInset;
    // The icon follows the close button and a gap; with a 12-point image, for example, x = origin
    // + 6 + 12 + 4 = origin + 22.
    if (showsCloseButton(cell) && m_metalCloseButton) x += m_metalCloseButton->size().width + kGap;
    return NSMakeRect(x, f.origin.y + (isSelected(cell) ? 2 : 3), kIconSize, kIconSize);
}

NSRect TBCMetalTabStyle::indicatorRectForTabCell(TBCTabBarCell* cell) const
{
    if (!showsIndicator(cell)) return NSZeroRect;
    const NSRect f = cell->frame();
    // Right-aligned: the indicator's right edge sits kInset in from the frame's right edge.
    return NSMakeRect(NSMaxX(f) - kInset - kIconSize, f.origin.y + (isSelected(cell) ? 2 : 3), kIconSize, kIconSize);
}

NSRect TBCMetalTabStyle::objectCounterRectForTabCell(TBCTabBarCell* cell) const
{
    if (cell->count() <= 0) return NSZeroRect;
    const NSRect f = cell->frame();
    // The width comes from the rendered count text, so each call builds the attributed count
    // string again.
    const CGFloat textWidth = NSAttributedStringExt::size(attributedObjectCountValueForTabCell(cell)).width;
    const CGFloat width = std::max(kCounterMinimumWidth, textWidth + kCounterPadding);
    CGFloat x = NSMaxX(f) - kInset - width;
    // When an indicator shows, the badge moves left past it and a gap.
    if (showsIndicator(cell)) x -= kIconSize + kGap;
    return NSMakeRect(x, f.origin.y + 4, width, kCounterHeight);
}

CGFloat TBCMetalTabStyle::widthAroundTitle(TBCTabBarCell* cell) const
{
    // Adds up every shown part plus a gap each, between the two insets; e.g. an icon only gives 6
    // + 16 + 4 + 6 = 32, so the minimum width is 62.
    CGFloat width = kInset;
    if (showsCloseButton(cell) && m_metalCloseButton) width += m_metalCloseButton->size().width + kGap;
    if (cell->hasIcon()) width += kIconSize + kGap;
    if (cell->count() > 0) width += objectCounterRectForTabCell(cell).size.width + kGap;
    if (showsIndicator(cell)) width += kIconSize + kGap;
    return width + kInset;
}

CGFloat TBCMetalTabStyle::minimumWidthOfTabCell(TBCTabBarCell* cell) const
{
    // Rounded up to whole points.
    return std::ceil(widthAroundTitle(cell) + kMinimumTitleWidth);
}

CGFloat TBCMetalTabStyle::desiredWidthOfTabCell(TBCTabBarCell* cell) const
{
    auto title = cell->attributedStringValue();
    // A null title counts as zero width.
    return std::ceil(widthAroundTitle(cell) + (title ? NSAttributedStringExt::size(title).width : 0));
}

// --- Text ---

Ref<NSAttributedString> TBCMetalTabStyle::attributedObjectCountValueForTabCell(TBCTabBarCell* cell) const
{
    // Signed: a negative count from a binding reads as itself.
    return NSAttributedString::initWithString(NSString::stringWithFormat("%ld", long(cell->count())),
                                              m_objectCountStringAttributes);
}

Ref<NSAttributedString> TBCMetalTabStyle::attributedStringValueForTabCell(TBCTabBarCell* cell) const
{
    // The lit flag picks between the two attribute sets built in init.
    const bool lit = isSelected(cell) || cell->isHighlighted();
    auto text = cell->stringValue();
    // A null string value becomes an empty title rather than a null string.
    return NSAttributedString::initWithString(text ? text : ""_ns, m_titleAttributes[lit]);
}

// --- Drawing ---

void TBCMetalTabStyle::drawTabCell(TBCTabBarCell* cell)
{
    const NSRect f = cell->frame();
    auto bar = cell->tabBar();
    auto context = NSGraphicsContext::currentContext();
    // With no current context nothing is drawn, including the interior.
    if (!context) return;
    NSGraphicsContext::saveGraphicsState();
    // Antialiasing is off so the one-point lines at half-point offsets land on whole pixels.
    context->setShouldAntialias(false);
    NSColor::darkGrayColor()->set();
    auto path = NSBezierPath::bezierPath();
    path->setLineWidth(1);

    // Selected vertical tab: the window background fills the tab, and an outline with cut corners
    // runs around three sides, leaving the x + w edge open.
    if (isSelected(cell) && m_orientation == TBCVerticalOrientation) {
        NSDrawWindowBackground(NSMakeRect(f.origin.x + 3, f.origin.y, f.size.width - 2, f.size.height - 1));
        const CGFloat x = f.origin.x + 2, w = f.size.width - 2, y = f.origin.y;
        path->moveToPoint(NSMakePoint(x + w, y));
        path->lineToPoint(NSMakePoint(x + 2, y));
        path->lineToPoint(NSMakePoint(x + 0.5, y + 2));
        path->lineToPoint(NSMakePoint(x + 0.5, y + f.size.height - 3));
        path->lineToPoint(NSMakePoint(x + 3, y + f.size.height));
        path->lineToPoint(NSMakePoint(x + w, y + f.size.height));
    } else if (isSelected(cell)) {
        // Selected horizontal tab: the outline has cut corners at the far y edge and is left open
        // along the origin edge.
        NSDrawWindowBackground(NSMakeRect(f.origin.x + 1, f.origin.y, f.size.width - 1, f.size.height - 3));
        const CGFloat x = f.origin.x + 0.5, w = f.size.width, h = f.size.height - 2.5, y = f.origin.y;
        path->moveToPoint(NSMakePoint(x, y));
        path->lineToPoint(NSMakePoint(x, y + h - 1.5));
        path->lineToPoint(NSMakePoint(x + 1.5, y + h));
        path->lineToPoint(NSMakePoint(x + w - 2.5, y + h));
        path->lineToPoint(NSMakePoint(x + w, y + h - 1.5));
        path->lineToPoint(NSMakePoint(x + w, y));
        // A missing bar, or one under 2 points tall, also gets a closing line along the origin
        // edge.
        if (!bar || bar->frame().size.height < 2) {
            path->moveToPoint(NSMakePoint(x, y + 0.5));
            path->lineToPoint(NSMakePoint(x + w, y + 0.5));
        }
    } else {
        NSRect r = NSMakeRect(f.origin.x + 1.5, f.origin.y + 0.5, f.size.width - 1, f.size.height);
        // Highlighting darkens the tab with 10% black, then the line colour is set back to dark
        // grey.
        if (cell->isHighlighted()) {
            NSColor::colorWithCalibratedWhite(0.0, 0.1)->set();
            NSRectFillUsingOperation(r, NSCompositeSourceAtop);
            NSColor::darkGrayColor()->set();
        }
        if (m_orientation == TBCVerticalOrientation) {
            // A line next to a selected neighbour is skipped, so that tab's own outline is not
            // doubled.
            if (!(cell->tabState() & TBCTabLeftIsSelected)) {
                path->moveToPoint(NSMakePoint(NSMinX(r), NSMinY(r)));
                path->lineToPoint(NSMakePoint(NSMaxX(r), NSMinY(r)));
            }
            if (!(cell->tabState() & TBCTabRightIsSelected)) {
                path->moveToPoint(NSMakePoint(NSMinX(r), NSMaxY(r)));
                path->lineToPoint(NSMakePoint(NSMaxX(r), NSMaxY(r)));
            }
        } else {
            // Horizontal separators run one point further left, and the right edge is skipped when
            // the right neighbour is selected.
            r.origin.x -= 1;
            r.size.width += 1;
            path->moveToPoint(NSMakePoint(NSMinX(r), NSMinY(r)));
            path->lineToPoint(NSMakePoint(NSMaxX(r), NSMinY(r)));
            if (!(cell->tabState() & TBCTabRightIsSelected)) path->lineToPoint(NSMakePoint(NSMaxX(r), NSMaxY(r)));
        }
    }
    path->stroke();
    // State is restored before the interior is drawn, so text and images are antialiased again.
    NSGraphicsContext::restoreGraphicsState();
    drawInteriorWithTabCellInView(cell, cell->controlView().get());
}

void TBCMetalTabStyle::drawInteriorWithTabCellInView(TBCTabBarCell* cell, NSView*)
{
    const NSRect f = cell->frame();
    const bool selected = isSelected(cell);
    // The cursor marks the left edge of the next part and moves right as each part is placed.
    CGFloat cursor = f.origin.x + kInset;

    if (showsCloseButton(cell)) {
        const NSRect rect = cell->closeButtonRectForFrame(f);
        Ref<NSImage> image;
        // Pressed wins over rollover, which wins over the plain image; each uses its dirty variant
        // when the cell is edited.
        if (cell->closeButtonPressed()) image = cell->isEdited() ? m_metalCloseDirtyButtonDown : m_metalCloseButtonDown;
        else if (cell->closeButtonOver())
            image = cell->isEdited() ? m_metalCloseDirtyButtonOver : m_metalCloseButtonOver;
        else image = cell->isEdited() ? m_metalCloseDirtyButton : m_metalCloseButton;
        drawUpright(image, rect);
        // The cursor moves only when an image exists, using that image's width.
        if (image) cursor += image->size().width + kGap;
    }

    if (cell->hasIcon()) {
        const NSRect rect = iconRectForTabCell(cell);
        // The icon is the "icon" value of the tab view item's identifier; if any link is missing
        // nothing is drawn, but the space is still reserved.
        auto item = dynamic_ref_cast<NSTabViewItem>(cell->representedObject());
        auto identifier = item ? item->identifier() : nullptr;
        auto icon = identifier ? dynamic_ref_cast<NSImage>(identifier->valueForKey("icon"_ns)) : nullptr;
        if (icon) {
            // A small icon sits in the middle of the 16-point square.
            const NSSize size = icon->size();
            // A smaller icon is centred; e.g. a 12 × 12 icon moves 2 points right and 2 points
            // down.
            NSRect drawn = NSMakeRect(rect.origin.x, rect.origin.y, size.width, size.height);
            if (size.width < kIconSize) drawn.origin.x += (kIconSize - size.width) / 2;
            if (size.height < kIconSize) drawn.origin.y += (kIconSize - size.height) / 2;
            drawUpright(icon, drawn);
        }
        cursor += rect.size.width + kGap;
    }

    // The title gets the rest of the frame's width less one gap on the right.
    NSRect titleRect =
        NSMakeRect(cursor, f.origin.y + (selected ? 3 : 4), f.size.width - (cursor - f.origin.x) - kGap, f.size.height);
    if (showsIndicator(cell)) titleRect.size.width -= kIconSize + kGap;

    if (cell->count() > 0) {
        // With no count colour set, the badge is 30% white at 60% opacity.
        auto colour = cell->countColor() ? cell->countColor() : NSColor::colorWithCalibratedWhite(0.3, 0.6);
        NSRect c = objectCounterRectForTabCell(cell);
        // The badge moves one point toward the origin on a selected tab, like the other parts.
        if (selected) c.origin.y -= 1;
        auto badge = NSBezierPath::bezierPath();
        // A capsule: straight edge, a right half-circle from 270 to 90 degrees, the opposite edge,
        // then a left half-circle back.
        badge->moveToPoint(NSMakePoint(c.origin.x + kCounterRadius, c.origin.y));
        badge->lineToPoint(NSMakePoint(NSMaxX(c) - kCounterRadius, c.origin.y));
        badge->appendBezierPathWithArcWithCenter(NSMakePoint(NSMaxX(c) - kCounterRadius, c.origin.y + kCounterRadius),
                                                 kCounterRadius, 270, 90, false);
        badge->lineToPoint(NSMakePoint(c.origin.x + kCounterRadius, NSMaxY(c)));
        badge->appendBezierPathWithArcWithCenter(NSMakePoint(c.origin.x + kCounterRadius, c.origin.y + kCounterRadius),
                                                 kCounterRadius, 90, 270, false);
        colour->set();
        badge->fill();
        auto text = attributedObjectCountValueForTabCell(cell);
        const NSSize size = NSAttributedStringExt::size(text);
        // The count is centred in the badge, then nudged by a quarter and a half point.
        const NSRect textRect =
            NSMakeRect(c.origin.x + (c.size.width - size.width) / 2 + 0.25,
                       c.origin.y + (c.size.height - size.height) / 2 + 0.5, size.width, size.height);
        NSAttributedStringExt::drawInRect(text, textRect);
        // The title loses the badge's width and a gap so the two do not overlap.
        titleRect.size.width -= c.size.width + kGap;
    }

    // The cell's own attributed string is drawn, which may differ from
    // attributedStringValueForTabCell.
    NSAttributedStringExt::drawInRect(cell->attributedStringValue(), titleRect);
}

void TBCMetalTabStyle::drawBackgroundInRect(const NSRect&)
{
    // The bar comes from m_tabBar, set by drawTabBarInRect; the rect argument is ignored and the
    // whole bounds are filled.
    auto bar = dynamic_ref_cast<TBCTabBarControl>(m_tabBar.get());
    const NSRect r = bar ? bar->bounds() : NSZeroRect;
    // A vertical bar under 2 points wide draws no background at all.
    if (m_orientation == TBCVerticalOrientation && (!bar || bar->frame().size.width < 2)) return;
    auto context = NSGraphicsContext::currentContext();
    if (!context) return;
    NSGraphicsContext::saveGraphicsState();
    context->setShouldAntialias(false);
    // Darkens whatever is already drawn with 20% black, drawn only where there is existing content
    // (source atop).
    NSColor::colorWithCalibratedWhite(0.0, 0.2)->set();
    NSRectFillUsingOperation(r, NSCompositeSourceAtop);
    NSColor::darkGrayColor()->set();
    if (m_orientation == TBCVerticalOrientation) {
        // Vertical bars get lines down both sides; horizontal bars get lines half a point inside
        // the top and bottom edges.
        strokeLine(NSMakePoint(r.origin.x, r.origin.y + 0.5), NSMakePoint(r.origin.x, NSMaxY(r) + 0.5));
        strokeLine(NSMakePoint(NSMaxX(r), r.origin.y + 0.5), NSMakePoint(NSMaxX(r), NSMaxY(r) + 0.5));
    } else {
        strokeLine(NSMakePoint(r.origin.x, r.origin.y + 0.5), NSMakePoint(NSMaxX(r), r.origin.y + 0.5));
        strokeLine(NSMakePoint(r.origin.x, NSMaxY(r) - 0.5), NSMakePoint(NSMaxX(r), NSMaxY(r) - 0.5));
    }
    NSGraphicsContext::restoreGraphicsState();
}

void TBCMetalTabStyle::drawTabBarInRect(TBCTabBarControl* bar, const NSRect& rect)
{
    if (!bar) return;
    // The bar's orientation is cached here for drawTabCell and drawBackgroundInRect, so it must be
    // set before either runs.
    if (m_orientation != bar->orientation()) m_orientation = bar->orientation();
    m_tabBar = Id(bar);
    drawBackgroundInRect(rect);
    drawCellsOfTabBar(bar, rect);
}
