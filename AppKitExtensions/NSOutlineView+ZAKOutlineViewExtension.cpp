/*
 * Outline view behaviour installed for every outline view of the process, plus selection by item.
 * Static initialisation registers five hooks with NSOutlineView. Each hook gets the view, the
 * event, notification or drag info, and a callable `own` for the view's usual handling, which it
 * may call, replace or skip. Most hooks look up the delegate as a ZAKOutlineViewExtensionDelegate
 * through a dynamic cast, so a delegate that does not derive from it only sees the view's usual
 * behaviour. The public functions map between selected rows and the items shown in them.
 */
#include "AppKitExtensions/NSOutlineView+ZAKOutlineViewExtension.h"

#include <utility>
#include <vector>

#include "AppKit/NSText.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSIndexSet.h"
#include "Foundation/NSNumber.h"

namespace {

// The characters of the handled keys as charactersIgnoringModifiers reports them: DEL and AppKit's
// function-key codes for the arrows and forward delete.
constexpr unichar kDelete = 0x7F;
constexpr unichar kLeftArrow = 0xF702;
constexpr unichar kRightArrow = 0xF703;
constexpr unichar kForwardDelete = 0xF728;

// Without an event or with an empty string this answers 0, which matches no handled key, so
// keyDown passes the event on to `own`.
unichar firstCharacter(const Ref<NSEvent>& event)
{
    auto characters = event ? event->charactersIgnoringModifiers() : nullptr;
    return characters && characters->length() ? characters->characterAtIndex(0) : 0;
}

// The item of the one selected row, or nil.
Id onlySelectedItem(NSOutlineView* outlineView)
{
    return outlineView->numberOfSelectedRows() == 1 ? outlineView->itemAtRow(outlineView->selectedRow()) : nullptr;
}

void keyDown(NSOutlineView* outlineView, const Ref<NSEvent>& event, const std::function<void()>& own)
{
    // The reference holds the view for the whole call, including any delegate code run from it.
    Ref<NSOutlineView> keep(outlineView);
    const unichar key = firstCharacter(event);
    // An arrow key is always consumed: with several or no rows selected, or an item that cannot
    // change, nothing happens and `own` is not called.
    if (key == kLeftArrow) {
        const Id item = onlySelectedItem(outlineView);
        if (item && outlineView->isExpandable(item) && outlineView->isItemExpanded(item))
            outlineView->collapseItem(item);
        return;
    }
    if (key == kRightArrow) {
        const Id item = onlySelectedItem(outlineView);
        if (item && outlineView->isExpandable(item)) outlineView->expandItem(item);
        return;
    }
    // The extension delegate is asked first; if it answers false and the delegate is not an
    // outline view, the key falls through to the usual handling.
    if (key == kDelete || key == kForwardDelete) {
        const Id delegate = outlineView->delegate();
        if (auto* d = dynamic_cast<ZAKOutlineViewExtensionDelegate*>(delegate.get());
            d && d->outlineViewDidReceiveDelete(outlineView, event))
            return;
        // An outline view answers the message itself.
        if (auto other = dynamic_ref_cast<NSOutlineView>(delegate)) {
            NSOutlineViewAppKitExt::outlineViewDidReceiveDelete(other.get(), outlineView, event);
            return;
        }
    }
    own();
}

ZAKOutlineViewExtensionDelegate* extensionDelegate(NSOutlineView* outlineView)
{
    return dynamic_cast<ZAKOutlineViewExtensionDelegate*>(outlineView->delegate().get());
}

// The view's own menu is never used: without an extension delegate, or for a click outside any
// cell, the answer is nil.
Id menuForEvent(NSOutlineView* outlineView, const Ref<NSEvent>& event, const std::function<Id()>&)
{
    auto* d = extensionDelegate(outlineView);
    if (!d) return nullptr;
    const NSPoint p = outlineView->convertPointFromView(event->locationInWindow(), nullptr);
    const NSInteger column = outlineView->columnAtPoint(p);
    const NSInteger row = outlineView->rowAtPoint(p);
    if (column < 0 || row < 0) return nullptr;
    // A delegate that leaves the default answers nullopt, which becomes nil.
    return d
        ->outlineViewMenuForTableColumnItem(outlineView, outlineView->tableColumns()[size_t(column)].get(),
                                            outlineView->itemAtRow(row))
        .value_or(nullptr);
}

void textDidEndEditing(NSOutlineView* outlineView, const Ref<NSNotification>& note,
                       const std::function<void(const Ref<NSNotification>&)>& own)
{
    Ref<NSOutlineView> keep(outlineView);
    auto info = note->userInfo();
    auto movement = info ? dynamic_ref_cast<NSNumber>(info->objectForKey(NSTextMovementUserInfoKey)) : nullptr;
    // Only a Return movement is rewritten; Tab, Backtab and notifications without a movement pass
    // through untouched.
    if (!movement || movement->integerValue() != NSReturnTextMovement) return own(note);
    // Return ends the edit but does not move on to the next row.
    auto changed = NSMutableDictionary::dictionaryWithDictionary(info);
    changed->setObject(NSNumber::numberWithInteger(0), NSTextMovementUserInfoKey);
    own(NSNotification::notificationWithName(note->name(), note->object(), changed));
    // After the usual handling, the view takes first responder back so the keyboard stays on the
    // outline.
    if (auto w = outlineView->window()) w->makeFirstResponder(outlineView);
}

void draggingExited(NSOutlineView* outlineView, const Ref<NSDraggingInfo>& info, const std::function<void()>& own)
{
    Ref<NSOutlineView> keep(outlineView);
    // In both drag hooks the usual handling runs before the delegate hears of the event.
    own();
    if (auto* d = extensionDelegate(outlineView)) d->outlineViewDraggingExited(outlineView, info);
}

void concludeDragOperation(NSOutlineView* outlineView, const Ref<NSDraggingInfo>& info,
                           const std::function<void()>& own)
{
    Ref<NSOutlineView> keep(outlineView);
    own();
    if (auto* d = extensionDelegate(outlineView)) d->outlineViewConcludeDragOperation(outlineView, info);
}

// At load time: every outline view of the process behaves so.
[[maybe_unused]] const bool g_installed = [] {
    // The hooks are given positionally, in this order; registering during static initialisation
    // means they take effect as soon as the library is loaded.
    NSOutlineView::setHooks({keyDown, menuForEvent, textDidEndEditing, draggingExited, concludeDragOperation});
    return true;
}();

}

namespace NSOutlineViewAppKitExt {

Id selectedItem(NSOutlineView* outlineView) { return outlineView->itemAtRow(outlineView->selectedRow()); }

Ref<NSArray> allSelectedItems(NSOutlineView* outlineView)
{
    std::vector<Id> items;
    // Indexes come in ascending order, which keeps the items in row order.
    outlineView->selectedRowIndexes()->enumerateIndexesUsingBlock([&](NSUInteger row, bool*) {
        if (Id item = outlineView->itemAtRow(NSInteger(row))) items.push_back(item);
    });
    return NSArray::arrayWithVector(std::move(items));
}

void selectItems(NSOutlineView* outlineView, const Ref<NSArray>& items, bool extend)
{
    // The rows are gathered first and the set built from them at once.
    std::vector<NSUInteger> rows;
    if (items) {
        rows.reserve(items->count());
        for (const Id& item : items->objects())
            if (const NSInteger row = outlineView->rowForItem(item); row >= 0) rows.push_back(NSUInteger(row));
    }
    // With extend false this replaces the selection, so an empty or nil array clears it.
    outlineView->selectRowIndexes(NSIndexSet::indexSetWithIndexes(std::move(rows)), extend);
}

void outlineViewDidReceiveDelete(NSOutlineView*, NSOutlineView*, const Ref<NSEvent>&) { }

}
