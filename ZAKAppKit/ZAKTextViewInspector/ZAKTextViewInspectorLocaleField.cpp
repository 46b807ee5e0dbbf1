#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorLocaleField.h"

#include "AppKit/NSFont.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSKeyValueBinding.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSNull.h"
#include "FoundationExtensions/NSArray+ZAKNSArray_Extension.h"
#include "ZAKAppKit/ZAKLocaleLists/ZAKLocaleEntry.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorStrings.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorLocaleField)

using LocaleField = ZAKTextViewInspectorLocaleField;

Ref<ZAKTextViewInspectorField> ZAKTextViewInspectorLocaleField::initWithIdentifier(
    const Ref<NSString>& identifier, const Ref<NSString>& placeholder, const Ref<ZAKTextViewInspectorFieldLabel>& label)
{
    Ref<LocaleField> self(this);
    m_controller = static_ref_cast<NSArrayController>(alloc<NSArrayController>()->initWithContent(nullptr));
    m_controller->setObjectClass(&entryClass());
    m_controller->bind(NSContentArrayBinding, self, localesKey(), nullptr);
    // The field owns the controller: the binding must not keep the field.
    NSBindingHoldsObservedWeakly(m_controller, NSContentArrayBinding);

    auto popup = alloc<NSPopUpButton>()->initWithFrame(NSMakeRect(0, 0, 126, 21), false);
    popup->setControlSize(NSControlSizeSmall);
    popup->cell()->setFont(NSFont::systemFontOfSize(NSFont::systemFontSizeForControlSize(NSControlSizeSmall)));
    popup->setTarget(self);
    popup->setAction(popUpAction());
    auto options = NSDictionary::dictionaryWithEntries({
        {NSMultipleValuesPlaceholderBindingOption, "Multiple Values"_ns},
        {NSAllowsEditingMultipleValuesSelectionBindingOption, NSNumber::numberWithBool(true)},
    });
    popup->bind(NSContentBinding, m_controller, "arrangedObjects"_ns, options);
    popup->bind("contentObjects"_ns, m_controller, "arrangedObjects.self"_ns, nullptr);
    popup->bind(NSContentValuesBinding, m_controller, "arrangedObjects.displayName"_ns, nullptr);
    popup->bind(NSSelectedIndexBinding, m_controller, "selectionIndex"_ns, options);

    ZAKTextViewInspectorViewField::initWithIdentifier(identifier, popup, placeholder, label);
    setLocales(supportedLocales());
    setViewWidthShouldBeAdjusted(true);
    return self;
}

void ZAKTextViewInspectorLocaleField::setLocales(const Ref<NSArray>& locales)
{
    auto key = localesKey();
    willChangeValueForKey(key);
    m_locales = locales ? NSArray::arrayWithArray(locales) : nullptr;
    didChangeValueForKey(key);
}

Id ZAKTextViewInspectorLocaleField::entryForCode(const Ref<NSString>& code) const
{
    auto byCode = [&](const Ref<NSString>& c) -> Id {
        if (!m_locales || !c) return nullptr;
        auto found = NSArrayFoundationExt::arrayFromArrayForKey(m_locales, "localeIdentifier"_ns, c);
        return found->lastObject();
    };
    if (auto entry = byCode(matchedCode(code))) return entry;
    auto current = dynamic_ref_cast<NSString>(NSLocale::currentLocale()->objectForKey(currentLocaleKey()));
    if (auto entry = byCode(current)) return entry;
    return m_locales && m_locales->count() > 0 ? m_locales->objectAtIndex(0) : nullptr;
}

void ZAKTextViewInspectorLocaleField::selectEntries(const Ref<NSArray>& entries)
{
    m_controller->setSelectedObjects(entries);
}

void ZAKTextViewInspectorLocaleField::setValue(const Id& value)
{
    auto popup = popUpButton();
    Id stored = value;
    if (auto code = dynamic_ref_cast<NSString>(value)) {
        if (auto entry = entryForCode(code)) {
            selectEntries(NSArray::arrayWithObject(entry));
        } else {
            // An empty list has no entry to stand for the code.
            selectEntries(nullptr);
            stored = nullptr;
        }
    } else if (auto codes = dynamic_ref_cast<NSArray>(value)) {
        auto entries = NSMutableArray::array();
        for (const Id& element : codes->objects()) {
            auto code = dynamic_ref_cast<NSString>(element);
            Id entry = code ? entryForCode(code) : element;
            if (entry) entries->addObject(entry);
        }
        if (entries->count() == 1) {
            selectEntries(entries);
            if (popup) popup->setEnabled(true);
        } else {
            selectEntries(nullptr);
            if (popup) {
                const bool several = entries->count() > 1;
                popup->setTitle(several ? ZAKTextViewInspectorStrings::multipleValues()
                                        : ZAKTextViewInspectorStrings::noSelection());
                popup->setEnabled(several);
            }
        }
    } else if (!value || value->isEqual(NSNull::null().get())) {
        // No value: no choice, not the one shown before.
        selectEntries(nullptr);
    }
    ZAKTextViewInspectorViewField::setValue(stored);
}

Ref<NSString> ZAKTextViewInspectorLocaleField::notEditableReplacementString() const
{
    if (auto own = ZAKTextViewInspectorViewField::notEditableReplacementString()) return own;
    auto popup = popUpButton();
    return popup ? popup->cell()->title() : nullptr;
}

void ZAKTextViewInspectorLocaleField::popUpButtonChanged(const Id& sender)
{
    auto popup = dynamic_ref_cast<NSPopUpButton>(sender);
    auto arranged = m_controller->arrangedObjects();
    const NSInteger index = popup ? popup->indexOfSelectedItem() : -1;
    if (index < 0 || NSUInteger(index) >= arranged->count()) return;
    auto entry = dynamic_ref_cast<ZAKLocaleEntry>(arranged->objectAtIndex(NSUInteger(index)));
    if (entry) userChangedValue(entry->localeIdentifier());
}
