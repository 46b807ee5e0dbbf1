#pragma once
// The tab button of one tab view item: its title follows the item's label
// and its display properties are bound to the item's. A click selects the
// item (on mouse down or up, as the bar says); the last visible button may
// stand in as the overflow button. While the bar slides buttons about, the
// stacking frame is where the button belongs and the frame where it is.
#include "AppKit/NSTabViewItem.h"
#include "KQTabBarView/KQAttachedTabBarButtonCell.h"
#include "KQTabBarView/KQTabBarButton.h"

class KQAttachedTabBarButton : public KQTabBarButton {
    NS_OBJECT(KQAttachedTabBarButton, KQTabBarButton)
protected:
    KQAttachedTabBarButton() = default;

public:
    ~KQAttachedTabBarButton() override;
    static const NSClass& cellClass();
    const NSClass& cellClassOfControl() const override { return cellClass(); }
    // Not to be used: raises, naming the designated initialiser.
    Ref<NSView> initWithFrame(const NSRect& frame) override;
    Ref<KQAttachedTabBarButton> initWithFrame(const NSRect& frame, const Ref<NSTabViewItem>& item);
    static void describeClass(NSClassMembers<KQAttachedTabBarButton>& m);

    Ref<KQAttachedTabBarButtonCell> attachedCell() const
    {
        return dynamic_ref_cast<KQAttachedTabBarButtonCell>(m_cell);
    }
    Ref<NSTabViewItem> tabViewItem() const { return m_tabViewItem; }
    void setTabViewItem(const Ref<NSTabViewItem>& item);
    bool isInAnimatedSlide() const { return m_isInAnimatedSlide; }
    void setIsInAnimatedSlide(bool flag) { m_isInAnimatedSlide = flag; }
    bool isInDraggedSlide() const { return m_isInDraggedSlide; }
    void setIsInDraggedSlide(bool flag) { m_isInDraggedSlide = flag; }
    bool isSliding() const { return m_isInAnimatedSlide || m_isInDraggedSlide; }
    bool isOverflowButton() const;
    void setIsOverflowButton(bool flag);
    // The frame the style says a drag takes (the frame without a style answer).
    NSRect draggingRect() const;

    void mouseDown(const Ref<NSEvent>& event) override;
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                     const Ref<NSDictionary>& change, void* context) override;

private:
    Ref<NSTabViewItem> m_tabViewItem;
    bool m_isInAnimatedSlide = false;
    bool m_isInDraggedSlide = false;
};
