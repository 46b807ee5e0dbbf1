#pragma once
// An editable inspector (set up as its interface file would: awakeFromNib) filling a
// key window of the headless server, with a dictionary as the model its
// fields are bound to, and helpers that click on characters of its text and
// read the attributes there.
#include <string>
#include <vector>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSParagraphStyle.h"
#include "AppKit/NSTextTab.h"
#include "Foundation/NSNumber.h"
#include "WindowingFixture.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspector.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorLayoutManager.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTextField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

// Virtual key codes.
enum : uint16_t { kKeyReturn = 36, kKeyTab = 48, kKeyBackspace = 51, kKeyForwardDelete = 117 };

// Records what the inspector tells its delegate; on a click in a read-only
// inspector it makes the inspector editable, as owners do.
class InspectorDelegate : public NSObject, public ZAKTextViewInspectorDelegate {
    NS_OBJECT(InspectorDelegate, NSObject)
protected:
    InspectorDelegate() = default;

public:
    int editRequests = 0;
    std::vector<Ref<ZAKTextViewInspectorField>> changed;
    bool delegateShouldChangeEditStateForTextViewInspector(const Ref<ZAKTextViewInspector>& inspector) override
    {
        ++editRequests;
        inspector->setEditableState(true);
        return true;
    }
    void textViewInspectorDidChangedValueOfField(const Ref<ZAKTextViewInspector>&,
                                                 const Ref<ZAKTextViewInspectorField>& field) override
    {
        changed.push_back(field);
    }
};

class InspectorTest : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(100, 100, 420, 400), NSTitledWindowMask,
                                                                  NSBackingStoreBuffered, false);
        inspector = static_ref_cast<ZAKTextViewInspector>(
            NSObject::alloc<ZAKTextViewInspector>()->initWithFrame(NSMakeRect(0, 0, 420, 400)));
        inspector->awakeFromNib();
        inspector->setEditableState(true);
        window->setContentView(inspector);
        window->makeKeyAndOrderFront(nullptr);
        window->makeFirstResponder(inspector);
        model = NSMutableDictionary::dictionary();
        pump();
    }

    // A text field bound to the model's key.
    Ref<ZAKTextViewInspectorTextField> textField(const char* key, const char* label, const char* placeholder)
    {
        auto field = ZAKTextViewInspectorTextField::fieldWithIdentifier(
            NSString::stringWithUTF8String(key), placeholder ? NSString::stringWithUTF8String(placeholder) : nullptr,
            label ? ZAKTextViewInspectorFieldLabel::fieldLabelWithString(NSString::stringWithUTF8String(label))
                  : nullptr);
        field->bind("value"_ns, model, NSString::stringWithUTF8String(key), nullptr);
        return field;
    }

    std::u16string text() const { return inspector->string()->utf16(); }
    NSUInteger find(const std::u16string& piece) const { return text().find(piece); }
    Ref<NSDictionary> attributesAt(NSUInteger index) const
    {
        return inspector->textStorage()->attributesAtIndex(index, nullptr);
    }
    Ref<NSColor> colourAt(NSUInteger index) const
    {
        return dynamic_ref_cast<NSColor>(attributesAt(index)->objectForKey(NSForegroundColorAttributeName));
    }
    std::u16string selectedText() const
    {
        return inspector->string()->substringWithRange(inspector->selectedRange())->utf16();
    }

    // The character's box in the inspector's (flipped) coordinates.
    NSRect characterRect(NSUInteger index) const
    {
        auto manager = inspector->layoutManager();
        NSRect r = manager->boundingRectForGlyphRange(NSMakeRange(index, 1), inspector->textContainer());
        return NSOffsetRect(r, inspector->textContainerOrigin().x, inspector->textContainerOrigin().y);
    }
    NSPoint onScreen(NSPoint inInspector) const
    {
        NSPoint inWindow = inspector->convertPointToView(inInspector, nullptr);
        return NSMakePoint(window->frame().origin.x + inWindow.x, window->frame().origin.y + inWindow.y);
    }
    // A click on the middle of the character (or just after it).
    void clickCharacter(NSUInteger index, bool after = false)
    {
        NSRect r = characterRect(index);
        click(onScreen(NSMakePoint(after ? NSMaxX(r) - 0.5 : NSMidX(r), NSMidY(r))));
    }
    void clickAfterText(const std::u16string& piece) { clickCharacter(find(piece) + piece.size() - 1, true); }
    void press(uint16_t code, NSUInteger flags = 0) { key(code, flags); }

    Ref<NSWindow> window;
    Ref<ZAKTextViewInspector> inspector;
    Ref<NSMutableDictionary> model;
};
