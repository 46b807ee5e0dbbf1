#pragma once
// What a tab view tells and asks its delegate. Every method is optional: the
// defaults mean "not implemented" (nullopt) or do nothing, and the tab view
// then uses its own answer. The delegate is not retained.
#include <optional>

class NSTabView;
class NSTabViewItem;

class NSTabViewDelegate {
public:
    virtual ~NSTabViewDelegate() = default;

    // tabView:shouldSelectTabViewItem: — NO keeps the current selection.
    virtual std::optional<bool> tabViewShouldSelectTabViewItem(NSTabView*, NSTabViewItem*) { return std::nullopt; }
    // tabView:willSelectTabViewItem: and tabView:didSelectTabViewItem:,
    // around the change of the shown view.
    virtual void tabViewWillSelectTabViewItem(NSTabView*, NSTabViewItem*) { }
    virtual void tabViewDidSelectTabViewItem(NSTabView*, NSTabViewItem*) { }
    // tabViewDidChangeNumberOfTabViewItems: — after an item was added,
    // inserted or removed.
    virtual void tabViewDidChangeNumberOfTabViewItems(NSTabView*) { }
};
