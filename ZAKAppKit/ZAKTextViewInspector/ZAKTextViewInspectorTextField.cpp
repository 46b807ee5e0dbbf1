#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTextField.h"

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSSet.h"
#include "FoundationExtensions/ZAKNSObject.Extension.h"
#include "FoundationExtensions/ZAKNSStringExtension.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspector.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorStrings.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorTextField)

using TextField = ZAKTextViewInspectorTextField;

namespace {

// The distinct elements of a collection value, or nil for any other value.
Ref<NSSet> distinctElements(const Id& value)
{
    if (auto set = dynamic_ref_cast<NSSet>(value)) return set;
    if (auto array = dynamic_ref_cast<NSArray>(value)) return NSSet::setWithArray(array);
    return nullptr;
}

bool sameText(const Ref<NSString>& text, const Ref<NSString>& other)
{
    return other && text->localizedCaseInsensitiveCompare(other) == NSOrderedSame;
}

}

Id ZAKTextViewInspectorTextField::init()
{
    ZAKTextViewInspectorField::init();
    setEditable(true);
    return this;
}

Ref<NSString> ZAKTextViewInspectorTextField::displayStringForValue()
{
    if (!m_value) return nullptr;
    if (!m_supportMultipleValues)
        if (auto distinct = distinctElements(m_value)) {
            if (distinct->count() != 1) return nullptr;
            m_value = distinct->anyObject();
        }
    if (m_formatter) return m_formatter->stringForObjectValue(m_value);
    auto text = dynamic_ref_cast<NSString>(m_value);
    if (!text) return nullptr;
    auto breaks = NSCharacterSet::newlineCharacterSet();
    if (text->rangeOfCharacterFromSet(breaks).location == NSNotFound) return text;
    auto lines = text->componentsSeparatedByCharactersInSet(breaks);
    if (lines->count() < 2) return text;
    auto kept = NSMutableArray::array();
    for (const Id& line : lines->objects())
        if (auto s = dynamic_ref_cast<NSString>(line); s && s->length() > 0) kept->addObject(s);
    return kept->componentsJoinedByString(u"\u2028"_ns);
}

Id ZAKTextViewInspectorTextField::valueObjectForString(const Ref<NSString>& string, bool* refused)
{
    if (refused) *refused = false;
    if (!string) return nullptr;
    if (sameText(string, placeholder()) || sameText(string, ZAKTextViewInspectorStrings::multipleValues()) ||
        sameText(string, ZAKTextViewInspectorStrings::noSelection()))
        return nullptr;
    if (m_formatter) {
        Id object;
        if (m_formatter->getObjectValue(&object, string, nullptr) && object) return object;
        if (refused) *refused = true;
        return nullptr;
    }
    return NSString::stringWithString(string);
}

void ZAKTextViewInspectorTextField::validate()
{
    switch (m_validationMethod) {
    case ZAKTextViewInspectorURLValidation:
        setValid(NSStringFoundationExt::validateURL(displayStringForValue()));
        break;
    case ZAKTextViewInspectorEMailValidation:
        setValid(NSStringFoundationExt::validateEMailAddress(displayStringForValue()));
        break;
    case ZAKTextViewInspectorNoValidation: setValid(true); break;
    default: setValid(false); break;
    }
    NSObjectFoundationExt::propagateValue(Ref<TextField>(this), NSNumber::numberWithBool(isValid()), "isValid"_ns);
}

void ZAKTextViewInspectorTextField::setValue(const Id& value)
{
    Ref<TextField> self(this);
    ZAKTextViewInspectorField::setValue(value);
    validate();
    if (auto inspector = textViewInspector()) inspector->updateDisplayOfTextField(self);
}

Ref<NSArray> ZAKTextViewInspectorTextField::completionsForPartialString(const Ref<NSString>&, NSInteger*)
{
    return NSArray::array();
}

bool ZAKTextViewInspectorTextField::shouldBeVisibleWithEditableState(bool editable)
{
    if (!ZAKTextViewInspectorField::shouldBeVisibleWithEditableState(editable)) return false;
    return editable || valueState() != ZAKTextViewInspectorNullValue || notEditableReplacementString();
}

bool ZAKTextViewInspectorTextField::isMultipleValue() const
{
    if (auto set = dynamic_ref_cast<NSSet>(m_value)) return set->count() > 1;
    if (auto array = dynamic_ref_cast<NSArray>(m_value)) return NSSet::setWithArray(array)->count() > 1;
    return false;
}

bool ZAKTextViewInspectorTextField::isValueEmpty() const
{
    if (!m_value) return true;
    if (auto text = dynamic_ref_cast<NSString>(m_value))
        return text->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceCharacterSet())->length() == 0;
    if (auto number = dynamic_ref_cast<NSNumber>(m_value))
        return number->floatValue() == 0 && number->integerValue() == 0;
    if (auto set = dynamic_ref_cast<NSSet>(m_value)) return set->count() == 0;
    if (auto array = dynamic_ref_cast<NSArray>(m_value)) return array->count() == 0;
    return false;
}

void ZAKTextViewInspectorTextField::setFormatter(const Ref<NSFormatter>& formatter)
{
    m_formatter = formatter ? dynamic_ref_cast<NSFormatter>(formatter->copy()) : nullptr;
}

Id ZAKTextViewInspectorTextField::copy() const
{
    auto c = static_ref_cast<TextField>(ZAKTextViewInspectorField::copy());
    c->m_overrideFontSizeWithPointSize = m_overrideFontSizeWithPointSize;
    c->m_supportTextCompletion = m_supportTextCompletion;
    c->m_supportMultipleValues = m_supportMultipleValues;
    c->setFormatter(m_formatter);
    c->m_validationMethod = m_validationMethod;
    c->m_supportNewLine = false;
    return c;
}
