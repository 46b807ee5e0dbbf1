#pragma once
// What a tab bar view's style answers: geometry (margins, button height,
// the add-tab and overflow buttons, the rectangles inside a tab), close
// button images, the attributed title and counter, and the drawing of the
// bar, the tabs and their parts. Only name() is required; every other
// operation is optional, and its default here means "not implemented": a
// nullopt answer, or NO for the drawing operations, sends the caller to its
// own default. A style keeps only what its init loads and may be shared by
// several views.
//
// A style class registers under its name (KQTabBarView's registry); the
// registry asks a bare instance of the class for the name, so name() must
// not depend on initialisation.
#include <optional>

#include "AppKit/NSImage.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSAttributedString.h"

class KQAttachedTabBarButton;
class KQRolloverButton;
class KQTabBarButtonCell;
class KQTabBarView;
class NSPopUpButton;
class NSView;

// Close-button image types.
enum KQCloseButtonImageType : NSUInteger {
    KQCloseButtonImageTypeStandard = 0,
    KQCloseButtonImageTypeRollover = 1,
    KQCloseButtonImageTypePressed = 2,
    KQCloseButtonImageTypeDirty = 3,
    KQCloseButtonImageTypeDirtyRollover = 4,
    KQCloseButtonImageTypeDirtyPressed = 5,
};

class KQTabStyle {
public:
    virtual ~KQTabStyle() = default;

    virtual Ref<NSString> name() const = 0;

    // --- The bar ---
    virtual std::optional<bool> supportsOrientationForTabBarView(NSUInteger, KQTabBarView*) { return std::nullopt; }
    virtual std::optional<CGFloat> leftMarginForTabBarView(KQTabBarView*) { return std::nullopt; }
    virtual std::optional<CGFloat> rightMarginForTabBarView(KQTabBarView*) { return std::nullopt; }
    virtual std::optional<CGFloat> topMarginForTabBarView(KQTabBarView*) { return std::nullopt; }
    virtual std::optional<CGFloat> bottomMarginForTabBarView(KQTabBarView*) { return std::nullopt; }
    virtual std::optional<NSSize> addTabButtonSizeForTabBarView(KQTabBarView*) { return std::nullopt; }
    virtual std::optional<NSRect> addTabButtonRectForTabBarView(KQTabBarView*) { return std::nullopt; }
    virtual std::optional<NSSize> overflowButtonSizeForTabBarView(KQTabBarView*) { return std::nullopt; }
    virtual std::optional<NSRect> overflowButtonRectForTabBarView(KQTabBarView*) { return std::nullopt; }
    virtual std::optional<CGFloat> heightOfTabBarButtonsForTabBarView(KQTabBarView*) { return std::nullopt; }
    virtual bool updateAddButtonOfTabBarView(KQRolloverButton*, KQTabBarView*) { return false; }
    virtual bool updateOverflowPopUpButtonOfTabBarView(NSPopUpButton*, KQTabBarView*) { return false; }

    // --- A tab's cell ---
    virtual std::optional<Ref<NSAttributedString>> attributedObjectCountStringValueForTabCell(KQTabBarButtonCell*)
    {
        return std::nullopt;
    }
    virtual std::optional<Ref<NSAttributedString>> attributedStringValueForTabCell(KQTabBarButtonCell*)
    {
        return std::nullopt;
    }
    virtual std::optional<CGFloat> minimumWidthOfTabCell(KQTabBarButtonCell*) { return std::nullopt; }
    virtual std::optional<CGFloat> desiredWidthOfTabCell(KQTabBarButtonCell*) { return std::nullopt; }
    // NO hides the close button; YES lets the cell place it.
    virtual std::optional<bool> updateCloseButtonOfTabCell(KQRolloverButton*, KQTabBarButtonCell*)
    {
        return std::nullopt;
    }
    virtual std::optional<Ref<NSImage>> closeButtonImageOfTypeForTabCell(NSUInteger, KQTabBarButtonCell*)
    {
        return std::nullopt;
    }
    virtual std::optional<NSRect> drawingRectForBoundsOfTabCell(const NSRect&, KQTabBarButtonCell*)
    {
        return std::nullopt;
    }
    virtual std::optional<NSSize> closeButtonSizeForBoundsOfTabCell(const NSRect&, KQTabBarButtonCell*)
    {
        return std::nullopt;
    }
    virtual std::optional<NSRect> closeButtonRectForBoundsOfTabCell(const NSRect&, KQTabBarButtonCell*)
    {
        return std::nullopt;
    }
    virtual std::optional<NSRect> titleRectForBoundsOfTabCell(const NSRect&, KQTabBarButtonCell*)
    {
        return std::nullopt;
    }
    virtual std::optional<NSRect> iconRectForBoundsOfTabCell(const NSRect&, KQTabBarButtonCell*)
    {
        return std::nullopt;
    }
    virtual std::optional<NSRect> largeImageRectForBoundsOfTabCell(const NSRect&, KQTabBarButtonCell*)
    {
        return std::nullopt;
    }
    virtual std::optional<NSRect> indicatorRectForBoundsOfTabCell(const NSRect&, KQTabBarButtonCell*)
    {
        return std::nullopt;
    }
    virtual std::optional<NSSize> objectCounterSizeOfTabCell(KQTabBarButtonCell*) { return std::nullopt; }
    virtual std::optional<NSRect> objectCounterRectForBoundsOfTabCell(const NSRect&, KQTabBarButtonCell*)
    {
        return std::nullopt;
    }

    // --- Drawing (YES: drawn by the style) ---
    virtual bool drawTabBarViewInRect(KQTabBarView*, const NSRect&) { return false; }
    virtual bool drawBezelOfTabBarViewInRect(KQTabBarView*, const NSRect&) { return false; }
    virtual bool drawButtonBezelsOfTabBarViewInRect(KQTabBarView*, const NSRect&) { return false; }
    // (button, index, ordered buttons, index of the first selected button or
    // NSNotFound, view, rect)
    virtual bool drawBezelOfButtonAtIndexInButtonsIndexOfSelectedButtonTabBarViewInRect(KQAttachedTabBarButton*,
                                                                                        NSUInteger, NSArray*,
                                                                                        NSUInteger, KQTabBarView*,
                                                                                        const NSRect&)
    {
        return false;
    }
    virtual bool drawBezelOfOverflowButtonOfTabBarViewInRect(NSPopUpButton*, KQTabBarView*, const NSRect&)
    {
        return false;
    }
    virtual bool drawInteriorOfTabBarViewInRect(KQTabBarView*, const NSRect&) { return false; }
    virtual bool drawTabBarCellWithFrameInView(KQTabBarButtonCell*, const NSRect&, NSView*) { return false; }
    virtual bool drawBezelOfTabCellWithFrameInView(KQTabBarButtonCell*, const NSRect&, NSView*) { return false; }
    virtual bool drawInteriorOfTabCellWithFrameInView(KQTabBarButtonCell*, const NSRect&, NSView*) { return false; }
    virtual bool drawTitleOfTabCellWithFrameInView(KQTabBarButtonCell*, const NSRect&, NSView*) { return false; }
    virtual bool drawIconOfTabCellWithFrameInView(KQTabBarButtonCell*, const NSRect&, NSView*) { return false; }
    virtual bool drawLargeImageOfTabCellWithFrameInView(KQTabBarButtonCell*, const NSRect&, NSView*) { return false; }
    virtual bool drawIndicatorOfTabCellWithFrameInView(KQTabBarButtonCell*, const NSRect&, NSView*) { return false; }
    virtual bool drawObjectCounterOfTabCellWithFrameInView(KQTabBarButtonCell*, const NSRect&, NSView*)
    {
        return false;
    }
    virtual bool drawCloseButtonOfTabCellWithFrameInView(KQTabBarButtonCell*, const NSRect&, NSView*) { return false; }

    virtual std::optional<NSRect> draggingRectForTabButtonOfTabBarView(KQAttachedTabBarButton*, KQTabBarView*)
    {
        return std::nullopt;
    }
};

// The style protocol of an object, or null.
inline KQTabStyle* KQTabStyleOf(const Id& style) { return dynamic_cast<KQTabStyle*>(style.get()); }
