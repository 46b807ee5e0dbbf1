#pragma once
// Pop-up buttons over an NSPopUpButtonCell: a click pops the menu up, a
// choice selects the item and sends the button's action.
//
// Bindings: "content" (an array: one item per object, titled with its
// description), "contentObjects" (each item's represented object) and
// "contentValues" (each item's title) make the items; "selectedIndex"
// selects one (nil, a negative index or NSNotFound select none) and is
// written back to the bound key path when the user chooses an item. The
// multiple-values placeholder given for "selectedIndex" shows as the
// button's title; with NSAllowsEditingMultipleValuesSelectionBindingOption
// NO it also disables the button until an index comes again.
#include "AppKit/NSButton.h"
#include "AppKit/NSPopUpButtonCell.h"

class NSPopUpButton : public NSButton {
    NS_OBJECT(NSPopUpButton, NSButton)
protected:
    NSPopUpButton() = default;

public:
    static const NSClass& cellClass();
    const NSClass& cellClassOfControl() const override { return cellClass(); }
    Ref<NSView> initWithFrame(const NSRect& frame) override { return initWithFrame(frame, false); }
    // initWithFrame:pullsDown:
    Ref<NSPopUpButton> initWithFrame(const NSRect& frame, bool pullsDown);

    Ref<NSPopUpButtonCell> popUpCell() const { return dynamic_ref_cast<NSPopUpButtonCell>(m_cell); }

    Ref<NSMenu> menu() const;
    // The menu of items; also what the responder's "menu" outlet sets.
    void setMenu(const Id& menu) override;
    Ref<NSArray> itemArray() const;
    Ref<NSMenuItem> itemAtIndex(NSInteger index) const;
    Ref<NSMenuItem> itemWithTitle(const Ref<NSString>& title) const;
    Ref<NSMenuItem> lastItem() const;
    Ref<NSMenuItem> selectedItem() const;
    void selectItem(const Ref<NSMenuItem>& item);
    NSInteger indexOfItem(const Ref<NSMenuItem>& item) const;
    bool pullsDown() const;
    void setPullsDown(bool flag);
    NSInteger numberOfItems() const;
    Ref<NSArray> itemTitles() const;
    void addItemWithTitle(const Ref<NSString>& title);
    void addItemsWithTitles(const Ref<NSArray>& titles);
    void insertItemWithTitle(const Ref<NSString>& title, NSInteger index);
    void removeItemWithTitle(const Ref<NSString>& title);
    void removeItemAtIndex(NSInteger index);
    void removeAllItems();
    Ref<NSString> itemTitleAtIndex(NSInteger index) const;
    NSInteger indexOfItemWithTitle(const Ref<NSString>& title) const;
    NSInteger indexOfItemWithTag(NSInteger tag) const;
    NSInteger indexOfItemWithRepresentedObject(const Id& object) const;
    NSInteger indexOfSelectedItem() const;
    Ref<NSString> titleOfSelectedItem() const;
    // The selected item's tag (-1 with none).
    NSInteger selectedTag() const override;
    void selectItemAtIndex(NSInteger index);
    bool selectItemWithTitle(const Ref<NSString>& title);
    bool selectItemWithTag(NSInteger tag);
    void setTitle(const Ref<NSString>& title);
    bool autoenablesItems() const;
    void setAutoenablesItems(bool flag);

    // --- Bindings (see above) ---
    Ref<NSArray> content() const { return m_content; }
    void setContent(const Id& content);
    Ref<NSArray> contentObjects() const { return m_contentObjects; }
    void setContentObjects(const Id& objects);
    Ref<NSArray> contentValues() const { return m_contentValues; }
    void setContentValues(const Id& values);
    Id selectedIndexValue() const;
    void setSelectedIndexValue(const Id& value);
    // The user chose the selected item: the "selectedIndex" binding learns it.
    void didChooseItem();

    static void describeClass(NSClassMembers<NSPopUpButton>& m);

private:
    void rebuildBoundItems();
    void applyBoundSelection();

    Ref<NSArray> m_content;
    Ref<NSArray> m_contentObjects;
    Ref<NSArray> m_contentValues;
    // The index "selectedIndex" gave last (-1: none), or the placeholder shown.
    NSInteger m_boundIndex = -1;
    Ref<NSString> m_boundPlaceholder;
    bool m_hasBoundSelection = false;
    bool m_disabledForMultipleValues = false;
};
