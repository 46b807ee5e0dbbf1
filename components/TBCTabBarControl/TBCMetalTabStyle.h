#pragma once
// The default look of the tab bar control: flat metal tabs on a darker
// translucent bar with dark grey lines; the selected tab is cut out of the
// bar and filled with the window background. Outlines are drawn without
// antialiasing. Its archive is empty: a decoded style is a new one.
#include "AppKit/NSImage.h"
#include "Foundation/NSCoding.h"
#include "Foundation/NSDictionary.h"
#include "TBCTabBarControl/TBCTabStyle.h"

class TBCMetalTabStyle : public NSObject, public TBCTabStyle, public NSCoding {
    NS_OBJECT(TBCMetalTabStyle, NSObject)
protected:
    TBCMetalTabStyle() = default;

public:
    Id init() override;

    Ref<NSString> name() const override { return "Metal"_ns; }
    CGFloat leftMarginForTabBarControl() const override { return 10; }
    CGFloat rightMarginForTabBarControl() const override { return 24; }
    CGFloat topMarginForTabBarControl() const override { return 10; }
    void setOrientation(int32_t orientation) override { m_orientation = orientation; }
    int32_t orientation() const { return m_orientation; }
    Ref<NSImage> addTabButtonImage() const override { return m_addTabButtonImage; }
    Ref<NSImage> addTabButtonPressedImage() const override { return m_addTabButtonPressedImage; }
    Ref<NSImage> addTabButtonRolloverImage() const override { return m_addTabButtonRolloverImage; }
    NSRect dragRectForTabCellOrientation(TBCTabBarCell* cell, int32_t orientation) const override;
    NSRect closeButtonRectForTabCellWithFrame(TBCTabBarCell* cell, const NSRect& frame) const override;
    NSRect iconRectForTabCell(TBCTabBarCell* cell) const override;
    NSRect indicatorRectForTabCell(TBCTabBarCell* cell) const override;
    NSRect objectCounterRectForTabCell(TBCTabBarCell* cell) const override;
    CGFloat minimumWidthOfTabCell(TBCTabBarCell* cell) const override;
    CGFloat desiredWidthOfTabCell(TBCTabBarCell* cell) const override;
    CGFloat tabCellHeight() const override { return 22; }
    Ref<NSAttributedString> attributedObjectCountValueForTabCell(TBCTabBarCell* cell) const override;
    Ref<NSAttributedString> attributedStringValueForTabCell(TBCTabBarCell* cell) const override;
    void drawTabCell(TBCTabBarCell* cell) override;
    void drawBackgroundInRect(const NSRect& rect) override;
    void drawTabBarInRect(TBCTabBarControl* bar, const NSRect& rect) override;
    void drawInteriorWithTabCellInView(TBCTabBarCell* cell, NSView* view) override;

    void encodeWithCoder(NSCoder*) const override { }
    Id initWithCoder(NSCoder*) override { return init(); }

private:
    // The cell's width before the title, and after it.
    CGFloat widthAroundTitle(TBCTabBarCell* cell) const;
    static Ref<NSImage> loadImage(const char* name);

    Ref<NSImage> m_metalCloseButton, m_metalCloseButtonDown, m_metalCloseButtonOver;
    Ref<NSImage> m_metalCloseDirtyButton, m_metalCloseDirtyButtonDown, m_metalCloseDirtyButtonOver;
    Ref<NSImage> m_addTabButtonImage, m_addTabButtonPressedImage, m_addTabButtonRolloverImage;
    Ref<NSDictionary> m_objectCountStringAttributes;
    Ref<NSDictionary> m_titleAttributes[2];  // unlit, lit
    int32_t m_orientation = 0;
    Weak<NSObject> m_tabBar;
};
