/*
 * Defines tabStyleOf and the cell-drawing pass that styles share after drawing a bar's background.
 */
#include "TBCTabBarControl/TBCTabStyle.h"

#include "AppKit/NSParagraphStyle.h"
#include "AppKit/NSStringDrawing.h"
#include "TBCTabBarControl/TBCTabBarControl.h"

// A null Id, or an object that is not a TBCTabStyle, gives null.
TBCTabStyle* tabStyleOf(const Id& style) { return dynamic_cast<TBCTabStyle*>(style.get()); }

void TBCTabStyle::drawCellsOfTabBar(TBCTabBarControl* bar, const NSRect& rect)
{
    if (!bar) return;
    // A bar without a tab view shows the control's name, centred in 11-point system type, four
    // points down.
    if (!bar->tabView()) {
        auto paragraph = NSMutableParagraphStyle::paragraphStyle();
        paragraph->setAlignment(NSCenterTextAlignment);
        auto attributes = NSDictionary::dictionaryWithObjectsAndKeys(
            {NSFont::systemFontOfSize(11), NSFontAttributeName, paragraph, NSParagraphStyleAttributeName});
        NSRect textRect = rect;
        textRect.origin.y += 4;
        textRect.size.height -= 4;
        NSStringExt::drawInRect("TBCTabBarControl"_ns, textRect, attributes);
        return;
    }
    auto cells = bar->cells();
    const bool animating = bar->isAnimating();
    for (const auto& entry : cells->objects()) {
        auto* cell = static_cast<TBCTabBarCell*>(entry.get());
        // The layout puts the cells of the overflow menu after the shown ones.
        if (!animating && cell->isInOverflowMenu()) break;
        // While the bar animates every cell draws; otherwise only the cells meeting the dirty rect
        // draw.
        if (animating || NSIntersectsRect(cell->frame(), rect)) cell->drawWithFrame(cell->frame(), bar);
    }
}
