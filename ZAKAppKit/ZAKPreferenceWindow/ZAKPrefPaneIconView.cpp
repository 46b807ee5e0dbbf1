/*
 * Lays out and draws preference icons in a grid and turns clicks and drags on them into actions.
 * Edits to the icons, column count or category settings only mark the data as changed. Frame,
 * bounds, hit testing and drawing call rebuildIfNeeded, which regroups the icons into blocks (one
 * block, or one per category), sorts them, and recomputes spacing, row height and the view's
 * frame. mouseDown records the pressed icon with its block and index. mouseUp fires that icon's
 * target when released over the same icon, and mouseDragged starts a drag carrying its identifier
 * for a toolbar.
 */
#include "ZAKAppKit/ZAKPreferenceWindow/ZAKPrefPaneIconView.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSPasteboard.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSToolbar.h"
#include "AppKitExtensions/NSImage+ZAKNSImage_Extension.h"
#include "Foundation/NSClass.h"
#include "ZAKAppKit/ZAKPreferenceWindow/ZAKPreferenceWindowController.h"

NS_CLASS_DEFINE(ZAKPrefPaneIconView)

namespace {

// Orders icons within a block by title, ignoring case.
NSComparisonResult byTitle(const Id& a, const Id& b)
{
    return static_ref_cast<ZAKPrefPaneIcon>(a)->caseInsensitiveCompare(static_ref_cast<ZAKPrefPaneIcon>(b));
}

// Two nil categories match each other; a nil and a non-nil never do.
bool sameCategory(const Ref<NSString>& a, const Ref<NSString>& b)
{
    if (!a || !b) return !a && !b;
    return a->isEqualToString(b);
}

}  // namespace

ZAKPrefPaneIconView::ZAKPrefPaneIconView() = default;
ZAKPrefPaneIconView::~ZAKPrefPaneIconView() = default;

// The block list is created before setIcons marks the data changed; columns below 1 become 1.
Ref<ZAKPrefPaneIconView> ZAKPrefPaneIconView::initWithControllerIconsColumns(
    const Ref<ZAKPreferenceWindowController>& controller, const Ref<NSArray>& icons, NSInteger columns)
{
    NSView::initWithFrame(NSZeroRect);
    m_iconListList = NSMutableArray::array();
    m_prefsController = controller;
    setIcons(icons ? icons : NSArray::array());
    m_columns = std::max<NSInteger>(columns, 1);
    m_iconLabelAttributes = NSDictionary::dictionaryWithObjectForKey(
        NSFont::systemFontOfSize(NSFont::systemFontSizeForControlSize(NSSmallControlSize)), NSFontAttributeName);
    m_captionAttributes = NSDictionary::dictionaryWithObjectForKey(
        NSFont::boldSystemFontOfSize(NSFont::systemFontSize()), NSFontAttributeName);
    return this;
}

// The frame is ignored; the view starts with no controller, no icons and seven columns, and sizes
// itself on rebuild.
Ref<NSView> ZAKPrefPaneIconView::initWithFrame(const NSRect&)
{
    return initWithControllerIconsColumns(nullptr, NSArray::array(), 7);
}

Ref<ZAKPreferenceWindowController> ZAKPrefPaneIconView::prefsController() const { return m_prefsController.get(); }

void ZAKPrefPaneIconView::setPrefsController(const Ref<ZAKPreferenceWindowController>& controller)
{
    m_prefsController = controller;
}

void ZAKPrefPaneIconView::setIcons(const Ref<NSArray>& icons)
{
    // Copied into a mutable array so addIcon and removeAllIcons never touch the caller's array.
    m_icons = NSMutableArray::arrayWithArray(icons ? icons : NSArray::array());
    markChanged();
}

void ZAKPrefPaneIconView::addIcon(const Ref<ZAKPrefPaneIcon>& icon)
{
    if (!icon) return;
    m_icons->addObject(icon);
    markChanged();
}

void ZAKPrefPaneIconView::removeAllIcons()
{
    m_icons->removeAllObjects();
    markChanged();
}

void ZAKPrefPaneIconView::setColumns(NSInteger columns)
{
    columns = std::max<NSInteger>(columns, 1);  // the layout divides by it
    if (columns == m_columns) return;
    m_columns = columns;
    markChanged();
}

void ZAKPrefPaneIconView::setSortByCategory(bool flag)
{
    if (flag == m_sortByCategory) return;
    m_sortByCategory = flag;
    markChanged();
}

void ZAKPrefPaneIconView::setCategorySortOrder(const Ref<NSArray>& order)
{
    // Null clears the order, and blocks then sort by display name.
    m_categorySortOrder = order ? NSArray::arrayWithArray(order) : nullptr;
    markChanged();
}

Ref<NSArray> ZAKPrefPaneIconView::block(NSInteger index) const
{
    // Null if the entry is not an array; the index must be in range.
    return dynamic_ref_cast<NSArray>(m_iconListList->objectAtIndex(NSUInteger(index)));
}

void ZAKPrefPaneIconView::rebuild()
{
    // The flag is cleared before the work.
    m_dataChanged = false;
    m_iconListList->removeAllObjects();
    if (!m_sortByCategory) {
        m_iconListList->addObject(NSMutableArray::arrayWithArray(m_icons->sortedArrayUsingComparator(byTitle)));
    } else {
        // Groups form in the order their categories first appear, each matched by its first icon.
        // Icons with categories [X, none, X, Y] give groups X (two icons), none and Y, each sorted
        // by title before sortCategories reorders them.
        std::vector<Ref<NSMutableArray>> groups;
        for (NSUInteger i = 0; i < m_icons->count(); ++i) {
            auto icon = static_ref_cast<ZAKPrefPaneIcon>(m_icons->objectAtIndex(i));
            auto it = std::find_if(groups.begin(), groups.end(), [&](const Ref<NSMutableArray>& g) {
                return sameCategory(static_ref_cast<ZAKPrefPaneIcon>(g->objectAtIndex(0))->category(),
                                    icon->category());
            });
            if (it == groups.end()) groups.push_back(NSMutableArray::arrayWithObjects({icon}));
            else (*it)->addObject(icon);
        }
        for (auto& group : groups)
            m_iconListList->addObject(NSMutableArray::arrayWithArray(group->sortedArrayUsingComparator(byTitle)));
        sortCategories();
    }
    calculateGeometry();
}

Ref<NSString> ZAKPrefPaneIconView::displayNameOfBlock(NSInteger index) const
{
    // The controller is asked with the first icon's item identifier; without a controller or an
    // answer, the first icon's category or an empty string is used.
    auto list = block(index);
    if (!list || list->count() == 0) return ""_ns;
    auto first = static_ref_cast<ZAKPrefPaneIcon>(list->objectAtIndex(0));
    if (auto controller = m_prefsController.get())
        if (auto name = controller->categoryDisplayNameForIdentifier(first->itemIdentifier())) return name;
    return first->category() ? first->category() : ""_ns;
}

void ZAKPrefPaneIconView::sortCategories()
{
    // With an order, each listed name claims the first untaken block whose first icon has that
    // category, and unclaimed blocks follow in their current order: order [Y, X] on blocks X,
    // none, Y gives Y, X, none. Without one, blocks sort by display name ignoring case, and the
    // stable sort keeps ties in grouping order.
    std::vector<Id> blocks = m_iconListList->snapshot();
    std::vector<Id> ordered;
    if (m_categorySortOrder) {
        std::vector<bool> taken(blocks.size(), false);
        for (NSUInteger n = 0; n < m_categorySortOrder->count(); ++n) {
            auto name = dynamic_ref_cast<NSString>(m_categorySortOrder->objectAtIndex(n));
            for (size_t k = 0; k < blocks.size(); ++k) {
                auto list = static_ref_cast<NSArray>(blocks[k]);
                if (taken[k] || list->count() == 0) continue;
                if (!sameCategory(static_ref_cast<ZAKPrefPaneIcon>(list->objectAtIndex(0))->category(), name)) continue;
                taken[k] = true;
                ordered.push_back(blocks[k]);
                break;
            }
        }
        for (size_t k = 0; k < blocks.size(); ++k)
            if (!taken[k]) ordered.push_back(blocks[k]);
    } else {
        std::vector<std::pair<Ref<NSString>, Id>> named;
        for (size_t k = 0; k < blocks.size(); ++k) named.emplace_back(displayNameOfBlock(NSInteger(k)), blocks[k]);
        std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
            return a.first->caseInsensitiveCompare(b.first) == NSOrderedAscending;
        });
        for (auto& [name, list] : named) ordered.push_back(list);
    }
    m_iconListList->removeAllObjects();
    for (auto& list : ordered) m_iconListList->addObject(list);
}

NSSize ZAKPrefPaneIconView::titleSize(const Ref<ZAKPrefPaneIcon>& icon) const
{
    // A nil title is measured as an empty string.
    return NSStringExt::sizeWithAttributes(icon->title() ? icon->title() : ""_ns, m_iconLabelAttributes);
}

// Walks every icon to find the column spacing, left padding and row height, counting rows per
// block as it goes. i is the column being filled, from 1, and passing m_columns starts a new row:
// with three columns and five icons, i runs 1, 2, 3, 1, 2 and the block takes two rows.
void ZAKPrefPaneIconView::calculateGeometry()
{
    m_horizontalPadding = 12;
    m_iconSpacing = 32;
    NSInteger rows = 0;
    float previous = 0;
    const NSUInteger blocks = m_iconListList->count();
    for (NSUInteger b = 0; b < blocks; ++b) {
        auto list = block(NSInteger(b));
        NSInteger i = 0;
        for (NSUInteger n = 0; n < list->count(); ++n) {
            if (i >= m_columns) {
                i = 1;
                ++rows;
            } else {
                ++i;
            }
            const NSSize size = titleSize(static_ref_cast<ZAKPrefPaneIcon>(list->objectAtIndex(n)));
            // Labels narrower than 32 count as 32; the spacing becomes at least half the summed
            // widths of row neighbours, so widths 40 and 60 give 50, later 54 with the added
            // margin.
            const float w = std::ceil(std::max<float>(float(size.width), 32));
            m_iconHeight = std::max(m_iconHeight, float(size.height) + 32 + 14);
            if (i >= 2) m_iconSpacing = std::max(m_iconSpacing, (previous + w) / 2);
            previous = w;
            // A first-column label wider than the spacing raises the padding by half the overhang
            // plus 12: width 80 with spacing 50 gives 27.
            if (i == 1)
                m_horizontalPadding = std::max(m_horizontalPadding, (float(size.width) - m_iconSpacing) / 2 + 12);
        }
        ++rows;
    }
    m_iconSpacing += 4;
    // Captions are 1.2 times the bold system font size, rounded up, and take space only when
    // sorting by category.
    m_captionHeight = m_sortByCategory
                          ? std::ceil(1.2f * float(NSFont::boldSystemFontOfSize(NSFont::systemFontSize())->pointSize()))
                          : 0;
    // The width holds every column plus the padding; the height adds 11 plus the caption and 6 for
    // each block.
    NSView::setFrame(NSMakeRect(0, 0, std::ceil(float(m_columns) * m_iconSpacing + m_horizontalPadding),
                                float(rows) * m_iconHeight + 11 + (m_captionHeight + 6) * float(blocks)));
}

void ZAKPrefPaneIconView::rebuildIfNeeded() const
{
    // const_cast lets const getters such as frame run the deferred layout.
    if (m_dataChanged) const_cast<ZAKPrefPaneIconView*>(this)->rebuild();
}

NSRect ZAKPrefPaneIconView::frame() const
{
    // Laying out here means callers read a size that fits the current icons.
    rebuildIfNeeded();
    return NSView::frame();
}

NSRect ZAKPrefPaneIconView::bounds() const
{
    rebuildIfNeeded();
    return NSView::bounds();
}

NSInteger ZAKPrefPaneIconView::rowsOfBlock(NSInteger index) const
{
    auto list = block(index);
    const NSInteger n = list ? NSInteger(list->count()) : 0;
    // An empty block still takes one row; eight icons in seven columns take (8 - 1) / 7 + 1 = 2.
    return n == 0 ? 1 : (n - 1) / m_columns + 1;
}

NSRect ZAKPrefPaneIconView::frameForCategoryWithIndex(NSInteger j) const
{
    const NSInteger blocks = NSInteger(m_iconListList->count());
    CGFloat y = 0;
    // y sums the rows of earlier blocks, plus caption height and 9 for each earlier block, plus 2
    // after the first: with one earlier block of two 60-point rows and a 17-point caption, block 1
    // starts at 120 + 26 + 2 = 148.
    for (NSInteger k = 0; k < j; ++k) y += CGFloat(rowsOfBlock(k)) * m_iconHeight;
    y += CGFloat(j) * (m_captionHeight + 9) + (j > 0 ? 2 : 0);
    CGFloat height = CGFloat(rowsOfBlock(j)) * m_iconHeight + m_captionHeight + 9;
    // The first block is 2 taller and the last 6 taller; a single block gets both.
    if (j == 0) height += 2;
    if (j == blocks - 1) height += 6;
    return NSMakeRect(0, y, frame().size.width, height);
}

NSPoint ZAKPrefPaneIconView::positionForIconInCategoryWithIndexAtIndex(NSInteger j, NSInteger i) const
{
    const NSRect cat = frameForCategoryWithIndex(j);
    // Index 8 with seven columns lands in column 1 of row 1.
    const NSInteger col = i % m_columns, row = i / m_columns;
    // x is the middle of the icon's column, y the top of its image.
    return NSMakePoint(cat.origin.x + (m_horizontalPadding + m_iconSpacing) / 2 + CGFloat(col) * m_iconSpacing,
                       cat.origin.y + m_captionHeight + 16 + CGFloat(row) * m_iconHeight);
}

NSRect ZAKPrefPaneIconView::imageFrameForIconInCategoryWithIndexAtIndex(NSInteger j, NSInteger i) const
{
    const NSRect cat = frameForCategoryWithIndex(j);
    const NSInteger col = i % m_columns, row = i / m_columns;
    // The same spot as the position, shifted left by 16 to give a 32-point square.
    return NSMakeRect(cat.origin.x + (m_horizontalPadding + m_iconSpacing - 32) / 2 + CGFloat(col) * m_iconSpacing,
                      cat.origin.y + m_captionHeight + 16 + CGFloat(row) * m_iconHeight, 32, 32);
}

NSRect ZAKPrefPaneIconView::labelFrameForIconInCategoryWithIndexAtIndex(NSInteger j, NSInteger i) const
{
    const NSSize size = titleSize(static_ref_cast<ZAKPrefPaneIcon>(block(j)->objectAtIndex(NSUInteger(i))));
    const NSPoint top = positionForIconInCategoryWithIndexAtIndex(j, i);
    // The label is centred on the column, 33 below the image top.
    return NSMakeRect(top.x - size.width / 2, top.y + 33, size.width, size.height);
}

Ref<ZAKPrefPaneIcon> ZAKPrefPaneIconView::iconAt(NSPoint point, NSInteger* blockOut, NSInteger* indexOut) const
{
    rebuildIfNeeded();
    for (NSUInteger j = 0; j < m_iconListList->count(); ++j) {
        if (!NSPointInRect(point, frameForCategoryWithIndex(NSInteger(j)))) continue;
        auto list = block(NSInteger(j));
        // Either the image square or the label counts as a hit.
        for (NSUInteger i = 0; i < list->count(); ++i)
            if (NSPointInRect(point, imageFrameForIconInCategoryWithIndexAtIndex(NSInteger(j), NSInteger(i))) ||
                NSPointInRect(point, labelFrameForIconInCategoryWithIndexAtIndex(NSInteger(j), NSInteger(i)))) {
                if (blockOut) *blockOut = NSInteger(j);
                if (indexOut) *indexOut = NSInteger(i);
                return static_ref_cast<ZAKPrefPaneIcon>(list->objectAtIndex(i));
            }
        return nullptr;  // the first block holding the point decides
    }
    return nullptr;
}

void ZAKPrefPaneIconView::drawRect(const NSRect&)
{
    rebuildIfNeeded();
    // Drawing keeps its own running y from 5, adding a row height at each wrap and the row height,
    // 9 and the caption after each block, rather than reading frameForCategoryWithIndex.
    CGFloat y = 5;
    const CGFloat start = (m_horizontalPadding + m_iconSpacing) / 2;
    for (NSUInteger j = 0; j < m_iconListList->count(); ++j) {
        drawBackgroundForCategoryWithIndex(NSInteger(j));
        auto list = block(NSInteger(j));
        CGFloat x = start;
        NSInteger column = 0;
        for (NSUInteger i = 0; i < list->count(); ++i) {
            if (column == m_columns) {
                column = 0;
                x = start;
                y += m_iconHeight;
            }
            auto icon = static_ref_cast<ZAKPrefPaneIcon>(list->objectAtIndex(i));
            // Highlighting compares by identity with the icon saved by mouseDown.
            drawIconAtPositionHighlighted(icon, NSMakePoint(x, y), icon == m_selectedIcon);
            ++column;
            x += m_iconSpacing;
        }
        y += m_iconHeight + 9 + m_captionHeight;
    }
}

void ZAKPrefPaneIconView::drawBackgroundForCategoryWithIndex(NSInteger j)
{
    const NSRect r = frameForCategoryWithIndex(j);
    // Odd blocks get a faint darker band.
    if (j % 2 == 1) {
        NSColor::colorWithCalibratedWhite(0.97, 0.99)->setFill();
        NSRectFillUsingOperation(r, NSCompositePlusDarker);
    }
    // Without categories there is no caption or separator.
    if (!m_sortByCategory) return;
    CGFloat captionY = r.origin.y + 5;
    // Blocks after the first get a 1-point line along their top edge and their caption 2 points
    // higher.
    if (j > 0) {
        NSColor::colorWithCalibratedWhite(0.84, 1.0)->setFill();
        NSRectFill(NSMakeRect(r.origin.x, r.origin.y, r.size.width, 1));
        captionY = r.origin.y + 3;
    }
    NSStringExt::drawAtPoint(displayNameOfBlock(j), NSMakePoint(12, captionY), m_captionAttributes);
}

void ZAKPrefPaneIconView::drawIconAtPositionHighlighted(const Ref<ZAKPrefPaneIcon>& icon, NSPoint p, bool highlighted)
{
    auto image = icon->image();
    // A pressed icon is drawn from a darkened copy; the stored image is unchanged.
    if (image && highlighted)
        image = NSImageAppKitExt::darkenedImageWithColor(image, NSColor::colorWithCalibratedWhite(0.7, 1));
    // The image is a 32-point square centred on p.x, below the caption; the label sits 44 below
    // p.y plus the caption.
    if (image)
        image->drawInRect(NSMakeRect(p.x - 16, p.y + 11 + m_captionHeight, 32, 32), NSZeroRect, NSCompositeSourceAtop,
                          1.0, true, nullptr);
    auto title = icon->title() ? icon->title() : ""_ns;
    const NSSize size = NSStringExt::sizeWithAttributes(title, m_iconLabelAttributes);
    NSStringExt::drawInRect(title,
                            NSMakeRect(p.x - size.width / 2, p.y + 44 + m_captionHeight, size.width, size.height),
                            m_iconLabelAttributes);
}

void ZAKPrefPaneIconView::mouseDown(const Ref<NSEvent>& event)
{
    m_mouseDownPoint = convertPoint(event->locationInWindow(), nullptr);
    // A click on no icon leaves the selection and saved indices as they were.
    if (auto icon = iconAt(m_mouseDownPoint, &m_selectedIconCategory, &m_selectedIconIndex)) {
        m_selectedIcon = icon;
        setNeedsDisplay(true);
    }
}

void ZAKPrefPaneIconView::mouseUp(const Ref<NSEvent>& event)
{
    const NSPoint p = convertPoint(event->locationInWindow(), nullptr);
    auto icon = iconAt(p, &m_selectedIconCategory, &m_selectedIconIndex);
    // The target fires only when released over the pressed icon, with the icon as argument; the
    // selection is cleared either way.
    if (icon && icon == m_selectedIcon)
        if (auto target = icon->target()) target->performSelector(icon->selector(), icon);
    setNeedsDisplay(true);
    m_selectedIcon = nullptr;
}

std::optional<NSDragOperation> ZAKPrefPaneIconView::draggingSourceOperationMaskForLocal(bool local)
{
    // Any operation inside the application, none outside it.
    return local ? NSDragOperationEvery : NSDragOperationNone;
}

Ref<NSImage> ZAKPrefPaneIconView::dragImageForIcon(const Ref<ZAKPrefPaneIcon>& icon, const NSRect& imageFrame,
                                                   const NSRect& labelFrame) const
{
    auto title = icon->title() ? icon->title() : ""_ns;
    auto attributes = m_iconLabelAttributes;
    // The label is rendered into its own image first so it can be drawn translucent.
    auto label = NSImage::imageWithSize(labelFrame.size, false, [title, attributes](NSRect) {
        NSStringExt::drawAtPoint(title, NSZeroPoint, attributes);
        return true;
    });
    auto picture = icon->image();
    const NSSize size = NSMakeSize(std::max(labelFrame.size.width, imageFrame.size.width),
                                   imageFrame.size.height + labelFrame.size.height + 1);
    // The title at the bottom, the icon upright above it, both see-through.
    return NSImage::imageWithSize(size, false, [label, picture, labelFrame, size](NSRect) {
        label->drawInRect(NSMakeRect(0, 0, labelFrame.size.width, labelFrame.size.height), NSZeroRect,
                          NSCompositeSourceOver, 0.7, true, nullptr);
        if (picture)
            picture->drawInRect(NSMakeRect((size.width - 32) / 2, labelFrame.size.height + 1, 32, 32), NSZeroRect,
                                NSCompositeSourceOver, 0.7, true, nullptr);
        return true;
    });
}

void ZAKPrefPaneIconView::mouseDragged(const Ref<NSEvent>& event)
{
    auto icon = m_selectedIcon;
    if (!icon) return;
    // Block and index come from the last hit saved by mouseDown or mouseUp, not from the drag
    // point.
    const NSInteger block = m_selectedIconCategory, index = m_selectedIconIndex;
    const NSRect imageFrame = imageFrameForIconInCategoryWithIndexAtIndex(block, index);
    const NSRect labelFrame = labelFrameForIconInCategoryWithIndexAtIndex(block, index);
    const NSRect category = frameForCategoryWithIndex(block);
    const CGFloat height = imageFrame.size.height + labelFrame.size.height + 1;
    // The image's lower-left corner, in this flipped view.
    const NSPoint at = NSMakePoint(category.origin.x + labelFrame.origin.x, CGFloat(index / m_columns) * m_iconHeight +
                                                                                category.origin.y + height + 14 +
                                                                                m_captionHeight + (block == 0 ? 2 : 0));
    const NSPoint now = convertPoint(event->locationInWindow(), nullptr);
    // The offset is how far the pointer has moved since mouse down.
    const NSSize offset = NSMakeSize(now.x - m_mouseDownPoint.x, now.y - m_mouseDownPoint.y);
    auto image = dragImageForIcon(icon, imageFrame, labelFrame);

    // The toolbar takes a dropped item by its identifier.
    auto board = NSPasteboard::pasteboardWithName(NSDragPboard);
    // Two types are declared, but only the identifier string is written.
    board->declareTypes(NSArray::arrayWithObjects({NSToolbarIndividualItemDragType, NSToolbarItemIdentifierPboardType}),
                        nullptr);
    board->setString(icon->itemIdentifier(), NSToolbarItemIdentifierPboardType);

    // Clearing the selection and displaying at once removes the pressed look before the drag image
    // takes over.
    setNeedsDisplay(true);
    m_selectedIcon = nullptr;
    display();
    dragImage(image, at, offset, event, board, Ref<NSObject>(this), true);
}
