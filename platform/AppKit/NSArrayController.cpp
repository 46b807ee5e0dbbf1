/*
 * Keeps a list as a mutable copy of its content, a selection of indexes into it, and the key-value
 * notices for both. Changes made through the controller run in one order: announce the change to
 * "arrangedObjects" with its indexes, change the list, announce it as done, write the new array
 * back to a bound model, then move or replace the selection. Apart from init, the selection is
 * stored only in setSelectionIndexes. That method drops indexes past the end and skips the notice
 * when nothing changed. takeBoundChange takes changes that a bound model reports of its own array,
 * with the same notices and selection moves but no write-back.
 */
#include "AppKit/NSArrayController.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSKeyValueBinding.h"
#include "Foundation/NSKeyValueObserving.h"

#include <vector>

NS_CLASS_DEFINE(NSArrayController)

void NSArrayController::describeClass(NSClassMembers<NSArrayController>& m)
{
    // Setting "selectionIndexes" or "selectionIndex" by key goes through the private void wrappers
    // changeSelection and changeSelectionIndex; "arrangedObjects" and "selectedObjects" are
    // read-only.
    m.property("contentArray", &NSArrayController::content, &NSArrayController::setContent);
    m.property("arrangedObjects", &NSArrayController::arrangedObjects);
    m.property("selectionIndexes", &NSArrayController::selectionIndexes, &NSArrayController::changeSelection);
    m.property("selectionIndex", &NSArrayController::selectionIndex, &NSArrayController::changeSelectionIndex);
    m.property("selectedObjects", &NSArrayController::selectedObjects);
}

// Registers dependent keys, so a notice for "selectionIndexes" is also heard by observers of
// "selectionIndex", "selectedObjects" and "canRemove". "selectedObjects" also follows
// "arrangedObjects".
void NSArrayController::initialize()
{
    auto follows = NSArray::arrayWithObject("selectionIndexes"_ns);
    setKeyPathsForValuesAffectingValueForKey<NSArrayController>("selectionIndex"_ns, follows);
    setKeyPathsForValuesAffectingValueForKey<NSArrayController>(
        "selectedObjects"_ns, NSArray::arrayWithObjects({"selectionIndexes"_ns, "arrangedObjects"_ns}));
    setKeyPathsForValuesAffectingValueForKey<NSArrayController>("canRemove"_ns, follows);
}

Id NSArrayController::initWithContent(const Id& content)
{
    m_selectionIndexes = NSIndexSet::indexSet();
    // A nil content becomes an empty mutable array, so the controller starts with a list to insert
    // into.
    return NSObjectController::initWithContent(content ? content : Id(NSMutableArray::array()));
}

// Unchecked cast: setContent and takeBoundChange store only NSMutableArray copies in m_content.
Ref<NSMutableArray> NSArrayController::list() const { return static_ref_cast<NSMutableArray>(m_content); }

void NSArrayController::setContent(const Id& content)
{
    auto array = dynamic_ref_cast<NSArray>(content);
    willChangeValueForKey("arrangedObjects"_ns);
    // Content that is not an NSArray, such as a dictionary or nil, gives an empty list. An array
    // is copied, so later changes to the caller's array do not reach the controller.
    m_content = array ? NSMutableArray::arrayWithArray(array) : NSMutableArray::array();
    didChangeValueForKey("arrangedObjects"_ns);
    // Indexes past the new end are no longer selected.
    const NSUInteger n = list()->count();
    // Example: with 5 objects and selection {1, 4, 7}, the last index 7 is at least 5, so 5
    // through the top of the range are removed and {1, 4} is kept.
    if (m_selectionIndexes && m_selectionIndexes->count() && m_selectionIndexes->lastIndex() >= n) {
        auto kept = NSMutableIndexSet::indexSet();
        kept->addIndexes(m_selectionIndexes);
        kept->removeIndexesInRange(NSMakeRange(n, NSUIntegerMax - n));
        changeSelection(kept);
    }
}

Ref<NSArray> NSArrayController::arrangedObjects() const
{
    // Hands out a new immutable copy, so callers cannot change the controller's list through it.
    return m_content ? NSArray::arrayWithArray(list()) : NSArray::array();
}

void NSArrayController::changeSelection(const Ref<NSIndexSet>& indexes) { setSelectionIndexes(indexes); }

// A null set clears the selection. The stored set is an immutable copy of the clamped indexes.
bool NSArrayController::setSelectionIndexes(const Ref<NSIndexSet>& indexes)
{
    auto valid = NSMutableIndexSet::indexSet();
    const NSUInteger n = m_content ? list()->count() : 0;
    if (indexes) {
        valid->addIndexes(indexes);
        // Removes every index from n upward, because the range ends at NSUIntegerMax. Example:
        // with 3 objects, {0, 2, 5} becomes {0, 2}. The guard avoids an empty range when n is
        // NSUIntegerMax.
        if (n < NSUIntegerMax) valid->removeIndexesInRange(NSMakeRange(n, NSUIntegerMax - n));
    }
    // An equal selection sends no notice and answers false, so observers do not hear repeated
    // settings.
    if (m_selectionIndexes && m_selectionIndexes->isEqualToIndexSet(valid)) return false;
    willChangeValueForKey("selectionIndexes"_ns);
    m_selectionIndexes = NSIndexSet::indexSetWithIndexSet(valid);
    didChangeValueForKey("selectionIndexes"_ns);
    return true;
}

NSUInteger NSArrayController::selectionIndex() const
{
    return m_selectionIndexes->count() ? m_selectionIndexes->firstIndex() : NSUInteger(NSNotFound);
}

bool NSArrayController::setSelectionIndex(NSUInteger index)
{
    // NSNotFound clears the selection. An index past the end is dropped by setSelectionIndexes,
    // which also leaves an empty selection.
    return setSelectionIndexes(index == NSUInteger(NSNotFound) ? NSIndexSet::indexSet()
                                                               : NSIndexSet::indexSetWithIndex(index));
}

Ref<NSArray> NSArrayController::selectedObjects() const
{
    if (!m_content) return NSArray::array();
    // The selection is kept within the list's count by setSelectionIndexes and setContent, so
    // every index names an object.
    return list()->objectsAtIndexes(m_selectionIndexes);
}

bool NSArrayController::setSelectedObjects(const Ref<NSArray>& objects)
{
    auto indexes = NSMutableIndexSet::indexSet();
    const NSUInteger n = objects ? objects->count() : 0;
    for (NSUInteger i = 0; i < n; ++i) {
        // indexOfObject finds the first equal object. Duplicates in the list select only their
        // first copy, and objects not in the list are skipped.
        const NSUInteger at = list()->indexOfObject(objects->objectAtIndex(i));
        if (at != NSUInteger(NSNotFound)) indexes->addIndex(at);
    }
    return setSelectionIndexes(indexes);
}

// Needs an editable controller, a non-empty list and at least one selected index.
bool NSArrayController::canRemove() const { return m_editable && list()->count() > 0 && m_selectionIndexes->count(); }

// Appending is insertion at index count, so the new object is also announced, written back and
// selected.
void NSArrayController::addObject(const Id& object) { insertObjectAtArrangedObjectIndex(object, list()->count()); }

void NSArrayController::insertObjectAtArrangedObjectIndex(const Id& object, NSUInteger index)
{
    if (!object || !m_editable) return;
    // An index past the end appends: inserting at 10 into 3 objects inserts at 3.
    index = std::min(index, list()->count());
    auto at = NSIndexSet::indexSetWithIndex(index);
    willChangeValuesAtIndexesForKey(NSKeyValueChangeInsertion, at, "arrangedObjects"_ns);
    list()->insertObject(object, index);
    didChangeValuesAtIndexesForKey(NSKeyValueChangeInsertion, at, "arrangedObjects"_ns);
    writeBack();
    // The selection is replaced by the single inserted index; earlier selected objects are
    // deselected.
    setSelectionIndexes(at);  // inserted objects are selected
}

void NSArrayController::addObjects(const Ref<NSArray>& objects)
{
    const NSUInteger n = objects ? objects->count() : 0;
    if (n == 0) return;
    // The new objects take the indexes just past the end. Example: adding 2 objects to a list of 3
    // uses {3, 4}.
    insertObjectsAtArrangedObjectIndexes(objects,
                                         NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(list()->count(), n)));
}

void NSArrayController::insertObjectsAtArrangedObjectIndexes(const Ref<NSArray>& objects,
                                                             const Ref<NSIndexSet>& indexes)
{
    // Requires one index per object. An empty insertion, or one into a read-only controller, does
    // nothing and sends no notice.
    if (!m_editable || !objects || !indexes || objects->count() != indexes->count() || objects->count() == 0) return;
    // Every index must be a place in the list as it grows.
    if (indexes->lastIndex() >= list()->count() + objects->count()) return;
    willChangeValuesAtIndexesForKey(NSKeyValueChangeInsertion, indexes, "arrangedObjects"_ns);
    // Each object lands at its given index in the grown list, in the order of the index set.
    list()->insertObjects(objects, indexes);
    didChangeValuesAtIndexesForKey(NSKeyValueChangeInsertion, indexes, "arrangedObjects"_ns);
    writeBack();
    setSelectionIndexes(indexes);
}

void NSArrayController::removeObjectsAtArrangedObjectIndexes(const Ref<NSIndexSet>& indexes)
{
    // The index set is sorted, so checking its last index proves that every index names an
    // existing object.
    if (!m_editable || !indexes || indexes->count() == 0 || indexes->lastIndex() >= list()->count()) return;
    // One copy is used for the notices, the removal and the selection move, so all three see the
    // same indexes.
    auto removed = NSIndexSet::indexSetWithIndexSet(indexes);
    willChangeValuesAtIndexesForKey(NSKeyValueChangeRemoval, removed, "arrangedObjects"_ns);
    list()->removeObjectsAtIndexes(removed);
    didChangeValuesAtIndexesForKey(NSKeyValueChangeRemoval, removed, "arrangedObjects"_ns);
    writeBack();
    moveSelectionOver(removed, false);
}

// Indexes are final positions for an insertion and old positions for a removal. The result is
// clamped and announced through setSelectionIndexes.
void NSArrayController::moveSelectionOver(const Ref<NSIndexSet>& indexes, bool inserted)
{
    auto kept = NSMutableIndexSet::indexSet();
    // Walk down so that earlier shifts do not move later indexes twice.
    std::vector<NSUInteger> changed;
    indexes->enumerateIndexesUsingBlock([&](NSUInteger i, bool*) { changed.push_back(i); });
    kept->addIndexes(m_selectionIndexes);
    if (inserted) {
        // Ascending shifts fit insertion indexes given as final positions. Example: selection {1,
        // 3} with insertions at {1, 2}: the shift at 1 gives {2, 4}, and the shift at 2 gives {3,
        // 5}. The objects once at 1 and 3 now sit at 3 and 5.
        for (NSUInteger i : changed) kept->shiftIndexesStartingAtIndex(i, 1);
    } else {
        // Example: selection {1, 3, 4} with removals at {1, 3}. Taking 3 first gives {1, 3}, then
        // taking 1 gives {2}, which is where the object once at 4 now sits.
        for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
            kept->removeIndex(*it);
            kept->shiftIndexesStartingAtIndex(*it + 1, -1);
        }
    }
    setSelectionIndexes(kept);
}

// Answers false, changing nothing, for any binding other than "contentArray", a value that is not
// an array, a null index set, or a controller with no content.
bool NSArrayController::takeBoundChange(const Ref<NSString>& binding, const Id& value, NSUInteger kind,
                                        const Ref<NSIndexSet>& indexes)
{
    auto array = dynamic_ref_cast<NSArray>(value);
    if (!binding || !binding->isEqualToString(NSContentArrayBinding) || !array || !indexes || !m_content) return false;
    const NSUInteger before = list()->count(), after = array->count(), n = indexes->count();
    // A report that does not fit the list as it stands is taken as a new content.
    const bool fits = (kind == NSKeyValueChangeInsertion && after == before + n && indexes->lastIndex() < after) ||
                      (kind == NSKeyValueChangeRemoval && before == after + n && indexes->lastIndex() < before) ||
                      (kind == NSKeyValueChangeReplacement && before == after && indexes->lastIndex() < after);
    if (!fits) return false;
    auto changed = NSIndexSet::indexSetWithIndexSet(indexes);
    willChangeValuesAtIndexesForKey(kind, changed, "arrangedObjects"_ns);
    // The model's array is copied in, and nothing is written back, because the array came from the
    // bound model.
    m_content = NSMutableArray::arrayWithArray(array);
    didChangeValuesAtIndexesForKey(kind, changed, "arrangedObjects"_ns);
    // A replacement keeps the count and the positions, so the selection stays on the same indexes.
    if (kind != NSKeyValueChangeReplacement) moveSelectionOver(changed, kind == NSKeyValueChangeInsertion);
    return true;
}

void NSArrayController::removeObject(const Id& object)
{
    // Only the first equal object is removed. An object not in the list changes nothing.
    const NSUInteger index = list()->indexOfObject(object);
    if (index != NSUInteger(NSNotFound)) removeObjectAtArrangedObjectIndex(index);
}

void NSArrayController::removeObjectAtArrangedObjectIndex(NSUInteger index)
{
    if (!m_editable || index >= list()->count()) return;
    auto at = NSIndexSet::indexSetWithIndex(index);
    willChangeValuesAtIndexesForKey(NSKeyValueChangeRemoval, at, "arrangedObjects"_ns);
    list()->removeObjectAtIndex(index);
    didChangeValuesAtIndexesForKey(NSKeyValueChangeRemoval, at, "arrangedObjects"_ns);
    writeBack();
    // The selection closes up over the removed element.
    auto kept = NSMutableIndexSet::indexSet();
    kept->addIndexes(m_selectionIndexes);
    // Example: selection {0, 2, 3} and removal at 2: removing 2 gives {0, 3}, and shifting from 3
    // down by one gives {0, 2}.
    kept->removeIndex(index);
    kept->shiftIndexesStartingAtIndex(index + 1, -1);
    setSelectionIndexes(kept);
}

void NSArrayController::writeBack()
{
    // With no "contentArray" binding, or binding info lacking an observed object or a key path,
    // nothing is written.
    auto info = infoForBinding(NSContentArrayBinding);
    if (!info) return;
    auto observed = info->objectForKey(NSObservedObjectKey);
    auto keyPath = dynamic_ref_cast<NSString>(info->objectForKey(NSObservedKeyPathKey));
    if (!observed || !keyPath) return;
    // The model receives an immutable copy, not the controller's mutable list.
    observed->setValueForKeyPath(NSArray::arrayWithArray(list()), keyPath);
}
