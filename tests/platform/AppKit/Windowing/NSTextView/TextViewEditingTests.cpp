// Editing a text view as users expect: typing undo in runs, redo, copy, cut
// and paste through the pasteboard with the Linux shortcuts, the selection
// pasteboard, validation, and undo after the text was changed by code.
#include "WindowingFixture.h"

#include <functional>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSMenuItem.h"
#include "AppKit/NSPasteboard.h"
#include "AppKit/NSTextView.h"
#include "AppKit/PopUpList.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSUndoManager.h"
#include "WindowServer/WindowServer.h"

class TextEditingTest : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        NSPasteboard::resetForTesting();
        window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(100, 100, 400, 300), NSTitledWindowMask,
                                                                  NSBackingStoreBuffered, false);
        textView = NSObject::alloc<NSTextView>();
        textView->initWithFrame(NSMakeRect(10, 10, 380, 280));
        textView->setFont(NSFont::fontWithName("DejaVu Sans"_ns, 12));
        window->contentView()->addSubview(textView);
        window->makeKeyAndOrderFront(nullptr);
        window->makeFirstResponder(textView);
        pump();
    }
    void TearDown() override
    {
        window->orderOut(nullptr);
        NSPasteboard::resetForTesting();
        WindowingTest::TearDown();
    }
    std::u16string text() const { return textView->string()->utf16(); }
    static void ctrl(uint16_t code, NSUInteger more = 0) { key(code, NSControlKeyMask | more); }
    static Ref<NSPasteboard> general() { return NSPasteboard::generalPasteboard(); }
    static void putOnClipboard(const Ref<NSData>& data)
    {
        general()->declareTypes(NSArray::arrayWithObject(NSPasteboardTypeString), nullptr);
        general()->setData(data, NSPasteboardTypeString);
    }

    Ref<NSWindow> window;
    Ref<NSTextView> textView;
};

TEST_F(TextEditingTest, TypingUndoesInRunsThatTheCaretMovesEnd)
{
    // Typing the eleven letters and the two backspaces after them leave "hello wor" as a single
    // typing run.
    type(u"hello world");
    key(kVK_Delete);
    key(kVK_Delete);
    EXPECT_EQ(text(), u"hello wor");
    // Typing and deleting at the caret is one action, undone whole.
    auto undo = dynamic_ref_cast<NSUndoManager>(textView->undoManager());
    ASSERT_TRUE(undo);
    // The view answers with its window's undo manager, so the shortcuts and the window share one
    // stack.
    EXPECT_EQ(undo, window->undoManager());
    EXPECT_EQ(undo->undoMenuItemTitle()->UTF8String(), "Undo Typing");
    // One undo takes back the whole run, the two deletions included, which leaves the view empty.
    ctrl(kVK_ANSI_Z);
    EXPECT_EQ(text(), u"");
    ctrl(kVK_ANSI_Z, NSShiftKeyMask);
    EXPECT_EQ(text(), u"hello wor");
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(0, 9));  // what came back is selected

    // Moving the caret starts a new run.
    key(kVK_RightArrow);
    // After the redo the selection is (0,9). Right collapses it to 9 and Left moves it to 8, so X
    // goes in before the r.
    key(kVK_LeftArrow);
    type(u"X");
    // Right moves from 9 past the r to 10, so Y lands at the end in a run of its own.
    key(kVK_RightArrow);
    type(u"Y");
    EXPECT_EQ(text(), u"hello woXrY");
    // Each undo takes back only the last run: Y first, then X.
    ctrl(kVK_ANSI_Z);
    EXPECT_EQ(text(), u"hello woXr");
    ctrl(kVK_ANSI_Z);
    EXPECT_EQ(text(), u"hello wor");
    // Backspace over text before the run joins the run.
    textView->setSelectedRange(NSMakeRange(5, 0));
    // From 5 the two backspaces remove "lo" at 3 and 4, leaving "hel wor". Then "p!" typed at 3
    // gives "help! wor".
    key(kVK_Delete);
    key(kVK_Delete);
    type(u"p!");
    EXPECT_EQ(text(), u"help! wor");
    ctrl(kVK_ANSI_Z);
    EXPECT_EQ(text(), u"hello wor");
    // The undo puts "lo" back and selects it: location 3, length 2.
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(3, 2));
}

TEST_F(TextEditingTest, CopyCutAndPasteGoThroughTheGeneralPasteboardAndUndo)
{
    type(u"hello world");
    ctrl(kVK_ANSI_A);
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(0, 11));
    ctrl(kVK_ANSI_C);
    EXPECT_EQ(general()->stringForType(NSPasteboardTypeString)->utf16(), u"hello world");
    // The text selected last is on the selection pasteboard too.
    EXPECT_EQ(NSTextView::selectionPasteboard()->stringForType(NSPasteboardTypeString)->utf16(), u"hello world");

    // Selects "world", 5 long from 6, which the cut removes from the view and puts on the general
    // pasteboard.
    textView->setSelectedRange(NSMakeRange(6, 5));
    ctrl(kVK_ANSI_X);
    EXPECT_EQ(text(), u"hello ");
    EXPECT_EQ(general()->stringForType(NSPasteboardTypeString)->utf16(), u"world");
    // Command+Left moves the caret to the line's start. The paste goes in at 0, and the caret ends
    // at 5, after "world".
    key(kVK_LeftArrow, NSCommandKeyMask);
    ctrl(kVK_ANSI_V);
    EXPECT_EQ(text(), u"worldhello ");
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(5, 0));

    auto undo = dynamic_ref_cast<NSUndoManager>(textView->undoManager());
    EXPECT_EQ(undo->undoMenuItemTitle()->UTF8String(), "Undo Paste");
    // Cut and paste are two undo steps. The first undo removes the pasted "world", and the second
    // brings back the cut one at the end.
    ctrl(kVK_ANSI_Z);
    EXPECT_EQ(text(), u"hello ");
    ctrl(kVK_ANSI_Z);
    EXPECT_EQ(text(), u"hello world");
    // Two redos replay the cut and then the paste.
    ctrl(kVK_ANSI_Z, NSShiftKeyMask);
    ctrl(kVK_ANSI_Z, NSShiftKeyMask);
    EXPECT_EQ(text(), u"worldhello ");
}

TEST_F(TextEditingTest, PastedTextTakesTheTypingAttributesAndBadBytesBecomeReplacementCharacters)
{
    auto big = NSFont::fontWithName("DejaVu Sans"_ns, 20);
    // A mutable copy of the view's typing attributes, so only the font changes and the other
    // attributes stay.
    auto attributes = NSMutableDictionary::dictionaryWithDictionary(textView->typingAttributes());
    attributes->setObject(big, NSFontAttributeName);
    textView->setTypingAttributes(attributes);
    const char bytes[] = "a\xFF"
                         "b\xED\xB0\x80"
                         "c";
    // sizeof counts the array's terminating zero, and subtracting 1 keeps it off the clipboard.
    putOnClipboard(NSData::dataWithBytes(bytes, sizeof bytes - 1));
    ctrl(kVK_ANSI_V);
    EXPECT_EQ(text(), u"a\uFFFDb\uFFFD\uFFFD\uFFFDc");
    // The first pasted character carries the 20-point font set above, not the view's 12-point one.
    auto font = dynamic_ref_cast<NSFont>(textView->textStorage()->attributeAtIndex(NSFontAttributeName, 0, nullptr));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 20);
}

TEST_F(TextEditingTest, ActionsThatCannotActBeepAndChangeNothing)
{
    // A baseline: the checks below count only the beeps added after it.
    int beeps = server().beepCount();
    general()->declareTypes(NSArray::arrayWithObject(NSPasteboardTypeString), nullptr);
    general()->setString("kept"_ns, NSPasteboardTypeString);
    ctrl(kVK_ANSI_Z);  // nothing to undo
    // With the view empty nothing is selected, so the copy beeps and leaves "kept" on the
    // pasteboard.
    ctrl(kVK_ANSI_C);  // nothing selected
    EXPECT_EQ(server().beepCount(), beeps + 2);
    EXPECT_EQ(general()->stringForType(NSPasteboardTypeString)->utf16(), u"kept");

    // With the pasteboard empty, paste has nothing to insert. That gives a third beep, and the
    // text stays empty.
    general()->clearContents();
    ctrl(kVK_ANSI_V);  // nothing to paste
    EXPECT_EQ(server().beepCount(), beeps + 3);
    EXPECT_EQ(text(), u"");

    type(u"ab");
    auto item = NSMenuItem::itemWithTitle("Undo"_ns, "undo:", ""_ns);
    // Validation enables the item and also retitles it from the undo manager's title.
    EXPECT_EQ(textView->validateMenuItem(item), true);
    EXPECT_EQ(item->title()->UTF8String(), "Undo Typing");
    item = NSMenuItem::itemWithTitle("Redo"_ns, "redo:", ""_ns);
    EXPECT_EQ(textView->validateMenuItem(item), false);
    // Once the view is not editable, undo and paste are refused even with a typing run on the
    // stack.
    textView->setEditable(false);
    EXPECT_FALSE(textView->validateAction("undo:"));
    EXPECT_FALSE(textView->validateAction("paste:"));
}

TEST_F(TextEditingTest, ChangesByCodeDropTheViewsUndoActions)
{
    type(u"typed");
    // Setting the whole string drops the run that typed "typed", so the undo below leaves
    // "replaced" as it is.
    textView->setString("replaced"_ns);
    ctrl(kVK_ANSI_Z);
    EXPECT_EQ(text(), u"replaced");

    type(u"!");
    auto storage = textView->textStorage();
    // An insertion made on the storage directly, not through the view, drops the run that typed
    // "!" as well.
    storage->replaceCharactersInRange(NSMakeRange(0, 0), ">"_ns);
    ctrl(kVK_ANSI_Z);
    EXPECT_EQ(text(), u">replaced!");
    // Attribute changes keep what can be undone.
    type(u"?");
    // Only an attribute changes here, so the run that typed "?" survives and the undo removes it.
    storage->addAttribute(NSForegroundColorAttributeName, NSColor::redColor(), NSMakeRange(0, 1));
    ctrl(kVK_ANSI_Z);
    EXPECT_EQ(text(), u">replaced!");
}

// A dead key shows its accent marked (underlined) until the composed letter
// replaces it as one edit; a cancelled sequence leaves the text as it was.
TEST_F(TextEditingTest, ADeadKeyIsMarkedTextUntilTheComposedLetterComes)
{
    type(u"caf");
    // Posts a key-down to this window with the given characters and marked text, then pumps before
    // the checks that follow.
    auto keyWith = [&](const std::u16string& characters, const Ref<NSString>& marked) {
        auto text = NSString::stringWithUTF16(characters);
        auto event = NSEvent::keyEventWithType(NSEventTypeKeyDown, NSZeroPoint, 0, 0, window->windowNumber(), nullptr,
                                               text, text, false, 0);
        event->setMarkedText(marked);
        NSApplication::postEvent(event, false);
        pump();
    };
    // No characters, with a marked acute accent: the accent goes in at 3 as marked text, one
    // character long.
    keyWith(u"", NSString::stringWithUTF16(u"\u00B4"));
    EXPECT_EQ(text(), u"caf\u00B4");
    ASSERT_TRUE(textView->hasMarkedText());
    EXPECT_EQ(textView->markedRange(), NSMakeRange(3, 1));
    auto underline = dynamic_ref_cast<NSNumber>(
        textView->textStorage()->attributeAtIndex(NSUnderlineStyleAttributeName, 3, nullptr));
    ASSERT_TRUE(underline);
    EXPECT_EQ(underline->integerValue(), NSUnderlineStyleSingle);

    // The composed letter, sent with no marked text, takes the accent's place and clears its
    // underline.
    keyWith(u"\u00E9", nullptr);
    EXPECT_EQ(text(), u"caf\u00E9");
    EXPECT_FALSE(textView->hasMarkedText());
    EXPECT_FALSE(textView->textStorage()->attributeAtIndex(NSUnderlineStyleAttributeName, 3, nullptr));
    // One undo goes back to "caf", so the marked accent left no undo step of its own.
    ctrl(kVK_ANSI_Z);
    EXPECT_EQ(text(), u"caf");

    keyWith(u"", NSString::stringWithUTF16(u"\u00B4"));
    // An empty marked string cancels the sequence and takes the accent out again.
    keyWith(u"", ""_ns);
    EXPECT_EQ(text(), u"caf");
    EXPECT_FALSE(textView->hasMarkedText());
}

// Pasting a large text lays out only what the view shows and where the
// caret lands; the rest follows in idle time.
TEST_F(TextEditingTest, ALargePasteLaysOutOnlyWhatIsShown)
{
    // Non-contiguous layout lets the layout manager lay out the end of the text without the part
    // before it.
    textView->layoutManager()->setAllowsNonContiguousLayout(true);
    std::string line(70, 'w');
    line += '\n';
    std::string large;
    // 8000 lines of 71 characters plus "end" make 568003 ASCII bytes, and each becomes one UTF-16
    // unit. That is why the length below is 7 more.
    for (int i = 0; i < 8000; ++i) large += line;
    large += "end";
    putOnClipboard(NSData::dataWithBytes(large.data(), large.size()));
    type(u"before ");
    // Pasted outside the run loop, whose idle time would lay out the rest.
    textView->paste(nullptr);
    const NSUInteger length = textView->string()->length();
    EXPECT_EQ(length, 7 + large.size());
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(length, 0));
    // With 568010 characters the bound is 28400, so the layout from the start stops within the
    // first twentieth of the text.
    EXPECT_LT(textView->layoutManager()->firstUnlaidCharacterIndex(), length / 20);
    pump();
    // The idle time in pump() finishes the layout, so it is contiguous again.
    EXPECT_FALSE(textView->layoutManager()->hasNonContiguousLayout());
}

namespace {

// Offers its own completions, or says nothing.
class Completer : public NSObject, public NSTextViewDelegate {
    NS_OBJECT(Completer, NSObject)
protected:
    Completer() = default;

public:
    // Left unset, the delegate gives no answer and the view's own list is used. An empty vector is
    // an answer with no words in it.
    std::optional<std::vector<std::u16string>> offer;
    // Written to the caller's index only when the delegate offers a list.
    NSInteger highlight = -1;
    std::vector<std::u16string> given;
    // Starts at NSNotFound, so a test can tell whether the view asked at all.
    NSRange asked = NSMakeRange(NSNotFound, 0);
    std::optional<Ref<NSArray>> textViewCompletionsForPartialWordRangeIndexOfSelectedItem(const Ref<NSTextView>&,
                                                                                          const Ref<NSArray>& words,
                                                                                          NSRange range,
                                                                                          NSInteger* index) override
    {
        // The range and the view's own candidates are recorded before deciding, so they are seen
        // even when the delegate answers nothing.
        asked = range;
        given.clear();
        for (const auto& w : words->snapshot()) given.push_back(dynamic_ref_cast<NSString>(w)->utf16());
        // Returns before touching index, so the view keeps its own highlight.
        if (!offer) return std::nullopt;
        *index = highlight;
        auto out = NSMutableArray::array();
        for (const auto& w : *offer) out->addObject(NSString::stringWithUTF16(w));
        return Ref<NSArray>(out);
    }
};
NS_CLASS_DEFINE(Completer)

}

TEST_F(TextEditingTest, CompletionListsTheWordsThatBeginWithThePartialWord)
{
    auto completer = NSObject::make<Completer>();
    textView->setDelegate(completer);
    textView->setString("Apple apricot banana april ap"_ns);
    textView->setSelectedRange(NSMakeRange(29, 0));
    // The text is 29 long and "ap" starts at 27, so the partial word runs back from the caret to
    // the space.
    EXPECT_EQ(textView->rangeForUserCompletion(), NSMakeRange(27, 2));
    NSInteger index = 7;
    auto words = textView->completionsForPartialWordRange(NSMakeRange(27, 2), &index);
    // The candidates are the text's words that begin with "ap" in either case, in text order. The
    // partial word itself is left out.
    EXPECT_EQ(completer->given, (std::vector<std::u16string>{u"Apple", u"apricot", u"april"}));
    // The index went in as 7 and comes back -1, because the delegate did not write it.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(words->count(), 3u);
    // A selection has no partial word.
    textView->setSelectedRange(NSMakeRange(0, 5));
    // With a non-empty selection the completion range is empty, at 0.
    EXPECT_EQ(textView->rangeForUserCompletion(), NSMakeRange(0, 0));

    // The list opens under the word; Down and Return insert the second.
    struct Case {
        std::vector<uint16_t> keys;
        std::u16string result;
    } cases[] = {
        {{kVK_DownArrow, kVK_Return}, u"Apple apricot banana april apricot"},
        {{kVK_Return}, u"Apple apricot banana april Apple"},
        {{kVK_Escape}, u"Apple apricot banana april ap"},
    };
    for (const auto& c : cases) {
        // Each case starts from the same text and caret, because the case before changed them.
        textView->setString("Apple apricot banana april ap"_ns);
        textView->setSelectedRange(NSMakeRange(29, 0));
        std::optional<WSWindowInfo> seen;
        // Runs inside the tracking loop. It queues itself again until the server shows the list's
        // window visible with a height, then sends each key's press and release.
        std::function<void()> whenOpen = [&] {
            for (auto& info : server().allWindows())
                if (info.visible && info.frame.size.height > 0 && PopUpList::currentListWindow() &&
                    info.windowID == PopUpList::currentListWindow()->windowNumber())
                    seen = info;
            if (!seen) return NSRunLoop::currentRunLoop()->performBlock({NSEventTrackingRunLoopMode}, whenOpen);
            for (uint16_t k : c.keys) {
                server().injectKey(k, 0, true);
                server().injectKey(k, 0, false);
            }
        };
        // Queued before complete(), whose effect on the text is checked as soon as it returns, so
        // the block is already waiting in the tracking mode.
        NSRunLoop::currentRunLoop()->performBlock({NSEventTrackingRunLoopMode}, whenOpen);
        textView->complete(nullptr);
        ASSERT_TRUE(seen);
        // Return alone takes the first word, Apple, with its capital. Down first takes apricot,
        // and Escape keeps "ap".
        EXPECT_EQ(text(), c.result);
        // The list hangs below the word: its top is under the window's text.
        EXPECT_LT(NSMaxY(seen->frame),
                  window->convertBaseToScreen(textView->convertPointToView(NSMakePoint(0, 0), nullptr)).y);
    }

    // The delegate's own list and highlight win; nothing to offer beeps.
    completer->offer = std::vector<std::u16string>{u"apex", u"apogee"};
    // Highlight 1 points at apogee, so Return puts it in place of "ap" and leaves the caret after
    // it, at 6.
    completer->highlight = 1;
    textView->setString("ap"_ns);
    textView->setSelectedRange(NSMakeRange(2, 0));
    std::function<void()> accept = [&] {
        if (!PopUpList::currentListWindow())
            return NSRunLoop::currentRunLoop()->performBlock({NSEventTrackingRunLoopMode}, accept);
        server().injectKey(kVK_Return, 0, true);
        server().injectKey(kVK_Return, 0, false);
    };
    NSRunLoop::currentRunLoop()->performBlock({NSEventTrackingRunLoopMode}, accept);
    textView->complete(nullptr);
    EXPECT_EQ(text(), u"apogee");
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(6, 0));

    // An empty list, unlike no answer, leaves nothing to complete with, so complete() beeps once.
    completer->offer = std::vector<std::u16string>{};
    const int beeps = server().beepCount();
    textView->complete(nullptr);
    EXPECT_EQ(server().beepCount(), beeps + 1);
}

// What an edit or a selection change marks for redrawing is all that
// changes: the window drawn through the run loop shows the same pixels as
// the window drawn whole afterwards.
TEST_F(TextEditingTest, WhatTheRunLoopRedrawsAfterAnEditEqualsAFullRedraw)
{
    struct Case {
        const char* name;
        NSRange selection;
        std::function<void()> act;
    };
    // The second line wraps once the view is narrow, so some cases change or select across a
    // wrapped line.
    const std::u16string text = u"First line\nSecond line, long enough to wrap once the view is narrow, with more "
                                u"words after it\nThird\nFourth line\nLast";
    const NSUInteger end = text.size();
    const Case cases[] = {
        {"letter typed mid-line", NSMakeRange(3, 0), [] { type(u"x"); }},
        {"line break typed", NSMakeRange(16, 0), [] { key(kVK_Return); }},
        {"selection moved", NSMakeRange(2, 5), [&] { textView->setSelectedRange(NSMakeRange(20, 40)); }},
        {"text deleted at the end", NSMakeRange(end, 0), [] { key(kVK_Delete); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts from the same text, because the action before changed it or its
        // selection.
        textView->setString(NSString::stringWithUTF16(text));
        textView->setSelectedRange(c.selection);
        EXPECT_TRUE(runLoopRedrawEqualsFullRedraw(window, c.act));
    }
}
