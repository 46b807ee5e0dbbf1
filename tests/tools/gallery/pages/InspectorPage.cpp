// The property inspector, editable: text, check-box, colour, date, rating,
// country, token-list and URL fields of one person, the name being edited in
// the raised editor.
#include "AppKit/NSArrayController.h"
#include "AppKit/NSColor.h"
#include "Foundation/NSCalendarDate.h"
#include "Foundation/NSNumber.h"
#include "GalleryPage.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspector.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCheckboxField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorColorField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCountryField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorDateField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorRatingField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTokenListField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorURLField.h"

namespace {

using Label = ZAKTextViewInspectorFieldLabel;

// The inspector puts a colon after the label of a field it shows as a
// control, but shows the labels of text, list and compound fields as they
// are: those carry their own, so that every label of the page ends in one.
Ref<Label> label(const char* text) { return Label::fieldLabelWithString(NSString::stringWithUTF8String(text)); }

// The page's model and the fields bound to it, kept for the page's lifetime.
struct InspectorModel {
    Ref<NSMutableDictionary> person = NSMutableDictionary::dictionary();
    Ref<NSArrayController> phones;
    Ref<ZAKTextViewInspectorField> name;
};

InspectorModel& model()
{
    static auto* shared = new InspectorModel;
    return *shared;
}

Ref<NSView> makeInspector(NSRect bounds)
{
    auto& m = model();
    m.person->setValueForKey("Ada Lovelace"_ns, "name"_ns);
    m.person->setValueForKey(NSNumber::numberWithBool(true), "member"_ns);
    m.person->setValueForKey(NSColor::colorWithCalibratedRed(0.25, 0.45, 0.8, 1), "colour"_ns);
    m.person->setValueForKey(NSCalendarDate::dateWithYear(1815, 12, 10, 12, 0, 0, nullptr), "born"_ns);
    m.person->setValueForKey(NSNumber::numberWithInt(4), "rating"_ns);
    m.person->setValueForKey("GB"_ns, "country"_ns);
    m.person->setValueForKey("example.org"_ns, "homepage"_ns);
    m.phones = static_ref_cast<NSArrayController>(NSObject::alloc<NSArrayController>()->initWithContent(nullptr));
    m.phones->setObjectClass(&NSString::staticClass());

    auto inspector =
        static_ref_cast<ZAKTextViewInspector>(NSObject::alloc<ZAKTextViewInspector>()->initWithFrame(bounds));
    inspector->awakeFromNib();
    inspector->setEditableState(true);

    auto bound = [&](Ref<ZAKTextViewInspectorField> field, const char* key) {
        field->bind("value"_ns, m.person, NSString::stringWithUTF8String(key), nullptr);
        return field;
    };
    m.name = bound(ZAKTextViewInspectorTextField::fieldWithIdentifier("name"_ns, "Name"_ns, label("Name:")), "name");
    auto notes = bound(ZAKTextViewInspectorTextField::fieldWithIdentifier("notes"_ns, "Add a note"_ns, label("Notes:")),
                       "notes");
    auto phones = ZAKTextViewInspectorTokenListField::fieldWithIdentifier("phones"_ns, "Phone"_ns, label("Phones:"));
    phones->bindToObject(m.phones, "arrangedObjects"_ns, "self"_ns, nullptr);
    // The compound's label heads its first part, the address.
    auto homepage = ZAKTextViewInspectorURLField::fieldWithPropertyName("homepage"_ns, nullptr);
    homepage->setLabel(label("Homepage:"));
    homepage->textField()->setLabel(nullptr);
    homepage->bindURLFieldToObject(m.person, "homepage"_ns);

    inspector->beginFieldEditing();
    inspector->addField(m.name);
    inspector->addField(notes);
    inspector->addField(
        bound(ZAKTextViewInspectorCheckboxField::fieldWithIdentifier("member"_ns, label("Member")), "member"));
    inspector->addField(
        bound(ZAKTextViewInspectorColorField::fieldWithIdentifier("colour"_ns, label("Colour")), "colour"));
    inspector->addField(bound(ZAKTextViewInspectorDateField::fieldWithIdentifier("born"_ns, label("Born")), "born"));
    inspector->addField(
        bound(ZAKTextViewInspectorRatingField::fieldWithIdentifier("rating"_ns, label("Rating")), "rating"));
    inspector->addField(
        bound(ZAKTextViewInspectorCountryField::fieldWithIdentifier("country"_ns, label("Country")), "country"));
    inspector->addField(ZAKTextViewInspectorViewField::separatorField());
    inspector->addField(phones);
    inspector->addField(homepage);
    inspector->endFieldEditing();
    m.phones->setContent(NSMutableArray::arrayWithObjects({"+44 20 7946 0958"_ns, "+44 161 496 0123"_ns}));
    return inspector;
}

// The name in the raised editor, the whole value selected.
void editName(const Ref<NSWindow>& window)
{
    auto inspector = dynamic_ref_cast<ZAKTextViewInspector>(window->contentView());
    if (!inspector) return;
    window->makeFirstResponder(inspector);
    inspector->jumpToField(model().name);
    window->display();
}

}  // namespace

GALLERY_PAGE(inspector, {"inspector", "Inspector", {440, 360}, makeInspector, editName});
