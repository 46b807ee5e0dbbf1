#pragma once
// A controller of a list: its content (an array, or the array a
// "contentArray" binding delivers), the arranged objects (here the content
// in its own order: no sorting, no filtering) and a selection of indexes.
// Observers of "arrangedObjects" hear a new content as a setting (kind 1)
// and insertions, removals and replacements (kinds 2 to 4) with their
// indexes: those made through the controller, and those a model bound to
// "contentArray" reports of its own array. Observers of "selectionIndexes"
// (and of "selectionIndex" and "selectedObjects", which follow it) hear
// every change of the selection; "selectionIndex" can be set by key, so a
// pop-up button's "selectedIndex" binding writes its choice back. Adding or
// removing through the controller writes the new array back to a bound
// model.
#include "AppKit/NSObjectController.h"
#include "Foundation/NSIndexSet.h"
#include "Foundation/NSKeyValueBinding.h"

class NSArrayController : public NSObjectController, public NSBindingChangeReceiver {
    NS_OBJECT(NSArrayController, NSObjectController)
protected:
    NSArrayController() = default;

public:
    Id initWithContent(const Id& content) override;
    static void initialize();

    // Any array (nil: empty). The selection keeps the indexes still in range.
    void setContent(const Id& content) override;
    Ref<NSArray> arrangedObjects() const;

    Ref<NSIndexSet> selectionIndexes() const { return m_selectionIndexes; }
    // Indexes past the end are dropped; answers whether the selection changed.
    bool setSelectionIndexes(const Ref<NSIndexSet>& indexes);
    // The first selected index, NSNotFound when none.
    NSUInteger selectionIndex() const;
    bool setSelectionIndex(NSUInteger index);
    Ref<NSArray> selectedObjects() const override;
    // Selects the arranged objects equal to those given.
    bool setSelectedObjects(const Ref<NSArray>& objects);

    // Content not empty and a selection.
    bool canRemove() const override;
    // Appends and selects the object.
    void addObject(const Id& object) override;
    void insertObjectAtArrangedObjectIndex(const Id& object, NSUInteger index);
    void removeObject(const Id& object) override;
    void removeObjectAtArrangedObjectIndex(NSUInteger index);
    // Several at once, announced as one change of all their indexes.
    void addObjects(const Ref<NSArray>& objects);
    // The objects go to the given indexes of the arrangement after the
    // insertion (as many indexes as objects).
    void insertObjectsAtArrangedObjectIndexes(const Ref<NSArray>& objects, const Ref<NSIndexSet>& indexes);
    void removeObjectsAtArrangedObjectIndexes(const Ref<NSIndexSet>& indexes);

    bool takeBoundChange(const Ref<NSString>& binding, const Id& value, NSUInteger kind,
                         const Ref<NSIndexSet>& indexes) override;

    static void describeClass(NSClassMembers<NSArrayController>& m);

private:
    Ref<NSMutableArray> list() const;
    // Writes the list back to the model of a "contentArray" binding.
    void writeBack();
    void changeSelection(const Ref<NSIndexSet>& indexes);
    void changeSelectionIndex(NSUInteger index) { setSelectionIndex(index); }
    // Keeps the selection on the same objects after an insertion or removal
    // at these indexes.
    void moveSelectionOver(const Ref<NSIndexSet>& indexes, bool inserted);

    Ref<NSIndexSet> m_selectionIndexes = NSIndexSet::indexSet();
};
