#pragma once
// The cell of a tab button: the tab's display state (style, busy, counter,
// icon, large image, edited, close button, its position mask) and the
// geometry and drawing of each element. Every geometry, width and drawing
// operation first asks the style (KQTabStyle) and falls back to its own
// default, the method of the same name with a leading underscore. A zero
// rectangle means the element is not shown.
//
// Defaults: margins of 6; the drawing rectangle is the bounds inset by the
// margins and 3 above and below; the close button 12 wide at its left;
// icon and large image (vertical bars only) after it; the busy indicator a
// 16-point square at the right, the counter left of it, at least 20 x 14;
// the title in what remains, centred and cut at the tail.
#include <mutex>

#include "AppKit/NSColor.h"
#include "KQTabBarView/KQRolloverButtonCell.h"
#include "KQTabBarView/KQTabStyle.h"

class KQTabBarView;
class KQRolloverButton;
class KQProgressIndicator;

class KQTabBarButtonCell : public KQRolloverButtonCell {
    NS_OBJECT(KQTabBarButtonCell, KQRolloverButtonCell)
protected:
    KQTabBarButtonCell() = default;

public:
    Ref<NSCell> initTextCell(const Ref<NSString>& text) override;
    static Ref<NSColor> defaultObjectCountColor();
    static void describeClass(NSClassMembers<KQTabBarButtonCell>& m);

    // --- State (the locked accessors hold the cell's lock) ---
    Id style() const;
    void setStyle(const Id& style);
    bool hasCloseButton() const;
    void setHasCloseButton(bool flag);
    bool suppressCloseButton() const;
    void setSuppressCloseButton(bool flag);
    bool isProcessing() const;
    void setIsProcessing(bool flag);
    bool isEdited() const;
    void setIsEdited(bool flag);
    Ref<NSImage> icon() const;
    void setIcon(const Ref<NSImage>& icon);
    Ref<NSImage> largeImage() const;
    void setLargeImage(const Ref<NSImage>& image);
    Ref<NSColor> objectCountColor() const;
    void setObjectCountColor(const Ref<NSColor>& color);
    bool showObjectCount() const { return m_showObjectCount; }
    void setShowObjectCount(bool flag) { m_showObjectCount = flag; }
    int64_t objectCount() const { return m_objectCount; }
    void setObjectCount(int64_t count) { m_objectCount = count; }
    uint64_t tabState() const { return m_tabState; }
    void setTabState(uint64_t state) { m_tabState = state; }
    bool closeButtonOver() const { return m_closeButtonOver; }

    bool shouldDisplayCloseButton() const { return hasCloseButton() && !suppressCloseButton(); }

    void setState(NSInteger state) override;
    // Recomputes the sub-buttons' places for the bounds.
    void calcDrawInfo(const NSRect& bounds);
    void updateImages() { _updateCloseButtonImages(); }

    Ref<KQTabBarView> tabBarView() const;
    Ref<KQRolloverButton> closeButton() const;
    Ref<KQProgressIndicator> indicator() const;

    // --- Through the style ---
    Ref<NSImage> closeButtonImageOfType(NSUInteger type) const;
    Ref<NSAttributedString> attributedStringValue() const;
    Ref<NSAttributedString> attributedObjectCountStringValue() const;
    NSRect drawingRectForBounds(const NSRect& bounds) const override;
    NSRect titleRectForBounds(const NSRect& bounds) const override;
    NSRect iconRectForBounds(const NSRect& bounds) const;
    NSRect largeImageRectForBounds(const NSRect& bounds) const;
    NSRect indicatorRectForBounds(const NSRect& bounds) const;
    NSSize objectCounterSize() const;
    NSRect objectCounterRectForBounds(const NSRect& bounds) const;
    NSSize closeButtonSizeForBounds(const NSRect& bounds) const;
    NSRect closeButtonRectForBounds(const NSRect& bounds) const;
    CGFloat minimumWidthOfCell() const;
    CGFloat desiredWidthOfCell() const;

    void drawWithFrame(const NSRect& frame, const Ref<NSView>& controlView) override;
    void drawBezelWithFrame(const NSRect& frame, const Ref<NSView>& controlView) override;
    void drawInteriorWithFrame(const NSRect& frame, const Ref<NSView>& controlView) override;
    void drawLargeImageWithFrame(const NSRect& frame, const Ref<NSView>& controlView);
    void drawIconWithFrame(const NSRect& frame, const Ref<NSView>& controlView);
    void drawTitleWithFrame(const NSRect& frame, const Ref<NSView>& controlView);
    void drawObjectCounterWithFrame(const NSRect& frame, const Ref<NSView>& controlView);
    void drawIndicatorWithFrame(const NSRect& frame, const Ref<NSView>& controlView);
    void drawCloseButtonWithFrame(const NSRect& frame, const Ref<NSView>& controlView);

    // --- The defaults ---
    Ref<NSImage> _closeButtonImageOfType(NSUInteger) const { return nullptr; }
    Ref<NSAttributedString> _attributedStringValue() const;
    Ref<NSAttributedString> _attributedObjectCountStringValue() const;
    NSRect _drawingRectForBounds(const NSRect& bounds) const;
    NSRect _titleRectForBounds(const NSRect& bounds) const;
    NSRect _iconRectForBounds(const NSRect& bounds) const;
    NSRect _largeImageRectForBounds(const NSRect& bounds) const;
    NSRect _indicatorRectForBounds(const NSRect& bounds) const;
    NSSize _objectCounterSize() const;
    NSRect _objectCounterRectForBounds(const NSRect& bounds) const;
    NSSize _closeButtonSizeForBounds(const NSRect& bounds) const;
    NSRect _closeButtonRectForBounds(const NSRect& bounds) const;
    CGFloat _minimumWidthOfCell() const;
    CGFloat _desiredWidthOfCell() const;
    CGFloat _leftMargin() const { return 6; }
    CGFloat _rightMargin() const;

    // Scales a size to fit another: type 0 only shrinks, type 3 shrinks or
    // grows; both keep the proportions. Other types fill the size.
    static NSSize kq_scaleImageWithSize(NSSize size, NSSize fit, NSUInteger scalingType);

protected:
    void copyValuesFrom(const NSCell& other) override;
    KQTabStyle* cellStyle() const { return KQTabStyleOf(style()); }
    KQTabStyle* viewStyle() const;
    KQTabBarButtonCell* self() const { return const_cast<KQTabBarButtonCell*>(this); }
    void _updateSubButtons();
    void _updateCloseButtonImages();
    void _updateCloseButton();
    void _updateIndicator();
    CGFloat widthWithTitleWidth(CGFloat titleWidth) const;

private:
    mutable std::recursive_mutex m_lock;
    Id m_style;
    bool m_isProcessing = false;
    int64_t m_objectCount = 0;
    Ref<NSImage> m_icon;
    Ref<NSImage> m_largeImage;
    bool m_showObjectCount = false;
    Ref<NSColor> m_objectCountColor;
    bool m_isEdited = false;
    uint64_t m_tabState = 0;
    bool m_hasCloseButton = true;
    bool m_suppressCloseButton = false;
    bool m_closeButtonOver = false;
};
