// Array controllers as observers of "arrangedObjects" see them: a new
// content as a setting, insertions, removals and replacements with their
// indexes, also when a bound model reports them of its own array.
#include <gtest/gtest.h>

#include "AppKit/NSArrayController.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSNumber.h"

namespace {

// Remembers each notice's kind and indexes.
class ArrangedRecorder : public NSObject {
    NS_OBJECT(ArrangedRecorder, NSObject)
protected:
    ArrangedRecorder() = default;

public:
    // Each entry is the change kind's number as text, then, if the change carries an index set, a
    // colon and the indexes in ascending order joined by commas. For example, an insertion at 0
    // and 2 reads "2:0,2", and a setting, which has no indexes, reads "1".
    std::vector<std::string> notices;  // "kind:1,2"
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>&, const Id&, const Ref<NSDictionary>& change,
                                                     void*) override
    {
        std::string text = change->objectForKey(NSKeyValueChangeKindKey)->description()->UTF8String();
        // Only changes that carry an index set get the colon and list; a setting of the whole
        // content leaves the notice as the kind alone.
        if (auto indexes = dynamic_ref_cast<NSIndexSet>(change->objectForKey(NSKeyValueChangeIndexesKey))) {
            text += ":";
            indexes->enumerateIndexesUsingBlock([&](NSUInteger i, bool*) {
                // A comma goes in before every index but the first, because the colon is still the
                // last character when the first index comes.
                if (text.back() != ':') text += ",";
                text += std::to_string(i);
            });
        }
        notices.push_back(text);
    }
};

// A model with a to-many "items" it changes in place, announcing each change.
class ItemsModel : public NSObject {
    NS_OBJECT(ItemsModel, NSObject)
protected:
    ItemsModel() = default;

public:
    static void describeClass(NSClassMembers<ItemsModel>& m)
    {
        // Registering "items" is what lets setValueForKey and the controller's content binding
        // reach the getter and setter below.
        m.property("items", &ItemsModel::items, &ItemsModel::setItems);
    }
    Ref<NSArray> items() const { return m_items; }
    // The setter copies into a new mutable array, so later in-place changes touch the model's own
    // copy and never the caller's array.
    void setItems(const Ref<NSArray>& items) { m_items = NSMutableArray::arrayWithArray(items); }
    void replaceItem(NSUInteger index, const Id& object)
    {
        auto at = NSIndexSet::indexSetWithIndex(index);
        // The will/did pair around the mutation, with the same kind and index set, is what makes
        // observers hear a replacement at that index rather than a new setting.
        willChangeValuesAtIndexesForKey(NSKeyValueChangeReplacement, at, "items"_ns);
        m_items->replaceObjectAtIndex(index, object);
        didChangeValuesAtIndexesForKey(NSKeyValueChangeReplacement, at, "items"_ns);
    }
    void insertItem(const Id& object, NSUInteger index)
    {
        auto at = NSIndexSet::indexSetWithIndex(index);
        willChangeValuesAtIndexesForKey(NSKeyValueChangeInsertion, at, "items"_ns);
        m_items->insertObject(object, index);
        didChangeValuesAtIndexesForKey(NSKeyValueChangeInsertion, at, "items"_ns);
    }

private:
    // Starts as an empty mutable array, so the in-place methods work even before setItems is
    // called.
    Ref<NSMutableArray> m_items = NSMutableArray::array();
};

Ref<NSArray> letters(std::initializer_list<const char*> list)
{
    std::vector<Id> out;
    for (const char* s : list) out.push_back(NSString::stringWithUTF8String(s));
    return NSArray::arrayWithVector(std::move(out));
}

std::string arranged(const Ref<NSArrayController>& c)
{
    // Joins the arranged strings with no separator, so "a", "d", "e" reads "ade".
    return c->arrangedObjects()->componentsJoinedByString(""_ns)->UTF8String();
}

}

NS_CLASS_DEFINE(ArrangedRecorder)
NS_CLASS_DEFINE(ItemsModel)

TEST(ArrayController, ObserversOfTheArrangedObjectsHearEachKindWithItsIndexes)
{
    auto controller = NSObject::make<NSArrayController>();
    auto recorder = NSObject::make<ArrangedRecorder>();
    controller->addObserver(recorder, "arrangedObjects"_ns, NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld,
                            nullptr);
    controller->setContent(letters({"a", "b", "c", "d", "e"}));
    controller->removeObjectsAtArrangedObjectIndexes(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(1, 2)));
    EXPECT_EQ(arranged(controller), "ade");
    auto places = NSMutableIndexSet::indexSet();
    places->addIndex(0);
    places->addIndex(2);
    controller->insertObjectsAtArrangedObjectIndexes(letters({"x", "y"}), places);
    EXPECT_EQ(arranged(controller), "xayde");
    controller->addObjects(letters({"z"}));
    controller->removeObjectAtArrangedObjectIndex(0);
    // Traced: setContent gives "1"; removing indexes 1 and 2 ("b", "c") gives "3:1,2"; inserting
    // "x" at 0 and "y" at 2 of the result gives "2:0,2"; appending "z" to five objects gives
    // "2:5"; removing index 0 gives "3:0".
    EXPECT_EQ(recorder->notices, (std::vector<std::string>{"1", "3:1,2", "2:0,2", "2:5", "3:0"}));
    // The selection stays on the same objects: "z" was selected last.
    EXPECT_EQ(controller->selectedObjects()->componentsJoinedByString(""_ns)->UTF8String(), "z");
    controller->removeObserver(recorder, "arrangedObjects"_ns);
}

TEST(ArrayController, ABoundModelsOwnChangesReachTheObserversWithTheirKind)
{
    auto model = NSObject::make<ItemsModel>();
    model->setItems(letters({"a", "b", "c"}));
    auto controller = NSObject::make<NSArrayController>();
    // The controller's content now follows the model's "items", and its own edits go back to it.
    controller->bind(NSContentArrayBinding, model, "items"_ns, nullptr);
    auto recorder = NSObject::make<ArrangedRecorder>();
    // No old or new values are asked for; the recorder reads only the kind and indexes, which
    // still come.
    controller->addObserver(recorder, "arrangedObjects"_ns, 0, nullptr);
    controller->setSelectionIndex(2);

    model->replaceItem(1, "B"_ns);
    model->insertItem("0"_ns, 0);
    model->setValueForKey(letters({"p", "q"}), "items"_ns);
    // The replacement at 1 arrives as "4:1" and the insertion at 0 as "2:0". Setting the whole
    // array by key has no indexes, so it reads "1".
    EXPECT_EQ(recorder->notices, (std::vector<std::string>{"4:1", "2:0", "1"}));
    EXPECT_EQ(arranged(controller), "pq");

    // Adding through the controller writes the model's array.
    controller->addObject("r"_ns);
    EXPECT_EQ(model->items()->componentsJoinedByString(""_ns)->UTF8String(), "pqr");
    controller->removeObserver(recorder, "arrangedObjects"_ns);
    controller->unbind(NSContentArrayBinding);
}

TEST(ArrayController, TheSelectionIndexCanBeSetByKey)
{
    auto controller = NSObject::make<NSArrayController>();
    controller->setContent(letters({"a", "b", "c"}));
    // The value goes in as an NSNumber and comes back out as the unsigned selectionIndex.
    controller->setValueForKey(NSNumber::numberWithInteger(2), "selectionIndex"_ns);
    EXPECT_EQ(controller->selectionIndex(), 2u);
    // NSNotFound, passed as an unsigned number, is taken as no selection rather than an index out
    // of range.
    controller->setValueForKey(NSNumber::numberWithUnsignedInteger(NSUInteger(NSNotFound)), "selectionIndex"_ns);
    EXPECT_EQ(controller->selectionIndex(), NSUInteger(NSNotFound));
}
