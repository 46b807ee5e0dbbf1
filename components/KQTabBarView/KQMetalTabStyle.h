#pragma once
// The style new tab bars start with ("Metal"): a translucent dark strip with
// dark-gray hairlines; the selected tab is a window-coloured card rounded at
// its bottom corners (a rounded box in a vertical bar) outlined in dark
// gray; a hovered tab gets a faint dark wash; unselected tabs are separated
// by dividers, except next to the selected one (unless it slides or is where
// a drop goes). Under a visible toolbar without a baseline separator the bar
// draws a top line of its own. Both orientations.
//
// Keyed-coding keys: the six close-button images, "metalCloseButton",
// "metalCloseButtonDown", "metalCloseButtonOver", "metalCloseDirtyButton",
// "metalCloseDirtyButtonDown", "metalCloseDirtyButtonOver".
#include "Foundation/NSCoding.h"
#include "Foundation/NSDictionary.h"
#include "KQTabBarView/KQTabStyle.h"

class KQMetalTabStyle : public NSObject, public KQTabStyle, public NSCoding {
    NS_OBJECT(KQMetalTabStyle, NSObject)
protected:
    KQMetalTabStyle() = default;

public:
    Id init() override;
    Ref<NSString> name() const override { return "Metal"_ns; }

    std::optional<CGFloat> leftMarginForTabBarView(KQTabBarView* view) override;
    std::optional<CGFloat> rightMarginForTabBarView(KQTabBarView* view) override;
    std::optional<CGFloat> topMarginForTabBarView(KQTabBarView* view) override;
    bool updateAddButtonOfTabBarView(KQRolloverButton* button, KQTabBarView* view) override;
    std::optional<Ref<NSImage>> closeButtonImageOfTypeForTabCell(NSUInteger type, KQTabBarButtonCell* cell) override;
    std::optional<Ref<NSAttributedString>> attributedObjectCountStringValueForTabCell(
        KQTabBarButtonCell* cell) override;
    std::optional<Ref<NSAttributedString>> attributedStringValueForTabCell(KQTabBarButtonCell* cell) override;
    std::optional<NSRect> drawingRectForBoundsOfTabCell(const NSRect& bounds, KQTabBarButtonCell* cell) override;
    std::optional<NSRect> draggingRectForTabButtonOfTabBarView(KQAttachedTabBarButton* button,
                                                               KQTabBarView* view) override;
    bool drawBezelOfTabBarViewInRect(KQTabBarView* view, const NSRect& rect) override;
    bool drawBezelOfTabCellWithFrameInView(KQTabBarButtonCell* cell, const NSRect& frame, NSView* controlView) override;
    bool drawBezelOfOverflowButtonOfTabBarViewInRect(NSPopUpButton* button, KQTabBarView* view,
                                                     const NSRect& rect) override;

    void encodeWithCoder(NSCoder* coder) const override;
    Id initWithCoder(NSCoder* coder) override;

    bool _shouldDrawHorizontalTopBorderLineInView(NSView* view) const;
    void _drawBezelInRect(const NSRect& rect, NSUInteger capMask, KQAttachedTabBarButton* button, KQTabBarView* view);

    // Loaded from the tab bar view's bundle; nil when the file is missing.
    static Ref<NSImage> imageNamed(const char* name);

private:
    void makeCounterAttributes();

    Ref<NSImage> m_metalCloseButton;
    Ref<NSImage> m_metalCloseButtonDown;
    Ref<NSImage> m_metalCloseButtonOver;
    Ref<NSImage> m_metalCloseDirtyButton;
    Ref<NSImage> m_metalCloseDirtyButtonDown;
    Ref<NSImage> m_metalCloseDirtyButtonOver;
    Ref<NSDictionary> m_objectCountStringAttributes;
};
