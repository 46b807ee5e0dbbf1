#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

#include <atomic>

#include "AppKit/NSBox.h"
#include "AppKit/NSControl.h"
#include "AppKit/NSText.h"
#include "Foundation/NSClass.h"
#include "FoundationExtensions/ZAKNSObject.Extension.h"
#include "FoundationExtensions/ZAKNSStringExtension.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorViewField)

using ViewField = ZAKTextViewInspectorViewField;
using Field = ZAKTextViewInspectorField;

Ref<ViewField> ZAKTextViewInspectorViewField::viewFieldWithIdentifier(const Ref<NSString>& identifier,
                                                                      const Ref<NSView>& view,
                                                                      const Ref<ZAKTextViewInspectorFieldLabel>& label)
{
    return static_ref_cast<ViewField>(alloc<ViewField>()->initWithIdentifier(identifier, view, nullptr, label));
}

Ref<ViewField> ZAKTextViewInspectorViewField::separatorField()
{
    static std::atomic<unsigned long> made{0};
    auto line = static_ref_cast<NSBox>(alloc<NSBox>()->initWithFrame(NSMakeRect(0, 0, 100, 1)));
    line->setBoxType(NSBoxSeparator);
    line->setAutoresizingMask(NSViewWidthSizable);
    auto identifier =
        NSString::stringWithFormat("%@-%lu"_ns, NSStringFoundationExt::timeStampForFileOperation(), ++made);
    auto field = viewFieldWithIdentifier(identifier, line, nullptr);
    field->setIsSeparator(true);
    return field;
}

Ref<ViewField> ZAKTextViewInspectorViewField::separatorFieldWithIdentifier(const Ref<NSString>& identifier)
{
    auto field = separatorField();
    field->setIdentifier(identifier);
    return field;
}

Ref<Field> ZAKTextViewInspectorViewField::initWithIdentifier(const Ref<NSString>& identifier, const Ref<NSView>& view,
                                                             const Ref<NSString>& placeholder,
                                                             const Ref<ZAKTextViewInspectorFieldLabel>& label)
{
    Field::initWithIdentifier(identifier, placeholder, label);
    m_view = view ? view : viewForField();
    if (auto control = dynamic_ref_cast<NSControl>(m_view); control && control->cell() && control->cell()->isEditable())
        setEditable(true);
    m_viewShouldNotShowAtAttachmentPosition = false;
    m_viewWidthShouldBeAdjusted = false;
    return Ref<Field>(this);
}

Ref<Field> ZAKTextViewInspectorViewField::initWithIdentifier(const Ref<NSString>& identifier,
                                                             const Ref<NSString>& placeholder,
                                                             const Ref<ZAKTextViewInspectorFieldLabel>& label)
{
    return initWithIdentifier(identifier, nullptr, placeholder, label);
}

void ZAKTextViewInspectorViewField::setIsEnabled(bool flag)
{
    setEnabled(flag);
    if (auto control = dynamic_ref_cast<NSControl>(m_view)) control->setEnabled(flag);
}

void ZAKTextViewInspectorViewField::setDelegate(const Id& delegate)
{
    Field::setDelegate(delegate);
    if (auto control = dynamic_ref_cast<NSControl>(m_view)) control->setDelegate(delegate);
    else if (auto text = dynamic_ref_cast<NSText>(m_view)) text->setDelegate(delegate);
}

bool ZAKTextViewInspectorViewField::shouldBeVisibleWithEditableState(bool editable)
{
    if (!Field::shouldBeVisibleWithEditableState(editable)) return false;
    if (m_viewShouldAlwaysBeVisible) return true;
    return editable || notEditableReplacementString() || isSeparator();
}

Id ZAKTextViewInspectorViewField::copy() const
{
    auto c = static_ref_cast<ViewField>(Field::copy());
    c->m_viewShouldAlwaysBeVisible = m_viewShouldAlwaysBeVisible;
    c->m_viewShouldNotShowAtAttachmentPosition = m_viewShouldNotShowAtAttachmentPosition;
    c->m_viewWidthShouldBeAdjusted = m_viewWidthShouldBeAdjusted;
    return c;
}

Ref<NSArray> ZAKTextViewInspectorViewField::distinctValues(const Ref<NSArray>& values)
{
    auto distinct =
        values ? dynamic_ref_cast<NSArray>(values->valueForKeyPath("@distinctUnionOfObjects.self"_ns)) : nullptr;
    return distinct ? distinct : NSArray::array();
}

void ZAKTextViewInspectorViewField::userChangedValue(const Id& value)
{
    Ref<ViewField> self(this);
    setValue(value);
    NSObjectFoundationExt::propagateValue(self, value, "value"_ns);
}
