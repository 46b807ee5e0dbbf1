// A long text in a scrolled text view with non-contiguous layout: a far
// place is shown without laying out what comes before it, and the layout
// that idle time finishes keeps the shown text where the reader sees it.
#include "WindowingFixture.h"

#include <malloc.h>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSLayoutManager.h"
#include "AppKit/NSScrollView.h"
#include "AppKit/NSTextView.h"
#include "Foundation/NSAutoreleasePool.h"

// Present when the sanitizers are linked in, whose allocator malloc's
// statistics do not see.
extern "C" __attribute__((weak)) size_t __sanitizer_get_current_allocated_bytes();

namespace {

size_t allocatedBytes()
{
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A text view of 400 x 300 in a scroll view filling a borderless window,
// laid out non-contiguously.
struct ScrolledText {
    Ref<NSWindow> window;
    Ref<NSTextView> textView;

    ScrolledText(const std::u16string& text, CGFloat fontSize)
    {
        window = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(100, 100, 400, 300), NSBorderlessWindowMask, NSBackingStoreBuffered, false);
        auto scroll = NSObject::alloc<NSScrollView>();
        scroll->initWithFrame(NSMakeRect(0, 0, 400, 300));
        scroll->setHasVerticalScroller(true);
        window->contentView()->addSubview(scroll);
        textView = NSObject::alloc<NSTextView>();
        textView->initWithFrame(NSMakeRect(0, 0, scroll->contentView()->bounds().size.width, 300));
        textView->layoutManager()->setAllowsNonContiguousLayout(true);
        textView->setFont(NSFont::fontWithName("DejaVu Sans"_ns, fontSize));
        scroll->setDocumentView(textView);
        textView->setString(NSString::stringWithUTF16(text));
        window->orderFront(nullptr);
    }
    ~ScrolledText() { window->orderOut(nullptr); }
};

}

TEST_F(WindowingTest, AFarPlaceIsShownAtOnceAndStaysInViewWhileIdleTimeLaysOutTheRest)
{
    auto window = NSObject::alloc<NSWindow>()->initWithContentRect(
        NSMakeRect(100, 100, 400, 300), NSBorderlessWindowMask, NSBackingStoreBuffered, false);
    auto scroll = NSObject::alloc<NSScrollView>();
    scroll->initWithFrame(NSMakeRect(0, 0, 400, 300));
    scroll->setHasVerticalScroller(true);
    window->contentView()->addSubview(scroll);
    auto textView = NSObject::alloc<NSTextView>();
    textView->initWithFrame(NSMakeRect(0, 0, scroll->contentView()->bounds().size.width, 300));
    textView->layoutManager()->setAllowsNonContiguousLayout(true);
    textView->setFont(NSFont::fontWithName("DejaVu Sans"_ns, 12));
    scroll->setDocumentView(textView);
    // Lines of one height, but every seventh wraps: the estimate is off.
    std::u16string text;
    NSUInteger far = 0;
    for (int line = 0; line < 6000; ++line) {
        if (line == 5400) far = text.size();
        text += u"line " + std::u16string(1 + line % 5, u'x');
        if (line % 7 == 0) text += u" with enough words after it to wrap onto a second line in the view";
        text += u"\n";
    }
    textView->setString(NSString::stringWithUTF16(text));
    window->orderFront(nullptr);

    textView->scrollRangeToVisible(NSMakeRange(far, 0));
    window->display();
    auto manager = textView->layoutManager();
    EXPECT_LT(manager->firstUnlaidCharacterIndex(), far / 2);
    const NSRect visible = textView->visibleRect();
    const NSPoint origin = textView->textContainerOrigin();
    const NSRect line = NSOffsetRect(manager->lineFragmentRectForGlyphAtIndex(far, nullptr), origin.x, origin.y);
    EXPECT_TRUE(NSMinY(line) >= NSMinY(visible) && NSMaxY(line) <= NSMaxY(visible))
        << NSMinY(visible) << " " << NSMinY(line);
    const NSUInteger top = textView->characterIndexForInsertionAtPoint(NSMakePoint(20, NSMinY(visible) + 1));

    pump();
    EXPECT_FALSE(manager->hasNonContiguousLayout());
    const NSRect after = textView->visibleRect();
    EXPECT_EQ(textView->characterIndexForInsertionAtPoint(NSMakePoint(20, NSMinY(after) + 1)), top);
    window->orderOut(nullptr);
}

// A log file's worth of lines reaches far past ten million points: its last
// lines are laid out and shown like any other.
TEST_F(WindowingTest, ATextTallerThanTenMillionPointsIsShownToItsLastLine)
{
    std::u16string text;
    for (int line = 0; line < 12000; ++line) text += u"x\n";
    ScrolledText view(text, 900);
    auto manager = view.textView->layoutManager();
    const NSUInteger last = text.size() - 2;

    view.textView->scrollRangeToVisible(NSMakeRange(last, 0));
    view.window->display();
    const NSRect line = manager->lineFragmentRectForGlyphAtIndex(last, nullptr);
    EXPECT_GT(NSMinY(line), 1e7);
    EXPECT_GT(line.size.height, 0);
    pump();
    EXPECT_FALSE(manager->hasNonContiguousLayout());
    EXPECT_GE(NSMaxY(view.textView->frame()), NSMaxY(manager->lineFragmentRectForGlyphAtIndex(last, nullptr)));
    view.textView->scrollRangeToVisible(NSMakeRange(last, 0));
    const NSRect shown = NSOffsetRect(manager->lineFragmentRectForGlyphAtIndex(last, nullptr), 0,
                                      view.textView->textContainerOrigin().y);
    EXPECT_TRUE(NSIntersectsRect(shown, view.textView->visibleRect())) << NSMinY(shown);
}

// Typing keeps what it changed and a little more, never a copy of the text
// or of its tables per letter.
TEST_F(WindowingTest, TypingIntoALongTextKeepsLittleMemoryPerLetter)
{
    std::u16string text;
    for (int line = 0; line < 10000; ++line) text += std::u16string(20 + line % 80, u'a') + u"\n";
    ScrolledText view(text, 12);
    NSUInteger at = text.size() / 2;
    view.textView->setSelectedRange(NSMakeRange(at, 0));
    view.textView->scrollRangeToVisible(NSMakeRange(at, 0));
    auto type = [&](int letters) {
        for (int k = 0; k < letters; ++k) {
            NSAutoreleasePool pool;
            view.textView->insertText("x"_ns);
            view.window->display();
        }
    };
    // The first letters may grow the text's buffer.
    type(5);
    const size_t before = allocatedBytes();
    constexpr int kLetters = 100;
    type(kLetters);
    const size_t grown = allocatedBytes() - std::min(allocatedBytes(), before);
    // Far below the text's 1.2 MB (and its paragraph table) for all of them.
    EXPECT_LT(grown, kLetters * 1024 + 64 * 1024);
    EXPECT_EQ(view.textView->string()->length(), text.size() + 5 + kLetters);
}

// Laid out to its end, a long text keeps a few bytes of glyph and line
// records per character, not a record per glyph (which took 48 bytes):
// plain lines, and lines whose ideographs come from a fallback face and
// whose tabs have widths of their own, within 8 times the text's own size.
TEST_F(WindowingTest, ALaidOutTextKeepsFewBytesPerCharacter)
{
    const struct {
        const char* what;
        std::u16string line;
        size_t bytesPerCharacter;
    } cases[] = {
        {"plain lines", u"The quick brown fox jumps over the lazy dog, again and again.", 8},
        {"fallback faces and tabs", u"Name:\t\u6F22\u5B57\tvalue 12\t\u2713 done, then a few more words.", 16},
    };
    for (const auto& c : cases) {
        std::u16string text;
        for (int line = 0; line < 4000; ++line) text += c.line + u"\n";
        auto storage = NSTextStorage::initWithString(
            NSString::stringWithUTF16(text),
            NSDictionary::dictionaryWithObjectForKey(NSFont::fontWithName("DejaVu Sans"_ns, 12), NSFontAttributeName));
        auto manager = NSObject::make<NSLayoutManager>();
        auto container = NSTextContainer::initWithContainerSize(NSMakeSize(2000, 1e9));
        manager->addTextContainer(container);
        // Fonts and fallback faces load once, with the first lines.
        storage->addLayoutManager(manager);
        manager->ensureLayoutForCharacterRange(NSMakeRange(0, c.line.size() * 2));
        const size_t before = allocatedBytes();
        manager->ensureLayoutForTextContainer(container);
        const size_t grown = allocatedBytes() - std::min(allocatedBytes(), before);
        EXPECT_EQ(manager->firstUnlaidCharacterIndex(), text.size()) << c.what;
        EXPECT_LT(grown / text.size(), c.bytesPerCharacter) << c.what << ": " << grown << " bytes";
        storage->removeLayoutManager(manager);
    }
}

TEST_F(WindowingTest, TheFirstLetterTypedCopiesALongTextOnlyOnce)
{
    std::u16string text;
    for (int line = 0; line < 10000; ++line) text += std::u16string(20 + line % 80, u'a') + u"\n";
    // The caller keeps its string, as a document keeps the text it read;
    // the view shares it until the first edit.
    const Ref<NSString> string = NSString::stringWithUTF16(text);
    ScrolledText view(u"", 12);
    view.textView->setString(string);
    const NSUInteger at = text.size() / 2;
    view.textView->setSelectedRange(NSMakeRange(at, 0));
    view.textView->scrollRangeToVisible(NSMakeRange(at, 0));
    view.window->display();
    const size_t before = allocatedBytes();
    {
        NSAutoreleasePool pool;
        view.textView->insertText("x"_ns);
        view.window->display();
    }
    const size_t grown = allocatedBytes() - std::min(allocatedBytes(), before);
    // One copy of the 1.2 MB with room to type in, not a copy grown again.
    EXPECT_LT(grown, text.size() * sizeof(char16_t) * 3 / 2);
    EXPECT_EQ(view.textView->string()->length(), text.size() + 1);
}
