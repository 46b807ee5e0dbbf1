#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorListField.h"

#include "AppKit/NSObjectController.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSNumber.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorListField)

using ListField = ZAKTextViewInspectorListField;
using Field = ZAKTextViewInspectorField;

namespace {

const Ref<NSString> kArrangedObjects = "arrangedObjects"_ns;

std::vector<NSUInteger> indexesOf(const Ref<NSDictionary>& change)
{
    std::vector<NSUInteger> out;
    if (auto indexes = dynamic_ref_cast<NSIndexSet>(change->objectForKey(NSKeyValueChangeIndexesKey)))
        indexes->enumerateIndexesUsingBlock([&](NSUInteger i, bool*) { out.push_back(i); });
    return out;
}

}

// --- Rows ---

Ref<Field> ZAKTextViewInspectorListField::insertRowAtIndex(NSUInteger index,
                                                           const Ref<ZAKTextViewInspectorFieldLabel>& label)
{
    if (!m_entryFieldTemplate) return nullptr;
    Ref<ListField> self(this);
    auto row = dynamic_ref_cast<Field>(m_entryFieldTemplate->copy());
    index = std::min(index, fieldCount());
    insertField(row, index);
    row->setLabel(label);
    if (auto* d = fieldDelegate()) d->listFieldDidInsertRowAtIndex(self, row, index);
    return row;
}

void ZAKTextViewInspectorListField::removeRowAtIndex(NSUInteger index)
{
    auto row = rowAtIndex(index);
    if (!row) return;
    Ref<ListField> self(this);
    removeFieldAtIndex(index);
    if (auto* d = fieldDelegate()) d->listFieldDidRemoveRowAtIndex(self, row, index);
}

void ZAKTextViewInspectorListField::removeRow(const Ref<Field>& row) { removeRowAtIndex(indexOfField(row)); }

void ZAKTextViewInspectorListField::removeAllRows()
{
    for (const Id& object : allRows()->snapshot())
        if (auto row = dynamic_ref_cast<Field>(object)) removeRow(row);
}

// --- The controller ---

void ZAKTextViewInspectorListField::bindToObject(const Id& object, const Ref<NSString>& controllerKey,
                                                 const Ref<NSString>& modelKeyPathForValue,
                                                 const Ref<NSString>& modelKeyPathForLabel)
{
    m_observableObject = object;
    m_controllerKey = controllerKey;
    m_modelKeyPathForValue = modelKeyPathForValue;
    m_modelKeyPathForLabel = modelKeyPathForLabel;
    auto controller = dynamic_ref_cast<NSObjectController>(object);
    if (controller && controller->managedObjectContext()) setManagedObjectContext(controller->managedObjectContext());
    if (object)
        object->addObserver(Ref<ListField>(this), kArrangedObjects,
                            NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld, nullptr);
}

void ZAKTextViewInspectorListField::unbind()
{
    if (m_observableObject) m_observableObject->removeObserver(Ref<ListField>(this), kArrangedObjects);
    m_observableObject = nullptr;
    m_controllerKey = m_modelKeyPathForValue = m_modelKeyPathForLabel = nullptr;
}

bool ZAKTextViewInspectorListField::canAdd() const
{
    auto controller = dynamic_ref_cast<NSObjectController>(m_observableObject);
    return controller && controller->canAdd();
}

bool ZAKTextViewInspectorListField::canRemove() const
{
    auto controller = dynamic_ref_cast<NSObjectController>(m_observableObject);
    return controller && controller->canRemove();
}

NSUInteger ZAKTextViewInspectorListField::rowIndexForArrangedIndex(NSUInteger arranged) const
{
    NSUInteger seen = 0, after = 0;
    for (NSUInteger i = 0; i < fieldCount(); ++i) {
        auto row = rowAtIndex(i);
        if (!row || !row->value()) continue;
        if (seen++ == arranged) return i;
        after = i + 1;
    }
    return after;
}

Ref<NSArray> ZAKTextViewInspectorListField::content() const
{
    if (!m_observableObject || !m_controllerKey) return nullptr;
    return dynamic_ref_cast<NSArray>(m_observableObject->valueForKey(m_controllerKey));
}

bool ZAKTextViewInspectorListField::isEnabled() const
{
    if (!ZAKTextViewInspectorCompoundField::isEnabled()) return false;
    auto list = content();
    auto controller = dynamic_ref_cast<NSObjectController>(m_observableObject);
    return !(list && list->count() > 0 && controller && (!controller->canAdd() || !controller->canRemove()));
}

void ZAKTextViewInspectorListField::setValue(const Id& value)
{
    auto values = dynamic_ref_cast<NSArray>(value);
    if (!values) return;
    removeAllFields();
    if (values->count() > 0 && m_entryFieldTemplate) {
        auto elements = values;
        if (dynamic_ref_cast<NSArray>(values->objectAtIndex(0)))
            elements = dynamic_ref_cast<NSArray>(values->valueForKeyPath("@distinctUnionOfArrays.self"_ns));
        for (NSUInteger i = 0; elements && i < elements->count(); ++i)
            addField(dynamic_ref_cast<Field>(m_entryFieldTemplate->copy()));
    }
    ZAKTextViewInspectorCompoundField::setValue(values);
}

void ZAKTextViewInspectorListField::prepareRow(const Ref<Field>& row, bool editable, bool enabled, const Id& object)
{
    if (!row) return;
    row->setIsEditable(editable);
    row->setIsEnabled(enabled);
    if (object) row->bind("value"_ns, object, "self"_ns, nullptr);
}

void ZAKTextViewInspectorListField::observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id&,
                                                                                const Ref<NSDictionary>& change, void*)
{
    if (!keyPath || !keyPath->isEqualToString(kArrangedObjects)) return;
    Ref<ListField> self(this);
    const bool editable = isEditable(), enabled = isEnabled();
    // Editing in a row that is about to change ends first.
    for (const Id& object : allRows()->snapshot()) {
        auto row = dynamic_ref_cast<ZAKTextViewInspectorViewField>(object);
        auto view = row ? row->view() : nullptr;
        auto w = view ? view->window() : nullptr;
        if (!w) continue;
        auto first = dynamic_ref_cast<NSView>(w->firstResponder());
        if (first && (first == view || first->isDescendantOf(view))) w->makeFirstResponder(nullptr);
    }
    auto kind = dynamic_ref_cast<NSNumber>(change->objectForKey(NSKeyValueChangeKindKey));
    auto list = content();
    auto objectAt = [&](NSUInteger i) { return list && i < list->count() ? list->objectAtIndex(i) : nullptr; };
    switch (kind ? kind->unsignedIntegerValue() : 0) {
    case NSKeyValueChangeSetting: {
        for (const Id& object : allRows()->snapshot())
            if (auto row = dynamic_ref_cast<Field>(object)) row->unbind("value"_ns);
        removeAllRows();
        if (list && list->count() > 0) {
            auto left = m_defaultLabels ? NSMutableArray::arrayWithArray(m_defaultLabels) : NSMutableArray::array();
            for (const Id& object : list->snapshot()) {
                auto row = addRow();
                prepareRow(row, editable, enabled, object);
                if (row && row->label()) left->removeObject(row->label());
            }
            for (const Id& label : left->snapshot()) {
                auto row = addRow();
                if (row) row->setLabel(dynamic_ref_cast<ZAKTextViewInspectorFieldLabel>(label));
                prepareRow(row, editable, enabled, nullptr);
            }
        } else if (m_defaultLabels) {
            for (const Id& label : m_defaultLabels->snapshot()) {
                auto row = addRow();
                if (row) row->setLabel(dynamic_ref_cast<ZAKTextViewInspectorFieldLabel>(label));
                prepareRow(row, editable, enabled, nullptr);
            }
        } else {
            prepareRow(insertRowAtIndex(0), editable, enabled, nullptr);
        }
        break;
    }
    case NSKeyValueChangeInsertion:
        for (NSUInteger i : indexesOf(change))
            prepareRow(insertRowAtIndex(rowIndexForArrangedIndex(i)), editable, enabled, objectAt(i));
        break;
    case NSKeyValueChangeRemoval: {
        // Indexes of the list before the removal: the highest first keeps the others in place.
        auto indexes = indexesOf(change);
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
            const NSUInteger index = rowIndexForArrangedIndex(*it);
            if (auto row = rowAtIndex(index)) row->unbind("value"_ns);
            removeRowAtIndex(index);
        }
        break;
    }
    case NSKeyValueChangeReplacement:
        for (NSUInteger i : indexesOf(change)) {
            const NSUInteger index = rowIndexForArrangedIndex(i);
            if (auto row = rowAtIndex(index)) row->unbind("value"_ns);
            removeRowAtIndex(index);
            prepareRow(insertRowAtIndex(index), editable, enabled, objectAt(i));
        }
        break;
    default: break;
    }
}

// --- Accessors ---

void ZAKTextViewInspectorListField::setEntryFieldTemplate(const Ref<Field>& field)
{
    m_entryFieldTemplate = field ? dynamic_ref_cast<Field>(field->copy()) : nullptr;
}

void ZAKTextViewInspectorListField::setDefaultLabels(const Ref<NSArray>& labels)
{
    m_defaultLabels = labels ? NSArray::arrayWithArray(labels) : nullptr;
}
