#pragma once
// The long texts of the text benchmarks: lines of 0 to 120 characters of
// words, the same for every run, made once per process, and the scrolled
// text view that shows them.
#include <map>
#include <random>
#include <string>

#include "AppKit/NSFont.h"
#include "AppKit/NSLayoutManager.h"
#include "AppKit/NSScrollView.h"
#include "AppKit/NSTextView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSString.h"
#include "HeadlessApplication.h"

namespace bench {

inline const std::u16string& longText(int lines)
{
    static std::map<int, std::u16string> texts;
    auto& t = texts[lines];
    if (!t.empty()) return t;
    std::mt19937 random(7);
    static const char16_t words[][12] = {u"the",  u"layout", u"of",  u"a",    u"long",    u"text", u"paragraph",
                                         u"with", u"words",  u"and", u"some", u"numbers", u"1234", u"lines"};
    for (int line = 0; line < lines; ++line) {
        const size_t length = std::uniform_int_distribution<size_t>(0, 120)(random);
        std::u16string l;
        while (l.size() < length) {
            l += words[random() % std::size(words)];
            l += u' ';
        }
        l.resize(length);
        t += l;
        t += u'\n';
    }
    return t;
}

// The same text as a string object, made once outside the timings.
inline Ref<NSString> longTextString(int lines)
{
    static std::map<int, Ref<NSString>> strings;
    auto& s = strings[lines];
    if (!s) s = NSString::stringWithUTF16(longText(lines));
    return s;
}

inline Ref<NSFont> longTextFont() { return NSFont::fontWithName("DejaVu Sans"_ns, 12); }

// A text view holding the text, in an 800 x 600 scroll view filling a
// borderless headless window (not yet on screen), laid out non-contiguously.
struct ScrolledTextView {
    Ref<NSWindow> window;
    Ref<NSScrollView> scroll;
    Ref<NSTextView> textView;

    explicit ScrolledTextView(const Ref<NSString>& text)
    {
        useHeadlessApplication();
        window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(0, 0, 800, 600), NSBorderlessWindowMask,
                                                                  NSBackingStoreBuffered, false);
        scroll = NSObject::alloc<NSScrollView>();
        scroll->initWithFrame(NSMakeRect(0, 0, 800, 600));
        scroll->setHasVerticalScroller(true);
        window->contentView()->addSubview(scroll);
        const NSSize size = scroll->contentView()->bounds().size;
        textView = NSObject::alloc<NSTextView>();
        textView->initWithFrame(NSMakeRect(0, 0, size.width, size.height));
        textView->layoutManager()->setAllowsNonContiguousLayout(true);
        textView->setFont(longTextFont());
        scroll->setDocumentView(textView);
        textView->setString(text);
    }
    ~ScrolledTextView() { window->orderOut(nullptr); }
};

}  // namespace bench
