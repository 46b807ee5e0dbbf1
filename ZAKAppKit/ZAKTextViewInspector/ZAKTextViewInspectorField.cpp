#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorField.h"

#include "AppKit/NSMenuItem.h"
#include "CoreData/NSManagedObjectModel.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSSet.h"
#include "FoundationExtensions/NSManagedObjectModel+ZAKExtensions.h"
#include "FoundationExtensions/ZAKNSObject.Extension.h"
#include "ZAKAppKit/ZAKMenuButtons/ZAKPopUpButton.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspector.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCompoundField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTextField.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorField)

using Field = ZAKTextViewInspectorField;
using Label = ZAKTextViewInspectorFieldLabel;

namespace {

Ref<NSString> copied(const Ref<NSString>& string) { return string ? NSString::stringWithString(string) : nullptr; }

bool isNull(const Id& value) { return !value || value->isEqual(NSNull::null().get()); }

}

void ZAKTextViewInspectorField::initialize()
{
    exposeBinding<Field>("value"_ns);
    exposeBinding<Field>("isValid"_ns);
}

void ZAKTextViewInspectorField::describeClass(NSClassMembers<ZAKTextViewInspectorField>& m)
{
    m.property("value", &Field::value, &Field::setValue);
    m.property("isValid", &Field::isValid, &Field::setValid);
    m.property("isEnabled", &Field::isEnabled, &Field::setIsEnabled);
    m.property("isEditable", &Field::isEditable, &Field::setIsEditable);
    m.property("isHidden", &Field::isHidden, &Field::setHidden);
    m.property("identifier", &Field::identifier, &Field::setIdentifier);
    m.property("selectedRepresentedObjectOfLabel", &Field::selectedRepresentedObjectOfLabel,
               &Field::setSelectedRepresentedObjectOfLabel);
    m.action("labelSelectionDidChange:", &Field::labelSelectionDidChange);
}

Id ZAKTextViewInspectorField::init() { return this; }

Ref<Field> ZAKTextViewInspectorField::initWithIdentifier(const Ref<NSString>& identifier,
                                                         const Ref<NSString>& placeholder, const Ref<Label>& label)
{
    init();
    setPlaceholder(placeholder);
    setDefaultPlaceholder(placeholder);
    setIdentifier(identifier);
    setLabel(label);
    m_lineFragmentRect = NSZeroRect;
    return Ref<Field>(this);
}

Ref<Field> ZAKTextViewInspectorField::initWithPropertyName(const Ref<NSString>& propertyName,
                                                           const Ref<NSEntityDescription>& entity)
{
    Ref<Label> label;
    Ref<NSString> placeholder;
    if (propertyName) {
        auto model = entity ? entity->managedObjectModel() : nullptr;
        label = Label::fieldLabelWithString(
            NSManagedObjectModelFoundationExt::localizedLabelForPropertyName(model, propertyName, entity));
        placeholder =
            NSManagedObjectModelFoundationExt::localizedPlaceholderForPropertyName(model, propertyName, entity);
    }
    auto field = initWithIdentifier(propertyName, placeholder, label);
    field->setEntity(entity);
    return field;
}

// --- State and rules ---

ZAKTextViewInspectorValueState ZAKTextViewInspectorField::valueState() const
{
    auto ofCollection = [&](NSUInteger count, const Id& element) {
        if (count == 0) return ZAKTextViewInspectorNoSelection;
        if (count > 1) {
            auto text = dynamic_cast<const ZAKTextViewInspectorTextField*>(this);
            return text && text->supportMultipleValues() ? ZAKTextViewInspectorSingleValue
                                                         : ZAKTextViewInspectorMultipleValues;
        }
        return isNull(element) ? ZAKTextViewInspectorNullValue : ZAKTextViewInspectorSingleValue;
    };
    if (auto array = dynamic_ref_cast<NSArray>(m_value)) return ofCollection(array->count(), array->lastObject());
    if (auto set = dynamic_ref_cast<NSSet>(m_value)) return ofCollection(set->count(), set->anyObject());
    return isNull(m_value) ? ZAKTextViewInspectorNullValue : ZAKTextViewInspectorSingleValue;
}

bool ZAKTextViewInspectorField::shouldBeVisibleWithEditableState(bool editable)
{
    if (auto compound = compoundField(); compound && !compound->shouldBeVisibleWithEditableState(editable))
        return false;
    if (!editable && m_suppressFieldIfNotEditable) return false;
    if (m_isHidden) return false;
    if (m_conditionallySetsHidden && valueState() == ZAKTextViewInspectorNullValue) return false;
    return true;
}

void ZAKTextViewInspectorField::hasBecomeVisibleInInspector(const Ref<ZAKTextViewInspector>& inspector)
{
    m_textViewInspector = inspector;
}

bool ZAKTextViewInspectorField::isSubFieldOf(const Field* field) const
{
    if (!field) return false;
    if (field == this) return true;
    for (auto compound = compoundField(); compound; compound = compound->compoundField())
        if (compound.get() == field) return true;
    return false;
}

Ref<NSArray> ZAKTextViewInspectorField::effectiveLabelArray() const
{
    if (m_labelArray) return m_labelArray;
    auto compound = compoundField();
    return compound ? compound->effectiveLabelArray() : nullptr;
}

// --- Label choice ---

bool ZAKTextViewInspectorField::shouldDisplayLabelMenu() const
{
    auto labels = effectiveLabelArray();
    return labels && labels->count() > 1 && isEditable();
}

Ref<NSMenu> ZAKTextViewInspectorField::labelMenu()
{
    auto labels = effectiveLabelArray();
    return labels && labels->count() > 1 ? createLabelMenu() : nullptr;
}

Ref<NSMenu> ZAKTextViewInspectorField::createLabelMenu()
{
    auto labels = effectiveLabelArray();
    if (!labels) return nullptr;
    auto sorted = labels->sortedArrayUsingComparator([](const Id& a, const Id& b) {
        auto left = dynamic_ref_cast<Label>(a), right = dynamic_ref_cast<Label>(b);
        auto l = left && left->label() ? left->label() : ""_ns, r = right && right->label() ? right->label() : ""_ns;
        return static_cast<int>(l->localizedCaseInsensitiveCompare(r));
    });
    auto menu = alloc<NSMenu>()->initWithTitle(""_ns);
    for (const Id& object : sorted->objects()) {
        auto label = dynamic_ref_cast<Label>(object);
        if (!label) continue;
        auto item = alloc<NSMenuItem>()->initWithTitle(label->label() ? label->label() : ""_ns,
                                                       "labelSelectionDidChange:", ""_ns);
        item->setTarget(Ref<Field>(this));
        item->setRepresentedObject(label);
        menu->addItem(item);
    }
    return menu;
}

Ref<ZAKPopUpButton> ZAKTextViewInspectorField::labelSelectionPopup()
{
    if (m_labelSelectionPopup) return m_labelSelectionPopup;
    auto popup = static_ref_cast<ZAKPopUpButton>(alloc<ZAKPopUpButton>()->initWithFrame(NSMakeRect(0, 0, 80, 14)));
    popup->popUpCell()->setArrowPosition(NSPopUpArrowAtBottom);
    popup->setBezelStyle(NSSmallSquareBezelStyle);
    popup->setBordered(false);
    popup->setAlignment(NSTextAlignmentRight);
    popup->setControlSize(NSControlSizeSmall);
    popup->setTarget(Ref<Field>(this));
    popup->setAction("labelSelectionDidChange:");
    if (auto menu = labelMenu()) popup->setMenu(menu);
    m_labelSelectionPopup = popup;
    return popup;
}

void ZAKTextViewInspectorField::labelSelectionDidChange(const Id& sender)
{
    Ref<NSMenuItem> item = dynamic_ref_cast<NSMenuItem>(sender);
    if (auto popup = dynamic_ref_cast<NSPopUpButton>(sender)) item = popup->selectedItem();
    auto chosen = item ? dynamic_ref_cast<Label>(item->representedObject()) : nullptr;
    if (!chosen || chosen == m_label) return;
    Ref<Field> self(this);
    setLabel(chosen);
    setSelectedRepresentedObjectOfLabel(chosen->representedObject());
    NSObjectFoundationExt::propagateValue(self, m_selectedRepresentedObjectOfLabel,
                                          "selectedRepresentedObjectOfLabel"_ns);
    if (auto* d = fieldDelegate()) d->inspectorFieldDidChangeLabelSelection(self, m_label);
}

Ref<Label> ZAKTextViewInspectorField::labelWithRepresentedObject(const Id& object) const
{
    auto labels = effectiveLabelArray();
    if (!labels) return nullptr;
    for (const Id& element : labels->objects()) {
        auto label = dynamic_ref_cast<Label>(element);
        Id represented = label ? label->representedObject() : nullptr;
        if (represented && (represented == object || represented->isEqual(object.get()))) return label;
    }
    return nullptr;
}

// The label and the chosen represented object follow each other: a label
// brings its represented object, and a represented object brings the label
// that stands for it (or none).
void ZAKTextViewInspectorField::setLabel(const Ref<Label>& label)
{
    if (label == m_label) return;
    Ref<Field> self(this);
    if (m_label) {
        m_label = nullptr;
        setSelectedRepresentedObjectOfLabel(nullptr);
    }
    if (label) {
        m_label = label;
        setSelectedRepresentedObjectOfLabel(label->representedObject());
    }
    auto dependent = label ? label->labelDependentPlaceholder() : nullptr;
    setPlaceholder(dependent ? dependent : m_defaultPlaceholder);
}

void ZAKTextViewInspectorField::setSelectedRepresentedObjectOfLabel(const Id& object)
{
    if (object == m_selectedRepresentedObjectOfLabel) return;
    m_selectedRepresentedObjectOfLabel = nullptr;
    if (!object) return;
    m_selectedRepresentedObjectOfLabel = object;
    setLabel(labelWithRepresentedObject(object));
    auto popup = labelSelectionPopup();
    if (auto label = labelWithRepresentedObject(m_selectedRepresentedObjectOfLabel)) {
        NSInteger index = popup->indexOfItemWithRepresentedObject(label);
        if (index >= 0) popup->selectItemAtIndex(index);
    }
}

// --- Accessors ---

void ZAKTextViewInspectorField::setValid(bool flag)
{
    if (flag == m_isValid) return;
    willChangeValueForKey("isValid"_ns);
    m_isValid = flag;
    didChangeValueForKey("isValid"_ns);
}

void ZAKTextViewInspectorField::setIdentifier(const Ref<NSString>& identifier) { m_identifier = copied(identifier); }

void ZAKTextViewInspectorField::setLabelArray(const Ref<NSArray>& labels)
{
    m_labelArray = labels ? NSArray::arrayWithArray(labels) : nullptr;
}

void ZAKTextViewInspectorField::setNotEditableReplacementString(const Ref<NSString>& string)
{
    m_notEditableReplacementString = copied(string);
}

Ref<ZAKTextViewInspectorCompoundField> ZAKTextViewInspectorField::compoundField() const
{
    return m_compoundField.get();
}

void ZAKTextViewInspectorField::setCompoundField(const Ref<ZAKTextViewInspectorCompoundField>& field)
{
    m_compoundField = field;
}

void ZAKTextViewInspectorField::setPlaceholder(const Ref<NSString>& placeholder)
{
    m_placeholder = copied(placeholder);
}

void ZAKTextViewInspectorField::setDefaultPlaceholder(const Ref<NSString>& placeholder)
{
    m_defaultPlaceholder = copied(placeholder);
}

Ref<ZAKTextViewInspector> ZAKTextViewInspectorField::textViewInspector() const { return m_textViewInspector.get(); }

void ZAKTextViewInspectorField::setTextViewInspector(const Ref<ZAKTextViewInspector>& inspector)
{
    m_textViewInspector = inspector;
}

ZAKTextViewInspectorFieldDelegate* ZAKTextViewInspectorField::fieldDelegate() const
{
    return dynamic_cast<ZAKTextViewInspectorFieldDelegate*>(m_delegate.get().get());
}

// --- Copying ---

Id ZAKTextViewInspectorField::copy() const
{
    auto made = dynamic_ref_cast<Field>(realClass().allocInstance());
    auto labelCopy = m_label ? dynamic_ref_cast<Label>(m_label->copy()) : nullptr;
    auto c = made->initWithIdentifier(m_identifier, m_placeholder, labelCopy);
    c->m_labelArray = m_labelArray ? NSArray::arrayWithArray(m_labelArray) : nullptr;
    c->setSelectedRepresentedObjectOfLabel(labelCopy ? labelCopy->representedObject() : nullptr);
    c->m_value = nullptr;
    c->m_notEditableReplacementString = nullptr;
    c->m_compoundField = nullptr;
    c->m_lineFragmentRect = NSZeroRect;
    c->m_isSeparator = m_isSeparator;
    c->m_isHidden = m_isHidden;
    c->m_isLabelHidden = m_isLabelHidden;
    c->m_isValid = m_isValid;
    c->m_shouldAppendNewline = m_shouldAppendNewline;
    c->m_suppressFieldIfNotEditable = m_suppressFieldIfNotEditable;
    c->m_minimumHeight = m_minimumHeight;
    c->m_suppressMinimumHeight = m_suppressMinimumHeight;
    c->m_conditionallySetsHidden = m_conditionallySetsHidden;
    c->setIsEditable(m_isEditable);
    c->setIsEnabled(m_isEnabled);
    c->setEntity(m_entity);
    c->setPlaceholder(m_placeholder);
    c->setDelegate(m_delegate.get());
    return c;
}
