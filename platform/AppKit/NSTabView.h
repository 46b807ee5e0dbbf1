#pragma once
// A tab view: an ordered list of items, one of them selected, whose view
// fills the content area. The top-tabs type draws a row of tabs above a
// bezel and selects an item on a click in its tab; the tabless types show
// only the content (with a bezel, a line or no border) and leave the
// choosing to other controls, such as a tab bar that mirrors the items.
//
// Selecting asks the delegate (should-select), tells it will-select,
// swaps the shown view, then tells it did-select; adding, inserting and
// removing tell it did-change-number afterwards. Adding the first item
// selects it; removing the selected item selects the one that takes its
// place (else the one before), telling will- and did-select without asking,
// since the removed item can no longer stay selected.
#include "AppKit/NSTabViewDelegate.h"
#include "AppKit/NSTabViewItem.h"

enum NSTabViewType : NSUInteger {
    NSTopTabsBezelBorder = 0,
    NSNoTabsBezelBorder = 4,
    NSNoTabsLineBorder = 5,
    NSNoTabsNoBorder = 6,
};

class NSTabView : public NSView, public NSCoding {
    NS_OBJECT(NSTabView, NSView)
protected:
    NSTabView() = default;

public:
    Ref<NSView> initWithFrame(const NSRect& frame) override;
    static void describeClass(NSClassMembers<NSTabView>& m);

    Ref<NSArray> tabViewItems() const;
    // The same items without the copy: for callers that walk them often. Not
    // to be kept across a change of the items.
    const std::vector<Ref<NSTabViewItem>>& items() const { return m_items; }
    NSInteger numberOfTabViewItems() const { return NSInteger(m_items.size()); }
    // NSNotFound for nil or an item of another tab view.
    NSInteger indexOfTabViewItem(const Ref<NSTabViewItem>& item) const;
    NSInteger indexOfTabViewItemWithIdentifier(const Id& identifier) const;
    // nil outside 0 ..< count.
    Ref<NSTabViewItem> tabViewItemAtIndex(NSInteger index) const;
    // The item whose tab holds the point (the tab view's coordinates); nil
    // for the tabless types.
    Ref<NSTabViewItem> tabViewItemAtPoint(NSPoint point) const;

    void addTabViewItem(const Ref<NSTabViewItem>& item);
    // An index past the end appends; an item of another tab view leaves
    // that one first.
    void insertTabViewItem(const Ref<NSTabViewItem>& item, NSInteger index);
    void removeTabViewItem(const Ref<NSTabViewItem>& item);

    Ref<NSTabViewItem> selectedTabViewItem() const { return m_selected; }
    // Items not in this tab view are ignored.
    void selectTabViewItem(const Ref<NSTabViewItem>& item);
    void selectTabViewItemAtIndex(NSInteger index);
    void selectTabViewItemWithIdentifier(const Id& identifier);

    Id delegate() const { return m_delegate.get(); }
    void setDelegate(const Id& delegate) { m_delegate = delegate; }
    NSTabViewDelegate* delegateProtocol() const;

    NSTabViewType tabViewType() const { return m_type; }
    void setTabViewType(NSTabViewType type);
    // Where the selected item's view goes, in the tab view's coordinates.
    NSRect contentRect() const;
    // The tab of each item, left to right, centred along the top edge.
    NSRect tabRectAtIndex(NSInteger index) const;

    void resizeSubviewsWithOldSize(NSSize oldSize) override;
    void drawRect(const NSRect& dirtyRect) override;
    void mouseDown(const Ref<NSEvent>& event) override;

    // Keys: the view's (ViewCoding), NSTabViewType, NSTabViewItems,
    // NSSelectedTabViewItem, NSDelegate (conditional).
    void encodeWithCoder(NSCoder* coder) const override;
    Id initWithCoder(NSCoder* coder) override;

private:
    friend class NSTabViewItem;
    bool hasTabs() const { return m_type == NSTopTabsBezelBorder; }
    void showSelectedView();
    void changeSelection(const Ref<NSTabViewItem>& item);
    void itemDidChangeView(NSTabViewItem* item, const Ref<NSView>& oldView);

    std::vector<Ref<NSTabViewItem>> m_items;
    Ref<NSTabViewItem> m_selected;
    Weak<NSObject> m_delegate;
    NSTabViewType m_type = NSTopTabsBezelBorder;
};
