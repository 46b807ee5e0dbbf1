// The bar's actions (clicks on tabs, close buttons, the overflow menu and
// the add-tab button), its context menus, and the tab view's delegate calls
// it passes on.
#include "AppKit/NSApplication.h"
#include "KQTabBarView/KQTabBarView.h"

// --- Actions ---

void KQTabBarView::_didClickTabButton(const Id& sender)
{
    auto button = dynamic_ref_cast<KQAttachedTabBarButton>(sender);
    if (button && button->tabViewItem()) selectTabViewItem(button->tabViewItem());
}

// The sender is the close control inside a tab button, so the code walks up its superviews to the
// nearest KQTabBarButton to find which tab to close.
void KQTabBarView::_didClickCloseButton(const Id& sender)
{
    Ref<KQTabBarButton> enclosing;
    if (auto view = dynamic_ref_cast<NSView>(sender))
        for (auto v = view->superview(); v && !enclosing; v = v->superview())
            enclosing = dynamic_ref_cast<KQTabBarButton>(v);
    auto button = dynamic_ref_cast<KQAttachedTabBarButton>(enclosing);
    Ref<NSTabViewItem> item = button ? button->tabViewItem() : nullptr;
    // A click that leads to no tab item, or a bar with no tab view, only beeps.
    if (!item || !m_tabView) return NSBeep();
    // Refused only while the tab view holds this one tab.
    if (m_tabView->numberOfTabViewItems() == 1 && !m_canCloseOnlyTab) return NSBeep();
    auto* d = delegateProtocol();
    // The delegate may veto the close; a delegate that gives no answer (nullopt) lets it go ahead.
    if (d && !d->tabViewShouldCloseTabViewItem(m_tabView.get(), item.get()).value_or(true)) return;
    // A local reference keeps the same tab view for the will, remove and did calls, even if
    // m_tabView changes in between.
    Ref<NSTabView> tabView = m_tabView;
    if (d) d->tabViewWillCloseTabViewItem(tabView.get(), item.get());
    tabView->removeTabViewItem(item);
    // The delegate is looked up again after the removal rather than reusing d.
    if (auto* after = delegateProtocol()) after->tabViewDidCloseTabViewItem(tabView.get(), item.get());
}

void KQTabBarView::_overflowMenuAction(const Id& sender)
{
    auto menuItem = dynamic_ref_cast<NSMenuItem>(sender);
    // Each overflow menu entry carries its tab item as the represented object; entries without one
    // do nothing.
    auto item = menuItem ? dynamic_ref_cast<NSTabViewItem>(menuItem->representedObject()) : nullptr;
    if (item) selectTabViewItem(item);
}

void KQTabBarView::_addNewTab(const Id&)
{
    // The bar makes no tab itself; with no delegate the click has no effect.
    if (auto* d = delegateProtocol()) d->addNewTabToTabView(m_tabView.get());
}

std::optional<bool> KQTabBarView::validateMenuItem(const Ref<NSMenuItem>& menuItem)
{
    if (!menuItem) return false;
    auto item = dynamic_ref_cast<NSTabViewItem>(menuItem->representedObject());
    // The selected tab's entry gets the check mark, whatever the delegate answers about enabling
    // it.
    menuItem->setState(item && item == selectedTabViewItem() ? NSOnState : NSOffState);
    if (auto* d = delegateProtocol())
        if (auto r = d->tabViewValidateOverflowMenuItemForTabViewItem(m_tabView.get(), menuItem.get(), item.get()))
            return *r;
    // With no delegate, or no answer from it, the entry stays enabled; a null menu item is
    // disabled.
    return true;
}

// --- Context menus ---

Id KQTabBarView::menuForTabBarButton(const Ref<KQTabBarButton>& button, const Ref<NSEvent>& event)
{
    auto attached = dynamic_ref_cast<KQAttachedTabBarButton>(button);
    // Only attached buttons stand for a tab, so other buttons get no menu.
    if (!attached) return nullptr;
    return menuForTabViewItem(attached->tabViewItem(), event);
}

Ref<NSMenu> KQTabBarView::menuForTabViewItem(const Ref<NSTabViewItem>& item, const Ref<NSEvent>&)
{
    if (!item) return nullptr;
    auto* d = delegateProtocol();
    if (!d) return nullptr;
    // With no delegate, or no answer from it, the tab has no context menu.
    return d->tabViewMenuForTabViewItem(m_tabView.get(), item.get()).value_or(nullptr);
}

// --- The tab view's delegate calls ---

std::optional<bool> KQTabBarView::tabViewShouldSelectTabViewItem(NSTabView* tabView, NSTabViewItem* item)
{
    if (auto* d = delegateProtocol())
        if (auto r = d->tabViewShouldSelectTabViewItem(tabView, item)) return *r;
    // Selection is allowed unless the delegate answers false.
    return true;
}

void KQTabBarView::tabViewWillSelectTabViewItem(NSTabView* tabView, NSTabViewItem* item)
{
    if (auto* d = delegateProtocol()) d->tabViewWillSelectTabViewItem(tabView, item);
}

void KQTabBarView::tabViewDidSelectTabViewItem(NSTabView* tabView, NSTabViewItem* item)
{
    // The selected tab may have to take the overflow button's place, or
    // give it back.
    if (m_alwaysShowActiveTab && m_controller->overflowMenuToShow()) update(false);
    // Refreshes each button's on/off state and neighbour bits, so the old and new selected tabs
    // and their neighbours redraw.
    enumerateAttachedButtonsWithOptions(
        KQAttachedButtonsEnumerationUpdateButtonState | KQAttachedButtonsEnumerationUpdateTabStateMask, nullptr);
    setNeedsDisplay(true);
    if (auto* d = delegateProtocol()) d->tabViewDidSelectTabViewItem(tabView, item);
}

void KQTabBarView::tabViewDidChangeNumberOfTabViewItems(NSTabView* tabView)
{
    // Changes to another tab view, and those made while reordering, are passed over, and the
    // delegate is not told of them.
    if (tabView != m_tabView.get() || m_isReorderingTabViewItems) return;
    setNeedsUpdate(true);
    if (auto* d = delegateProtocol()) d->tabViewDidChangeNumberOfTabViewItems(tabView);
}
