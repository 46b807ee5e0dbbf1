// The text view driven by injected keys and clicks: typing, moves,
// selection, caret, scrolling, delegate calls and the field-editor mode.
#include "WindowingFixture.h"

#include <unicode/ubrk.h>

#include <random>

#include "AppKit/NSClipView.h"
#include "AppKit/NSScrollView.h"
#include "AppKit/NSTextStorage.h"
#include "AppKit/NSTextView.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "Foundation/NSNumber.h"
#include "WindowServer/USKeyboardLayout.h"

// Records the delegate calls of a text view; refuses the replacements listed.
class TextViewRecorder : public NSObject, public NSTextViewDelegate {
    NS_OBJECT(TextViewRecorder, NSObject)
protected:
    TextViewRecorder() = default;

public:
    // The delegate calls in the order they came, with the ranges, strings and selections they
    // carried.
    std::vector<std::string> calls;
    // The movement each end of editing reported, or -1 when its notification carried none.
    std::vector<NSInteger> movements;
    // Empty refuses nothing. Otherwise only a replacement string equal to it is refused.
    std::u16string refused;
    std::optional<bool> textShouldBeginEditing(const Ref<NSText>&) override
    {
        calls.push_back("shouldBegin");
        return true;
    }
    void textDidBeginEditing(const Ref<NSNotification>&) override { calls.push_back("didBegin"); }
    void textDidChange(const Ref<NSNotification>&) override { calls.push_back("didChange"); }
    void textDidEndEditing(const Ref<NSNotification>& n) override
    {
        calls.push_back("didEnd");
        auto movement = dynamic_ref_cast<NSNumber>(n->userInfo()->objectForKey(NSTextMovementUserInfoKey));
        movements.push_back(movement ? movement->integerValue() : -1);
    }
    std::optional<bool> textViewShouldChangeTextInRangeReplacementString(const Ref<NSTextView>&, NSRange range,
                                                                         const Ref<NSString>& text) override
    {
        // Logged as "shouldChange location,length text". For example, typing a into an empty view
        // gives "shouldChange 0,0 a".
        calls.push_back("shouldChange " + std::to_string(range.location) + "," + std::to_string(range.length) + " " +
                        text->UTF8String());
        return text->utf16() != refused || refused.empty();
    }
    std::optional<NSRange> textViewWillChangeSelectionFromCharacterRangeToCharacterRange(const Ref<NSTextView>&,
                                                                                         NSRange, NSRange to) override
    {
        calls.push_back("willSelect " + std::to_string(to.location) + "," + std::to_string(to.length));
        // No answer, so the view keeps the selection it proposed.
        return std::nullopt;
    }
    void textViewDidChangeSelection(const Ref<NSNotification>&) override { calls.push_back("didSelect"); }
};
NS_CLASS_DEFINE(TextViewRecorder)

class TextViewTest : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(100, 100, 400, 300), NSTitledWindowMask,
                                                                  NSBackingStoreBuffered, false);
        // A scroll view that shows about five lines.
        scrollView = NSObject::alloc<NSScrollView>();
        scrollView->initWithFrame(NSMakeRect(20, 20, 300, 80));
        scrollView->setHasVerticalScroller(true);
        window->contentView()->addSubview(scrollView);
        // The clip view's bounds leave out the vertical scroller, so the text view fits beside it.
        NSSize visible = scrollView->contentView()->bounds().size;
        textView = NSObject::alloc<NSTextView>();
        // Starts as tall as the visible area, and typing past that grows the view inside the
        // scroll view.
        textView->initWithFrame(NSMakeRect(0, 0, visible.width, visible.height));
        textView->setFont(font());
        scrollView->setDocumentView(textView);
        recorder = NSObject::make<TextViewRecorder>();
        // Set before the view becomes first responder. Its first calls still come only with the
        // first edit, as the delegate test shows.
        textView->setDelegate(recorder);
        window->makeKeyAndOrderFront(nullptr);
        window->makeFirstResponder(textView);
        pump();
    }

    static Ref<NSFont> font() { return NSFont::fontWithName("DejaVu Sans"_ns, 12); }

    std::u16string text() const { return textView->string()->utf16(); }
    // The screen point at the middle of a character's glyph.
    NSPoint screenPointOf(NSUInteger index, CGFloat fraction = 0.5)
    {
        // Adds up the container origin, the line fragment's origin and the glyph's place in it.
        // fraction picks a point along the glyph's advance, and 3 less in y moves up from the
        // baseline into the glyph.
        auto lm = textView->layoutManager();
        NSRect line = lm->lineFragmentRectForGlyphAtIndex(index, nullptr);
        NSPoint at = lm->locationForGlyphAtIndex(index);
        NSPoint origin = textView->textContainerOrigin();
        NSPoint inView = NSMakePoint(origin.x + line.origin.x + at.x + lm->advanceForGlyphAtIndex(index) * fraction,
                                     origin.y + line.origin.y + at.y - 3);
        // Converts from view to window coordinates and then to the screen, where the server takes
        // injected clicks.
        return window->convertBaseToScreen(textView->convertPointToView(inView, nullptr));
    }

    Ref<NSWindow> window;
    Ref<NSScrollView> scrollView;
    Ref<NSTextView> textView;
    Ref<TextViewRecorder> recorder;
};

TEST_F(TextViewTest, TypedKeysEditTheTextAndMoveCaretAndSelection)
{
    type(u"Hello world");
    EXPECT_EQ(text(), u"Hello world");
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(11, 0));
    // Five Lefts from 11 put the caret at 6, before "world".
    for (int i = 0; i < 5; ++i) key(kVK_LeftArrow);
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(6, 0));
    for (int i = 0; i < 5; ++i) key(kVK_RightArrow, NSShiftKeyMask);
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(6, 5));
    type(u"there");  // replaces the selection
    EXPECT_EQ(text(), u"Hello there");
    // Backspace removes the e, then Return and x add a second line, which leaves the caret at 12.
    key(kVK_Delete);
    key(kVK_Return);
    type(u"x");
    EXPECT_EQ(text(), u"Hello ther\nx");
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(12, 0));
    key(kVK_UpArrow);
    EXPECT_LE(textView->selectedRange().location, 2u);  // below the x: the start of line one
    // Command+Right goes to 10, before the line break.
    key(kVK_RightArrow, NSCommandKeyMask);
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(10, 0));  // end of the line, before its break
    // Option+Shift+Left selects back from 10 to the word's start at 6.
    key(kVK_LeftArrow, NSShiftKeyMask | NSAlternateKeyMask);
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(6, 4));  // back over the word "ther"
    // Forward delete removes the selection, not the character after it.
    key(kVK_ForwardDelete);
    EXPECT_EQ(text(), u"Hello \nx");
    key(kVK_ANSI_A, NSCommandKeyMask);
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(0, 8));

    // The caret is drawn where the layout puts it.
    key(kVK_DownArrow);
    // Down from the whole selection puts the caret at the end, 8.
    ASSERT_EQ(textView->selectedRange(), NSMakeRange(8, 0));
    NSRect caret = textView->insertionPointRect();
    NSPoint middle =
        window->convertBaseToScreen(textView->convertPointToView(NSMakePoint(NSMidX(caret), NSMidY(caret)), nullptr));
    uint32_t pixel = screenPixel(static_cast<int>(middle.x), static_cast<int>(1080 - middle.y));
    // The pixel at the caret's middle should be dark, with its low byte under 0x40. It is printed
    // in hex when it is not.
    EXPECT_LT(pixel & 0xff, 0x40u) << std::hex << pixel;
}

TEST_F(TextViewTest, DelegateHearsEachEditInOrderAndCanRefuseIt)
{
    type(u"a");
    // The first key begins editing. shouldBegin comes before the change is asked for, and the
    // selection calls come before didChange.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"shouldBegin", "shouldChange 0,0 a", "didBegin",
                                                         "willSelect 1,0", "didSelect", "didChange"}));
    recorder->calls.clear();
    recorder->refused = u"!";
    // The b goes through. For the refused ! only shouldChange is called, and nothing changes.
    type(u"b!");
    EXPECT_EQ(text(), u"ab");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"shouldChange 1,0 b", "willSelect 2,0", "didSelect",
                                                         "didChange", "shouldChange 2,0 !"}));
    recorder->calls.clear();
    key(kVK_Delete);  // the real deletion range
    // Deleting backward asks to replace the b, one long at 1, with an empty string.
    EXPECT_EQ(recorder->calls.front(), "shouldChange 1,1 ");
    textView->setEditable(false);
    // A view that is not editable takes no typing, so the text stays "a".
    type(u"c");
    EXPECT_EQ(text(), u"a");
    // Leaving the view ends editing.
    recorder->calls.clear();
    // Taking away first responder ends editing with no key movement, which is reported as
    // NSOtherTextMovement.
    window->makeFirstResponder(nullptr);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"didEnd"}));
    EXPECT_EQ(recorder->movements, (std::vector<NSInteger>{NSOtherTextMovement}));
}

TEST_F(TextViewTest, ClicksPlaceTheCaretDragsSelectAndDoubleClicksSelectAWord)
{
    textView->setString("alpha beta gamma"_ns);
    pump();
    // A click at a fifth of the glyph at 7 puts the caret before it. The last argument is the
    // click count.
    server().injectMouse(NSEventTypeLeftMouseDown, screenPointOf(7, 0.2), 0, 1);
    server().injectMouse(NSEventTypeLeftMouseUp, screenPointOf(7, 0.2), 0, 1);
    pump();
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(7, 0));
    // The drag runs from before the l at 1 to the far side of the t at 8, so the selection covers
    // 1 to 9, 8 long.
    server().injectMouse(NSEventTypeLeftMouseDown, screenPointOf(1, 0.1), 0, 1);
    server().injectMouse(NSEventTypeLeftMouseDragged, screenPointOf(8, 0.9));
    server().injectMouse(NSEventTypeLeftMouseUp, screenPointOf(8, 0.9), 0, 1);
    pump();
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(1, 8));
    // Two clicks on the m at 13 select the whole word "gamma", from 11 to 16.
    server().injectMouse(NSEventTypeLeftMouseDown, screenPointOf(13), 0, 2);
    server().injectMouse(NSEventTypeLeftMouseUp, screenPointOf(13), 0, 2);
    pump();
    EXPECT_EQ(textView->selectedRange(), NSMakeRange(11, 5));
}

namespace {

// The word ICU's word breaker finds at the index when it reads the whole
// text: from the break after the character to the break before that.
NSRange wholeTextWord(const std::u16string& text, NSUInteger index)
{
    UErrorCode status = U_ZERO_ERROR;
    // Reads the whole text at once. The view must give the same words while reading only a
    // stretch.
    UBreakIterator* it = ubrk_open(UBRK_WORD, "en_US", text.data(), int32_t(text.size()), &status);
    // An index at the text's end uses the word of its last character.
    index = std::min<NSUInteger>(index, text.size() - 1);
    // The first break after the character closes its word, and the break before that opens it. In
    // "alpha beta gamma" at 7 these are 10 and 6, giving (6,4). At the space at 5 they are 6 and
    // 5.
    int32_t end = ubrk_following(it, int32_t(index));
    // With no break after the index, the word runs to the end of the text.
    if (end == UBRK_DONE) end = int32_t(text.size());
    const int32_t start = ubrk_preceding(it, end);
    ubrk_close(it);
    return NSMakeRange(NSUInteger(start), NSUInteger(end - start));
}

}

TEST_F(TextViewTest, WordSelectionReadsAStretchAroundTheIndexWithTheWholeTextsResult)
{
    std::vector<std::u16string> texts = {
        u"alpha beta gamma",
        u"word\nnext\r\nline\u2029para\u2028end\rlast",
        u"don't e.g. 3.14 1,000 a_b x-y (paren) \"q\" a.b:c",
        u"日本語のテキストです。漢字とかなカナ混じり english 中文词语和标点，还有",
        u"สวัสดีครับภาษาไทย ok",
        u"👩‍👩‍👧 🇫🇷🇩🇪🇮 e\u0301te\u0301  two  spaces \u200dx",
        u"\n\nbreaks at both ends\n",
    };
    // Mixed text from pieces that join, split and straddle.
    const std::u16string pieces[] = {u"ab",   u"12",     u".",      u",", u"'",    u" ",  u"  ",
                                     u"\r\n", u"\n",     u"-",      u"(", u"日本", u"語", u"カナ",
                                     u"ไทย",  u"\u0301", u"\u200d", u"👍", u"🇫🇷",   u"_"};
    // A fixed seed, so the mixed text is the same on every run.
    std::mt19937 random(7);
    std::u16string mixed;
    while (mixed.size() < 1500) mixed += pieces[random() % std::size(pieces)];
    texts.push_back(mixed);
    // A click on a character outside the BMP selects it, not what ends the
    // word before it as well.
    textView->setString("line\n\U0001F44D x"_ns);
    // At 5 the character is a surrogate pair. The word is those two units, without the line break
    // before them.
    EXPECT_EQ(textView->selectionRangeForProposedRange(NSMakeRange(5, 0), NSSelectByWord), NSMakeRange(5, 2));
    for (const auto& text : texts) {
        textView->setString(NSString::stringWithUTF16(text));
        // An edit taken back leaves the storage's gap in the middle, so some
        // stretches lie across it.
        auto storage = textView->textStorage();
        // The text is the same after both calls; only where the storage's gap sits has changed.
        storage->replaceCharactersInRange(NSMakeRange(text.size() / 2, 0), "x"_ns);
        storage->replaceCharactersInRange(NSMakeRange(text.size() / 2, 1), ""_ns);
        // Covers every index up to and including the end, each with an empty proposed range.
        for (NSUInteger i = 0; i <= text.size(); ++i) {
            ASSERT_EQ(textView->selectionRangeForProposedRange(NSMakeRange(i, 0), NSSelectByWord),
                      wholeTextWord(text, i))
                << NSString::stringWithUTF16(text)->UTF8String() << " at " << i;
            // A proposed range of 3 spans the words at its first and last characters.
            if (i + 3 <= text.size()) {
                ASSERT_EQ(textView->selectionRangeForProposedRange(NSMakeRange(i, 3), NSSelectByWord),
                          NSUnionRange(wholeTextWord(text, i), wholeTextWord(text, i + 2)))
                    << " at " << i;
            }
        }
    }
}

TEST_F(TextViewTest, TypingPastTheVisibleLinesScrollsToTheCaret)
{
    for (int line = 0; line < 8; ++line) {
        // Nine lines in all, more than the roughly five the scroll view shows.
        type(u"line");
        key(kVK_Return);
    }
    type(u"end");
    EXPECT_GT(textView->frame().size.height, 80);  // the view grew with its text
    NSRect visible = scrollView->documentVisibleRect();
    // The clip view scrolled down to keep the caret in view.
    EXPECT_GT(visible.origin.y, 0);
    NSRect caret = textView->insertionPointRect();
    EXPECT_GE(NSMinY(caret), NSMinY(visible));
    EXPECT_LE(NSMaxY(caret), NSMaxY(visible));
    textView->scrollRangeToVisible(NSMakeRange(0, 0));
    EXPECT_EQ(scrollView->documentVisibleRect().origin.y, 0);
    // Edits of the storage itself resize the view too.
    auto storage = textView->textStorage();
    // Replacing all the text with one line, directly on the storage, shrinks the view to its
    // minimum height.
    storage->replaceCharactersInRange(NSMakeRange(0, storage->length()), "one line"_ns);
    EXPECT_EQ(textView->frame().size.height, textView->minSize().height);
}

TEST_F(TextViewTest, WindowFieldEditorEndsEditingWithTheMovementOfItsKey)
{
    // true has the window make the editor if it has none. Asking again with false returns the same
    // one.
    auto editor = dynamic_ref_cast<NSTextView>(window->fieldEditor(true, nullptr));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isFieldEditor());
    EXPECT_EQ(window->fieldEditor(false, nullptr), Ref<NSResponder>(editor));
    editor->setFrame(NSMakeRect(10, 150, 200, 20));
    window->contentView()->addSubview(editor);
    editor->setDelegate(recorder);
    editor->setString("old"_ns);
    window->makeFirstResponder(editor);
    // Cleared so that the count below holds only the four movements of this test.
    recorder->movements.clear();
    struct Case {
        uint16_t key;
        NSUInteger flags;
        NSInteger movement;
    } cases[] = {{kVK_Return, 0, NSReturnTextMovement},
                 {kVK_Tab, 0, NSTabTextMovement},
                 {kVK_Tab, NSShiftKeyMask, NSBacktabTextMovement}};
    for (const Case& c : cases) {
        type(u"x");
        // Each key ends editing with its own movement, and the x typed before it stays.
        key(c.key, c.flags);
        ASSERT_FALSE(recorder->movements.empty());
        EXPECT_EQ(recorder->movements.back(), c.movement);
    }
    EXPECT_EQ(editor->string()->utf16(), u"oldxxx");  // no newline or tab entered
    type(u"yz");
    key(kVK_Escape);  // restores the text it started with
    EXPECT_EQ(editor->string()->utf16(), u"old");
    EXPECT_EQ(recorder->movements.back(), NSOtherTextMovement);
    // The three keys and Escape make four ends of editing.
    EXPECT_EQ(recorder->movements.size(), 4u);
    editor->removeFromSuperview();
}

TEST_F(TextViewTest, KeyedArchiveKeepsTextFlagsAndFont)
{
    textView->setString("archived\ntext"_ns);
    // The view is not editable, yet it is still selectable after the round trip.
    textView->setEditable(false);
    textView->setTextContainerInset(NSMakeSize(4, 6));
    // Archives the view and unarchives a new one from the data.
    auto copy = dynamic_ref_cast<NSTextView>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(textView)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->string()->utf16(), u"archived\ntext");
    EXPECT_FALSE(copy->isEditable());
    EXPECT_TRUE(copy->isSelectable());
    EXPECT_EQ(copy->textContainerInset(), NSMakeSize(4, 6));
    // Compared by isEqual, not by pointer, against the 12-point font the fixture set.
    EXPECT_TRUE(copy->font()->isEqual(font().get()));
    EXPECT_EQ(copy->frame().size.width, textView->frame().size.width);
    // "archived\ntext" is 13 characters and gives 13 glyphs, the line break included, so the
    // copy's layout manager holds the whole text.
    EXPECT_EQ(copy->layoutManager()->numberOfGlyphs(), 13u);
}
