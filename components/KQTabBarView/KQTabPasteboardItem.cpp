/*
 * Stored accessors for what a tab drag carries on the pasteboard. Each setter replaces the held
 * bar or button, and each getter returns it unchanged.
 */
#include "KQTabBarView/KQTabPasteboardItem.h"

#include "Foundation/NSClass.h"
#include "KQTabBarView/KQAttachedTabBarButton.h"
#include "KQTabBarView/KQTabBarView.h"

NS_CLASS_DEFINE(KQTabPasteboardItem)

KQTabPasteboardItem::~KQTabPasteboardItem() = default;

Ref<KQTabBarView> KQTabPasteboardItem::sourceTabBar() const { return m_sourceTabBar; }

void KQTabPasteboardItem::setSourceTabBar(const Ref<KQTabBarView>& bar) { m_sourceTabBar = bar; }

Ref<KQAttachedTabBarButton> KQTabPasteboardItem::attachedTabBarButton() const { return m_attachedTabBarButton; }

void KQTabPasteboardItem::setAttachedTabBarButton(const Ref<KQAttachedTabBarButton>& button)
{
    // Nil is stored as given and clears the button.
    m_attachedTabBarButton = button;
}
