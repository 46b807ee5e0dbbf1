#pragma once
// What every drawing style of the tab bar control answers: geometry, text
// looks and drawing of the bar and its cells. Every operation is required.
// A style is an NSObject that also adopts this class; the control keeps it
// as an object and reaches the operations through tabStyleOf().
#include "AppKit/NSImage.h"
#include "AppKit/NSView.h"
#include "Foundation/NSAttributedString.h"

class TBCTabBarCell;
class TBCTabBarControl;

class TBCTabStyle {
public:
    virtual ~TBCTabStyle() = default;

    virtual Ref<NSString> name() const = 0;
    virtual CGFloat leftMarginForTabBarControl() const = 0;
    virtual CGFloat rightMarginForTabBarControl() const = 0;
    virtual CGFloat topMarginForTabBarControl() const = 0;
    // 0 horizontal, 1 vertical.
    virtual void setOrientation(int32_t orientation) = 0;
    virtual Ref<NSImage> addTabButtonImage() const = 0;
    virtual Ref<NSImage> addTabButtonPressedImage() const = 0;
    virtual Ref<NSImage> addTabButtonRolloverImage() const = 0;
    // The area of the control a cell's drag image is taken from.
    virtual NSRect dragRectForTabCellOrientation(TBCTabBarCell* cell, int32_t orientation) const = 0;
    // Zero rectangles when the cell lacks the part.
    virtual NSRect closeButtonRectForTabCellWithFrame(TBCTabBarCell* cell, const NSRect& frame) const = 0;
    virtual NSRect iconRectForTabCell(TBCTabBarCell* cell) const = 0;
    virtual NSRect indicatorRectForTabCell(TBCTabBarCell* cell) const = 0;
    virtual NSRect objectCounterRectForTabCell(TBCTabBarCell* cell) const = 0;
    virtual CGFloat minimumWidthOfTabCell(TBCTabBarCell* cell) const = 0;
    virtual CGFloat desiredWidthOfTabCell(TBCTabBarCell* cell) const = 0;
    virtual CGFloat tabCellHeight() const = 0;
    virtual Ref<NSAttributedString> attributedObjectCountValueForTabCell(TBCTabBarCell* cell) const = 0;
    virtual Ref<NSAttributedString> attributedStringValueForTabCell(TBCTabBarCell* cell) const = 0;
    virtual void drawTabCell(TBCTabBarCell* cell) = 0;
    virtual void drawBackgroundInRect(const NSRect& rect) = 0;
    virtual void drawTabBarInRect(TBCTabBarControl* bar, const NSRect& rect) = 0;
    // Close button, icon, title and counter; drawTabCell ends with it.
    virtual void drawInteriorWithTabCellInView(TBCTabBarCell* cell, NSView* view) = 0;

protected:
    // The part of drawTabBarInRect every style shares once its background
    // is drawn: the placeholder text of a bar without a tab view, else the
    // cells that show (all of them while the bar animates).
    static void drawCellsOfTabBar(TBCTabBarControl* bar, const NSRect& rect);
};

// The style operations of a style object, or null for an object that is none.
TBCTabStyle* tabStyleOf(const Id& style);
