#pragma once
// What travels on the drag pasteboard while a tab button is dragged: the
// bar it came from, the button and its index there. Its string, under the
// tab drag type (KQTabBarViewAttachedButtonPboardType), is the button's
// title, for readers that only see types.
#include "AppKit/NSPasteboardItem.h"

class KQTabBarView;
class KQAttachedTabBarButton;

class KQTabPasteboardItem : public NSPasteboardItem {
    NS_OBJECT(KQTabPasteboardItem, NSPasteboardItem)
protected:
    KQTabPasteboardItem() = default;

public:
    ~KQTabPasteboardItem() override;

    Ref<KQTabBarView> sourceTabBar() const;
    void setSourceTabBar(const Ref<KQTabBarView>& bar);
    Ref<KQAttachedTabBarButton> attachedTabBarButton() const;
    void setAttachedTabBarButton(const Ref<KQAttachedTabBarButton>& button);
    NSUInteger sourceIndex() const { return m_sourceIndex; }
    void setSourceIndex(NSUInteger index) { m_sourceIndex = index; }

private:
    Ref<KQTabBarView> m_sourceTabBar;
    Ref<KQAttachedTabBarButton> m_attachedTabBarButton;
    NSUInteger m_sourceIndex = 0;
};
