#pragma once
// An outline view for the sidebar of a window. Its top-level items are group
// headings, never selected, which the delegate may keep always expanded (no
// triangle, never collapsed); other rows may show an icon left of their
// text and a rounded number badge at the right edge.
//
// The view is its own outline data source and delegate: it forwards to a
// ZAKOutlineSourceListDataSource and a ZAKOutlineSourceListDelegate of its
// own (setDataSource / setDelegate, not retained), filling in defaults where
// they are silent, and turns the outline view's selection and expansion
// notices and the delete keys into notifications its delegate hears.
//
// Created in code or loaded from an interface file, it is wired the same
// way: its own outline data source and delegate, icons 16 x 16.
#include <optional>
#include <unordered_map>
#include <vector>

#include "AppKit/NSOutlineView.h"
#include "Foundation/NSAttributedString.h"
#include "ZAKAppKit/ZAKOutlineSourceList/ZAKOutlineSourceListDataSource.h"
#include "ZAKAppKit/ZAKOutlineSourceList/ZAKOutlineSourceListDelegate.h"

class ZAKOutlineSourceList : public NSOutlineView, public NSOutlineViewDataSource, public NSOutlineViewDelegate {
    NS_OBJECT(ZAKOutlineSourceList, NSOutlineView)
protected:
    ZAKOutlineSourceList() = default;

public:
    ~ZAKOutlineSourceList() override;

    Ref<NSView> initWithFrame(const NSRect& frame) override;
    Id initWithCoder(NSCoder* coder) override;

    // --- Client data source and delegate (not retained) ---
    Id delegate() const { return m_secondaryDelegate.get(); }
    // Moves the notification subscriptions to the new delegate.
    void setDelegate(const Id& delegate);
    Id dataSource() const { return m_secondaryDataSource.get(); }
    // Reloads.
    void setDataSource(const Id& dataSource);

    // Scaled down to the row height when taller.
    NSSize iconSize() const { return m_iconSize; }
    void setIconSize(NSSize size);

    // --- Groups and badges ---
    void reloadData() override;
    // The number of the root's children.
    NSUInteger numberOfGroups();
    // Top-level items are groups.
    bool isGroupItem(const Id& item) const;
    bool isGroupAlwaysExpanded(const Id& group);
    bool itemHasBadge(const Id& item);
    // NSNotFound without a badge or a value.
    NSInteger badgeValueForItem(const Id& item);
    NSSize sizeOfBadgeAtRow(NSInteger row);
    void drawBadgeForRow(NSInteger row, const NSRect& rect);
    // Subscribes the delegate to the list's notification of that name when
    // it adopts the delegate protocol; the selector names the protocol's
    // method that hears it.
    void registerDelegateToReceiveNotification(const char* name, const SEL& selector);

    // --- Outline view overrides ---
    // Group rows are left out; an empty set is ignored when the selection
    // may not be empty.
    void selectRowIndexes(const Ref<NSIndexSet>& indexes, bool extend) override;
    NSRect frameOfOutlineCellAtRow(NSInteger row) const override;
    NSRect frameOfCellAtColumnRow(NSInteger column, NSInteger row) const override;
    void drawRow(NSInteger row, const NSRect& clipRect) override;
    void drawRect(const NSRect& dirtyRect) override;
    Ref<NSCell> preparedCellAtColumnRow(NSInteger column, NSInteger row) override;
    void keyDown(const Ref<NSEvent>& event) override;
    Id menuForEvent(const Ref<NSEvent>& event) override;
    // Only tells the data source (sourceListDraggingEnded).
    void draggingEnded(const Ref<NSDraggingInfo>& info) override;
    // NO for "selectAll:": Select All is not the list's.
    bool respondsToSelector(const SEL& selector) const;

    // --- Its own outline data source ---
    std::optional<NSInteger> outlineViewNumberOfChildrenOfItem(NSOutlineView*, const Id& item) override;
    std::optional<Id> outlineViewChildOfItem(NSOutlineView*, NSInteger index, const Id& item) override;
    std::optional<bool> outlineViewIsItemExpandable(NSOutlineView*, const Id& item) override;
    std::optional<Id> outlineViewObjectValueForTableColumnByItem(NSOutlineView*, NSTableColumn*,
                                                                 const Id& item) override;
    void outlineViewSetObjectValueForTableColumnByItem(NSOutlineView*, const Id& value, NSTableColumn*,
                                                       const Id& item) override;
    std::optional<Id> outlineViewItemForPersistentObject(NSOutlineView*, const Id& object) override;
    std::optional<Id> outlineViewPersistentObjectForItem(NSOutlineView*, const Id& item) override;
    std::optional<bool> outlineViewWriteItemsToPasteboard(NSOutlineView*, const Ref<NSArray>& items,
                                                          const Ref<NSPasteboard>& pasteboard) override;
    std::optional<NSDragOperation> outlineViewValidateDropProposedItemProposedChildIndex(
        NSOutlineView*, const Ref<NSDraggingInfo>& info, const Id& item, NSInteger index) override;
    std::optional<bool> outlineViewAcceptDropItemChildIndex(NSOutlineView*, const Ref<NSDraggingInfo>& info,
                                                            const Id& item, NSInteger index) override;
    std::optional<Ref<NSArray>> outlineViewNamesOfPromisedFilesDroppedAtDestinationForDraggedItems(
        NSOutlineView*, const Ref<NSURL>& destination, const Ref<NSArray>& items) override;

    // --- Its own outline delegate ---
    std::optional<bool> outlineViewShouldExpandItem(NSOutlineView*, const Id& item) override;
    std::optional<bool> outlineViewShouldCollapseItem(NSOutlineView*, const Id& item) override;
    std::optional<Ref<NSCell>> outlineViewDataCellForTableColumnItem(NSOutlineView*, NSTableColumn*,
                                                                     const Id& item) override;
    void outlineViewWillDisplayCellForTableColumnItem(NSOutlineView*, const Id& cell, NSTableColumn*,
                                                      const Id& item) override;
    std::optional<bool> outlineViewShouldSelectItem(NSOutlineView*, const Id& item) override;
    std::optional<Ref<NSIndexSet>> outlineViewSelectionIndexesForProposedSelection(
        NSOutlineView*, const Ref<NSIndexSet>& proposed) override;
    std::optional<bool> outlineViewShouldEditTableColumnItem(NSOutlineView*, NSTableColumn*, const Id& item) override;
    std::optional<bool> outlineViewShouldTrackCellForTableColumnItem(NSOutlineView*, NSCell* cell, NSTableColumn*,
                                                                     const Id& item) override;
    std::optional<CGFloat> outlineViewHeightOfRowByItem(NSOutlineView*, const Id& item) override;
    std::optional<bool> outlineViewIsGroupItem(NSOutlineView*, const Id& item) override;
    void outlineViewSelectionIsChanging(const Ref<NSNotification>& note) override;
    void outlineViewSelectionDidChange(const Ref<NSNotification>& note) override;
    void outlineViewItemWillExpand(const Ref<NSNotification>& note) override;
    void outlineViewItemDidExpand(const Ref<NSNotification>& note) override;
    void outlineViewItemWillCollapse(const Ref<NSNotification>& note) override;
    void outlineViewItemDidCollapse(const Ref<NSNotification>& note) override;

private:
    // Holds the clients for the length of a pass over many rows, which then
    // asks them without a weak look-up each time.
    class ClientsHeld;
    void wireToItself();
    // The client data source when it adopts the protocol; logs otherwise.
    ZAKOutlineSourceListDataSource* conformingDataSource(bool logRefusal = false) const;
    ZAKOutlineSourceListDelegate* clientDelegate() const;
    void repairSelection();
    void post(const char* name, const Ref<NSDictionary>& userInfo = nullptr);
    void unregisterDelegate();
    // The text of a badge value ("" for NSNotFound).
    static Ref<NSString> badgeText(NSInteger value);
    static bool mainWindowShowing();
    // The size of a badge value's text. Every row drawn measures its badge
    // several times, in a font that never changes: each value is measured once.
    NSSize badgeTextSize(NSInteger value);
    // A badge's label in its colour. Labels are kept per colour (a pass
    // draws the selected row's badge in another colour than the rest).
    Ref<NSAttributedString> badgeLabel(NSInteger value, const Ref<NSColor>& colour);
    // The frame of a cell, as frameOfCellAtColumnRow answers it outside drawing.
    NSRect cellFrame(NSInteger column, NSInteger row) const;
    CGFloat cellHeight(NSCell& cell, const NSRect& own) const;

    Weak<NSObject> m_secondaryDelegate;
    Weak<NSObject> m_secondaryDataSource;
    // The protocols they adopt, cast once when they are set (nil when they
    // do not): the list asks them several times for every row.
    ZAKOutlineSourceListDelegate* m_delegateProtocol = nullptr;
    ZAKOutlineSourceListDataSource* m_dataSourceProtocol = nullptr;
    // While a pass holds the clients (nested passes count).
    int m_clientsHeld = 0;
    Id m_heldDelegate, m_heldDataSource;
    // Clients replaced during the pass, which may still be answering.
    std::vector<Id> m_replacedClients;
    // While a drawing pass runs, whether the application's main window is
    // showing (badges take their colours from it), asked once per pass.
    std::optional<bool> m_activeThisPass;
    NSSize m_iconSize = NSZeroSize;
    // The delegate's subscriptions.
    std::vector<Id> m_delegateTokens;
    std::unordered_map<NSInteger, NSSize> m_badgeTextSizes;
    // While a row draws, the frame of its cell, asked for the text and again
    // for the icon beside it.
    NSInteger m_rowBeingDrawn = -1;
    mutable bool m_hasDrawnCellFrame = false;
    mutable NSRect m_drawnCellFrame = NSZeroRect;
    // While a row draws, its cell as prepared for it: the table prepares it to
    // draw and the cell's frame needs its size.
    NSInteger m_preparedColumn = -1;
    Ref<NSCell> m_preparedCell;
    struct BadgeLabels {
        Ref<NSColor> colour;
        std::unordered_map<NSInteger, Ref<NSAttributedString>> labels;
    };
    std::vector<BadgeLabels> m_badgeLabels;
    // The heights of plain text field cells, per text style and border.
    struct TextCellHeight {
        CGFloat size;
        bool bold, bezeled, bordered;
        CGFloat height;
    };
    mutable std::vector<TextCellHeight> m_textCellHeights;
};
