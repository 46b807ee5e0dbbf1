// The content and selection bindings of pop-up buttons.
#include "AppKit/NSPopUpButton.h"

#include "AppKit/NSObjectController.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSKeyValueBinding.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"

namespace {

// A value that is not an array, such as NSNull or a placeholder string, counts as nil, so the
// binding acts as if it were not bound.
Ref<NSArray> arrayOrNil(const Id& value) { return dynamic_ref_cast<NSArray>(value); }

Ref<NSString> titleOf(const Id& object)
{
    // nil and NSNull both produce an empty title instead of the text "<null>".
    if (!object || object == Id(NSNull::null())) return ""_ns;
    return object->description();
}

}  // namespace

void NSPopUpButton::setContent(const Id& content)
{
    m_content = arrayOrNil(content);
    rebuildBoundItems();
}

void NSPopUpButton::setContentObjects(const Id& objects)
{
    m_contentObjects = arrayOrNil(objects);
    rebuildBoundItems();
}

void NSPopUpButton::setContentValues(const Id& values)
{
    m_contentValues = arrayOrNil(values);
    rebuildBoundItems();
}

// The items follow the bound arrays: one per content object, or per value or
// represented object when only those are bound. Items are made directly so
// that equal titles stay apart and indexes match the content.
void NSPopUpButton::rebuildBoundItems()
{
    auto c = popUpCell();
    if (!c) return;
    // The item count comes from "content" if it is bound, else from "contentValues", else from
    // "contentObjects". For example, with 3 values and 5 objects the button gets 3 items and
    // objects 3 and 4 are ignored. With 5 values and 3 objects, items 3 and 4 get nil as their
    // represented object.
    const Ref<NSArray>& counted = m_content ? m_content : m_contentValues ? m_contentValues : m_contentObjects;
    const NSUInteger n = counted ? counted->count() : 0;
    auto at = [](const Ref<NSArray>& array, NSUInteger i) -> Id {
        return array && i < array->count() ? array->objectAtIndex(i) : nullptr;
    };
    c->removeAllItems();
    auto menu = c->menu();
    for (NSUInteger i = 0; i < n; ++i) {
        // Titles come from the values when they are bound, otherwise from the description of each
        // counted object.
        auto title = m_contentValues ? titleOf(at(m_contentValues, i)) : titleOf(at(counted, i));
        auto item = NSMenuItem::itemWithTitle(title, {}, ""_ns);
        item->setRepresentedObject(m_contentObjects ? at(m_contentObjects, i) : at(m_content, i));
        menu->addItem(item);
    }
    // removeAllItems cleared the selection. A bound selection is applied again from the last index
    // received, while an unbound pop-up falls back to its first item.
    if (m_hasBoundSelection) applyBoundSelection();
    else if (!pullsDown() && n > 0) c->selectItemAtIndex(0);
    setNeedsDisplay(true);
}

// No selection reads back as -1.
Id NSPopUpButton::selectedIndexValue() const { return NSNumber::numberWithInteger(indexOfSelectedItem()); }

void NSPopUpButton::setSelectedIndexValue(const Id& value)
{
    m_hasBoundSelection = true;
    // A string value is the multiple-values placeholder. A number is an index. Any other value,
    // including nil, selects nothing.
    m_boundPlaceholder = dynamic_ref_cast<NSString>(value);
    auto number = dynamic_ref_cast<NSNumber>(value);
    NSInteger index = number ? number->integerValue() : -1;
    // Both a negative index and NSNotFound mean no selection.
    if (index < 0 || index == NSNotFound) index = -1;
    m_boundIndex = index;
    applyBoundSelection();
}

void NSPopUpButton::applyBoundSelection()
{
    auto c = popUpCell();
    if (!c) return;
    if (m_boundPlaceholder) {
        // The placeholder stands for several values: shown, chosen from nothing.
        c->setTitle(m_boundPlaceholder);
        auto info = infoForBinding(NSSelectedIndexBinding);
        auto options = info ? dynamic_ref_cast<NSDictionary>(info->objectForKey(NSOptionsKey)) : nullptr;
        auto allows =
            options
                ? dynamic_ref_cast<NSNumber>(options->objectForKey(NSAllowsEditingMultipleValuesSelectionBindingOption))
                : nullptr;
        // The button is disabled only when the option is explicitly NO and it is currently
        // enabled. The flag records that this code disabled it, so the else branch re-enables only
        // a button it disabled itself.
        if (allows && !allows->boolValue() && isEnabled()) {
            m_disabledForMultipleValues = true;
            setEnabled(false);
        }
    } else {
        // An index past the end, such as 4 on three items, becomes -1 and selects nothing; it is
        // kept in m_boundIndex for the next rebuild.
        c->selectItemAtIndex(m_boundIndex < numberOfItems() ? m_boundIndex : -1);
        if (m_disabledForMultipleValues) {
            m_disabledForMultipleValues = false;
            setEnabled(true);
        }
    }
    setNeedsDisplay(true);
}

void NSPopUpButton::didChooseItem()
{
    auto info = infoForBinding(NSSelectedIndexBinding);
    if (!info) return;
    auto observed = info->objectForKey(NSObservedObjectKey);
    auto keyPath = dynamic_ref_cast<NSString>(info->objectForKey(NSObservedKeyPathKey));
    if (!observed || !keyPath) return;
    const NSInteger index = indexOfSelectedItem();
    // When nothing is selected the bound key path receives NSNotFound, so -1 is never written as
    // an unsigned value.
    observed->setValueForKeyPath(
        NSNumber::numberWithUnsignedInteger(index < 0 ? NSUInteger(NSNotFound) : NSUInteger(index)), keyPath);
}
