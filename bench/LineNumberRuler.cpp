// The line-number ruler beside a text view of 100,000 lines (lengths 0 to 120,
// about 6 MB), in an 800 x 600 scroll view of a headless window:
//   Keystroke/1000, /100000  one character typed at the middle line (500 or
//                            50,000), text view and ruler redrawn; the large
//                            text should cost at most 3 times the small one
//   RulerRedraw              the ruler redrawn at line 90,000
//   PlainLabels              the same visible labels drawn at the same places
//                            with plain string drawing (the baseline; the
//                            ruler should take at most 1.5 times as long)
// Run with
//   bench_LineNumberRuler --benchmark_repetitions=10
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// and compare the medians.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <random>

#include "AppKit/NSApplication.h"
#include "AppKit/NSLayoutManager.h"
#include "AppKit/NSScrollView.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSTextView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSAutoreleasePool.h"
#include "LongText.h"
#include "ZAKAppKit/ZAKLineNumberRuler/ZAKLineNumberRuler.h"

namespace {

struct RulerView : bench::ScrolledTextView {
    Ref<ZAKLineNumberRuler> ruler;

    explicit RulerView(int lines)
        : ScrolledTextView(bench::longTextString(lines))
    {
        ruler = NSObject::alloc<ZAKLineNumberRuler>()->initWithScrollView(scroll);
        scroll->setVerticalRulerView(ruler);
        scroll->setHasVerticalRuler(true);
        scroll->setRulersVisible(true);
        window->orderFront(nullptr);
        settle();
    }

    // Runs what the edits left for the next turn (the ruler's thickness) and
    // draws the window.
    void settle()
    {
        NSRunLoop::currentRunLoop()->runUntilIdle();
        window->display();
    }
    void showLine(size_t line)
    {
        const NSUInteger at = ruler->lineStarts()[line];
        textView->setSelectedRange(NSMakeRange(at, 0));
        textView->scrollRangeToVisible(NSMakeRange(at, 0));
        settle();
    }
};

void Keystroke(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    RulerView view(lines);
    view.showLine(size_t(lines / 2));
    const NSUInteger at = view.textView->selectedRange().location + 3;
    view.textView->setSelectedRange(NSMakeRange(at, 0));
    bool insert = true;
    for (auto _ : state) {
        NSAutoreleasePool pool;
        // Typing one character and taking it back again keep the text as it was.
        if (insert) view.textView->insertText("x"_ns);
        else view.textView->deleteBackward(nullptr);
        insert = !insert;
        view.window->display();
    }
}
BENCHMARK(Keystroke)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void RulerRedraw(benchmark::State& state)
{
    RulerView view(100000);
    view.showLine(90000);
    for (auto _ : state) {
        NSAutoreleasePool pool;
        view.ruler->setNeedsDisplay(true);
        view.ruler->displayIfNeeded();
    }
}
BENCHMARK(RulerRedraw)->Unit(benchmark::kMicrosecond);

// The labels the ruler shows at line 90,000, drawn where it draws them with
// nothing else: no line look-up, no layout questions, no markers.
void PlainLabels(benchmark::State& state)
{
    RulerView view(100000);
    view.showLine(90000);
    struct Label {
        Ref<NSString> text;
        NSRect rect;
    };
    std::vector<Label> labels;
    auto layout = view.textView->layoutManager();
    auto container = view.textView->textContainer();
    const NSRect visible = view.scroll->contentView()->bounds();
    const CGFloat inset = view.textView->textContainerInset().height;
    const CGFloat width = view.ruler->bounds().size.width;
    const auto attributes = view.ruler->textAttributes();
    const auto& starts = view.ruler->lineStarts();
    for (size_t line = 0; line < starts.size(); ++line) {
        if (line + 200 < 90000 || line > 90200) continue;
        const auto rects =
            layout->rectArrayForCharacterRange(NSMakeRange(starts[line], 0), NSMakeRange(NSNotFound, 0), container);
        if (rects.empty()) continue;
        const CGFloat y = NSMinY(rects[0]) + inset - NSMinY(visible);
        if (y + rects[0].size.height < 0 || y > visible.size.height) continue;
        auto label = NSString::stringWithFormat("%lu"_ns, static_cast<unsigned long>(line + 1));
        const NSSize size = NSStringExt::sizeWithAttributes(label, attributes);
        labels.push_back({label, NSMakeRect(width - size.width - 6, y + (rects[0].size.height - size.height) / 2,
                                            width - 12, rects[0].size.height)});
    }
    state.counters["labels"] = double(labels.size());
    for (auto _ : state) {
        NSAutoreleasePool pool;
        view.ruler->lockFocus();
        for (const auto& label : labels) NSStringExt::drawInRect(label.text, label.rect, attributes);
        view.ruler->unlockFocus();
    }
}
BENCHMARK(PlainLabels)->Unit(benchmark::kMicrosecond);

}
