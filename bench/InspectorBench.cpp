// The property inspector against a plain text view holding the same text.
// An inspector of 1,000 fields (900 labelled text fields with values and 100
// view fields: check boxes, pop-ups and date pickers) fills a 600-point-high
// scroll view.
//   Rebuild:  the inspector rebuilds its text from its fields, lays the whole
//             text out and displays the visible part; the plain view is given
//             the same attributed string (tabs, labels, values, attachments of
//             the same sizes), built from the same data, lays it out and
//             displays.
//   Keystroke: one character typed at the end of field 500's value and taken
//             back with Backspace, each from the key event to the redisplay;
//             the same keys in the plain view, and in an inspector of 10
//             fields (at field 5).
// Run with
//   bench_InspectorBench --benchmark_repetitions=9
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// and compare the medians of each pair (targets: the inspector within 1.5 x
// of the plain view in both, and its keystroke within 2 x of the 10-field one).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "AppKit/NSApplication.h"
#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSParagraphStyle.h"
#include "AppKit/NSPopUpButton.h"
#include "AppKit/NSScrollView.h"
#include "AppKit/NSTextAttachment.h"
#include "AppKit/NSTextTab.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "HeadlessApplication.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspector.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCheckboxField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorDateField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTextField.h"

namespace {

// A cell that only takes room, as the plain view's stand-in for a control.
class SizedCell : public NSTextAttachmentCell {
    NS_OBJECT(SizedCell, NSTextAttachmentCell)
protected:
    SizedCell() = default;

public:
    NSSize size;
    NSSize cellSize() const override { return size; }
};
NS_CLASS_DEFINE(SizedCell)

// Field i: a view field every tenth, cycling through the three kinds.
enum class Kind { Text, Checkbox, PopUp, Date };
Kind kindOf(int i, int count)
{
    if (count < 100 || i % 10 != 9) return Kind::Text;
    switch ((i / 10) % 3) {
    case 0: return Kind::Checkbox;
    case 1: return Kind::PopUp;
    default: return Kind::Date;
    }
}
Ref<NSString> labelOf(int i) { return NSString::stringWithUTF8String(("Property " + std::to_string(i)).c_str()); }
Ref<NSString> valueOf(int i) { return NSString::stringWithUTF8String(("Value of field " + std::to_string(i)).c_str()); }

Ref<ZAKTextViewInspectorField> makeField(int i, int count)
{
    auto label = ZAKTextViewInspectorFieldLabel::fieldLabelWithString(labelOf(i));
    auto identifier = NSString::stringWithUTF8String(std::to_string(i).c_str());
    switch (kindOf(i, count)) {
    case Kind::Text: {
        auto field = ZAKTextViewInspectorTextField::fieldWithIdentifier(identifier, "Empty"_ns, label);
        field->setValue(valueOf(i));
        return field;
    }
    case Kind::Checkbox: {
        auto field = ZAKTextViewInspectorCheckboxField::fieldWithIdentifier(identifier, label);
        field->setValue(NSNumber::numberWithBool(true));
        return field;
    }
    case Kind::PopUp: {
        auto popup = NSObject::alloc<NSPopUpButton>()->initWithFrame(NSMakeRect(0, 0, 126, 21), false);
        popup->addItemsWithTitles(NSArray::arrayWithObjects({"One"_ns, "Two"_ns, "Three"_ns}));
        return ZAKTextViewInspectorViewField::viewFieldWithIdentifier(identifier, popup, label);
    }
    case Kind::Date: {
        auto field = ZAKTextViewInspectorDateField::fieldWithIdentifier(identifier, label);
        field->setValue(NSDate::dateWithTimeIntervalSinceReferenceDate(86400.0 * i));
        return field;
    }
    }
    return nullptr;
}

struct Scene {
    Ref<NSWindow> window;
    Ref<NSTextView> view;
    Ref<ZAKTextViewInspector> inspector;  // nil for the plain view
    std::vector<Ref<ZAKTextViewInspectorField>> fields;
};

// A 600-point-high window whose scroll view shows the view.
template <class View> Scene makeScene()
{
    bench::useHeadlessApplication();
    Scene scene;
    scene.window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(0, 0, 440, 600), NSTitledWindowMask,
                                                                    NSBackingStoreBuffered, false);
    auto scroll = NSObject::alloc<NSScrollView>();
    scroll->initWithFrame(NSMakeRect(0, 0, 440, 600));
    scroll->setHasVerticalScroller(true);
    scene.view = static_ref_cast<NSTextView>(NSObject::alloc<View>()->initWithFrame(NSMakeRect(0, 0, 425, 600)));
    scene.view->awakeFromNib();
    scroll->setDocumentView(scene.view);
    scene.window->setContentView(scroll);
    scene.window->makeKeyAndOrderFront(nullptr);
    scene.window->makeFirstResponder(scene.view);
    scene.inspector = dynamic_ref_cast<ZAKTextViewInspector>(scene.view);
    return scene;
}

Scene inspectorScene(int count)
{
    auto scene = makeScene<ZAKTextViewInspector>();
    for (int i = 0; i < count; ++i) scene.fields.push_back(makeField(i, count));
    scene.inspector->setEditableState(true);
    scene.inspector->beginFieldEditing();
    for (const auto& field : scene.fields) scene.inspector->addField(field);
    scene.inspector->endFieldEditing();
    return scene;
}

// The inspector's text built from the same data for a plain view: the same
// tabs, labels, values and paragraph style, attachments of the controls' sizes.
Ref<NSAttributedString> plainText(int count, CGFloat column)
{
    auto style = NSMutableParagraphStyle::paragraphStyle();
    style->setTabStops(NSArray::arrayWithObjects({NSTextTab::initWithType(NSRightTabStopType, column - 10),
                                                  NSTextTab::initWithType(NSLeftTabStopType, column)}));
    style->setParagraphSpacing(7);
    style->setHeadIndent(column);
    auto plain = NSDictionary::dictionaryWithEntries({{NSParagraphStyleAttributeName, style}});
    auto label = NSDictionary::dictionaryWithEntries({{NSFontAttributeName, NSFont::boldSystemFontOfSize(11)},
                                                      {NSForegroundColorAttributeName, NSColor::darkGrayColor()},
                                                      {NSParagraphStyleAttributeName, style}});
    auto value = NSDictionary::dictionaryWithEntries({{NSFontAttributeName, NSFont::systemFontOfSize(11)},
                                                      {NSForegroundColorAttributeName, NSColor::blackColor()},
                                                      {NSParagraphStyleAttributeName, style}});
    auto text = NSMutableAttributedString::initWithString("\n"_ns, plain);
    auto append = [&](const Ref<NSString>& s, const Ref<NSDictionary>& a) {
        text->appendAttributedString(NSAttributedString::initWithString(s, a));
    };
    for (int i = 0; i < count; ++i) {
        append("\t"_ns, plain);
        append(labelOf(i), label);
        if (kindOf(i, count) != Kind::Text) append(":"_ns, label);  // as the inspector writes a control's label
        append("\t"_ns, plain);
        if (kindOf(i, count) == Kind::Text) {
            append(valueOf(i), value);
        } else {
            auto cell = NSObject::make<SizedCell>();
            cell->size = kindOf(i, count) == Kind::Date ? NSMakeSize(68, 18) : NSMakeSize(425 - column - 15, 21);
            auto attachment = NSObject::make<NSTextAttachment>();
            attachment->setAttachmentCell(cell);
            text->appendAttributedString(NSAttributedString::initWithString(
                u"\uFFFC"_ns, NSDictionary::dictionaryWithEntries(
                                  {{NSAttachmentAttributeName, attachment}, {NSParagraphStyleAttributeName, style}})));
        }
        append("\n"_ns, plain);
    }
    return text;
}

// Lays the whole text out and displays what the scroll view shows.
void layOutAndDisplay(Scene& scene)
{
    scene.view->layoutManager()->ensureLayoutForTextContainer(scene.view->textContainer());
    scene.view->sizeToFit();
    scene.window->display();
    NSRunLoop::currentRunLoop()->runUntilIdle();
}

void BM_Rebuild_Inspector(benchmark::State& state)
{
    auto scene = inspectorScene(1000);
    layOutAndDisplay(scene);
    for (auto _ : state) {
        scene.inspector->recreateFieldTextStorage();
        layOutAndDisplay(scene);
    }
    state.counters["characters"] = double(scene.view->textStorage()->length());
    scene.window->orderOut(nullptr);
}

void BM_Rebuild_PlainTextView(benchmark::State& state)
{
    auto inspector = inspectorScene(1000);
    const CGFloat column = inspector.inspector->maxLabelWidth();
    inspector.window->orderOut(nullptr);
    auto scene = makeScene<NSTextView>();
    for (auto _ : state) {
        auto storage = scene.view->textStorage();
        storage->beginEditing();
        storage->replaceCharactersInRange(NSMakeRange(0, storage->length()), plainText(1000, column));
        storage->endEditing();
        layOutAndDisplay(scene);
    }
    state.counters["characters"] = double(scene.view->textStorage()->length());
    scene.window->orderOut(nullptr);
}

Ref<NSEvent> keyEvent(const Scene& scene, const Ref<NSString>& characters, unsigned short code)
{
    return NSEvent::keyEventWithType(NSEventTypeKeyDown, NSZeroPoint, 0, 0, scene.window->windowNumber(), nullptr,
                                     characters, characters, false, code);
}

// Types a character at the caret and takes it back, each key followed by the
// redisplay the run loop makes: what the key marked is drawn again, as a
// user's keystroke costs.
void typeAndTakeBack(benchmark::State& state, Scene& scene)
{
    auto letter = keyEvent(scene, "a"_ns, 0);
    auto backspace = keyEvent(scene, u"\u007F"_ns, 51);
    for (auto _ : state) {
        for (const auto& key : {letter, backspace}) {
            NSApp->sendEvent(key);
            scene.window->displayIfNeeded();
            NSRunLoop::currentRunLoop()->runUntilIdle();
        }
    }
}

// An inspector editing the value of field `at`, the caret at its end.
Scene editingScene(int count, int at)
{
    auto scene = inspectorScene(count);
    layOutAndDisplay(scene);
    const NSRange stretch = scene.inspector->charRangeOfField(scene.fields[size_t(at)]);
    scene.inspector->jumpToField(scene.fields[size_t(at)]);
    const NSRange value = scene.inspector->selectedRange();
    scene.inspector->setSelectedRange(NSMakeRange(NSMaxRange(value), 0));
    scene.inspector->scrollRangeToVisible(stretch);
    layOutAndDisplay(scene);
    return scene;
}

void BM_Keystroke_Inspector(benchmark::State& state)
{
    auto scene = editingScene(1000, 500);
    typeAndTakeBack(state, scene);
    scene.window->orderOut(nullptr);
}

void BM_Keystroke_SmallInspector(benchmark::State& state)
{
    auto scene = editingScene(10, 5);
    typeAndTakeBack(state, scene);
    scene.window->orderOut(nullptr);
}

void BM_Keystroke_PlainTextView(benchmark::State& state)
{
    auto inspector = inspectorScene(1000);
    layOutAndDisplay(inspector);
    const CGFloat column = inspector.inspector->maxLabelWidth();
    const NSUInteger caret = NSMaxRange(inspector.inspector->charRangeOfField(inspector.fields[500]));
    inspector.window->orderOut(nullptr);
    auto scene = makeScene<NSTextView>();
    scene.view->textStorage()->setAttributedString(plainText(1000, column));
    layOutAndDisplay(scene);
    scene.view->setSelectedRange(NSMakeRange(caret, 0));
    scene.view->scrollRangeToVisible(NSMakeRange(caret, 0));
    layOutAndDisplay(scene);
    typeAndTakeBack(state, scene);
    scene.window->orderOut(nullptr);
}

}  // namespace

BENCHMARK(BM_Rebuild_PlainTextView)->Name("Rebuild/PlainTextView")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild_Inspector)->Name("Rebuild/Inspector")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_PlainTextView)->Name("Keystroke/PlainTextView")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Keystroke_Inspector)->Name("Keystroke/Inspector")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Keystroke_SmallInspector)->Name("Keystroke/SmallInspector")->Unit(benchmark::kMicrosecond);
