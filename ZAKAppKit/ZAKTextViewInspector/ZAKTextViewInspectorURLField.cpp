#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorURLField.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSWorkspace.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSURL.h"
#include "FoundationExtensions/ZAKNSObject.Extension.h"
#include "FoundationExtensions/ZAKNSStringExtension.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorURLField)

using URLField = ZAKTextViewInspectorURLField;
using Field = ZAKTextViewInspectorField;

void ZAKTextViewInspectorURLField::describeClass(NSClassMembers<ZAKTextViewInspectorURLField>& m)
{
    m.action("openURLAction:", &URLField::openURLAction);
}

Ref<Field> ZAKTextViewInspectorURLField::initWithPropertyName(const Ref<NSString>& propertyName,
                                                              const Ref<NSEntityDescription>& entity)
{
    ZAKTextViewInspectorCompoundField::initWithPropertyName(nullptr, entity);
    setIdentifier(propertyName);
    auto text = ZAKTextViewInspectorTextField::fieldWithPropertyName(propertyName, entity);
    text->setShouldAppendNewline(false);
    text->setValidationMethod(validationMethod());
    auto button = ZAKTextViewInspectorSmallButtonField::fieldWithIdentifier("button"_ns, nullptr);
    button->setImage(buttonImage());
    button->setTarget(Ref<URLField>(this));
    button->setAction(buttonAction());
    button->setViewShouldAlwaysBeVisible(true);
    button->bind("isEnabled"_ns, text, "isValid"_ns, nullptr);
    addField(text);
    addField(button);
    // The inspector gives the text the compound's editable flag: an address
    // is edited like any text.
    setEditable(true);
    return Ref<Field>(this);
}

Ref<NSImage> ZAKTextViewInspectorURLField::buttonImage() const
{
    // From the bundle of the field's class, as every component's resources.
    auto path = NSObjectFoundationExt::bundle(realClass())->pathForImageResource(imageName());
    auto image = path ? NSImage::initWithContentsOfFile(path) : nullptr;
    return image ? image : NSImage::imageNamed(imageName());
}

Ref<ZAKTextViewInspectorTextField> ZAKTextViewInspectorURLField::textField() const
{
    return dynamic_ref_cast<ZAKTextViewInspectorTextField>(fieldAtIndex(0));
}

Ref<ZAKTextViewInspectorSmallButtonField> ZAKTextViewInspectorURLField::buttonField() const
{
    return dynamic_ref_cast<ZAKTextViewInspectorSmallButtonField>(fieldAtIndex(1));
}

void ZAKTextViewInspectorURLField::bindURLFieldToObject(const Id& object, const Ref<NSString>& keyPath)
{
    if (auto text = textField()) text->bind("value"_ns, object, keyPath, NSDictionary::dictionary());
}

void ZAKTextViewInspectorURLField::openURLAction(const Id&) { openAddress(); }

Ref<NSString> ZAKTextViewInspectorURLField::addressForText(const Ref<NSString>& text) const
{
    auto address = NSStringFoundationExt::completedURLStringForString(text);
    auto url = NSURL::URLWithString(address);
    auto scheme = url ? url->scheme() : nullptr;
    if (!scheme) return nullptr;
    scheme = scheme->lowercaseString();
    const bool web =
        scheme->isEqualToString("http"_ns) || scheme->isEqualToString("https"_ns) || scheme->isEqualToString("ftp"_ns);
    return web ? address : nullptr;
}

void ZAKTextViewInspectorURLField::openAddress()
{
    auto text = textField();
    if (!text || text->valueState() != ZAKTextViewInspectorSingleValue) return NSBeep();
    Ref<NSString> typed = dynamic_ref_cast<NSString>(text->value());
    if (auto values = dynamic_ref_cast<NSArray>(text->value()); values && values->count() > 0)
        typed = dynamic_ref_cast<NSString>(values->objectAtIndex(0));
    if (!typed ||
        typed->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceAndNewlineCharacterSet())->length() == 0)
        return NSBeep();
    auto address = addressForText(typed);
    auto url = address ? NSURL::URLWithString(address) : nullptr;
    if (!url) return NSBeep();
    NSWorkspace::sharedWorkspace()->openURL(url);
}

bool ZAKTextViewInspectorURLField::shouldBeVisibleWithEditableState(bool editable)
{
    if (!ZAKTextViewInspectorCompoundField::shouldBeVisibleWithEditableState(editable)) return false;
    auto text = textField();
    if (!text || text->notEditableReplacementString()) return true;
    return editable || text->valueState() != ZAKTextViewInspectorNullValue;
}
