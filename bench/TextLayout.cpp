// The text system at scale. Texts of 1,000, 100,000 and 1,000,000 lines
// (lengths 0 to 120 characters) in an 800 x 600 text view of a headless
// window:
//   Baseline     ICU line breaking plus HarfBuzz shaping of every paragraph
//   FullLayout   laying out the whole text
//   FirstDisplay a new view with the text, displaying its top
//   Keystroke    one character typed in the middle line and taken back in
//                turn, the view redrawn: a letter, or a line break (which
//                moves every later line); /0 right after the text is shown,
//                /1 once idle time has laid out all of it
//   FirstKeystroke the first letter typed in the middle line alone, the view
//                redrawn, in a view made for it: /0 after the text is shown,
//                /1 laid out whole, /2 shown with a line-number ruler
//   Scroll       scrolling to the line 90 % down, displayed
//   RulerKeystroke  Keystroke/letter/0 in a view with a line-number ruler
//                (ZAKLineNumberRuler) beside it, which follows every edit
//   WordSelection the word a double click on the middle line selects, the
//                storage's gap left there by a letter typed and taken back
// Every row reports the resident memory it reached (peakRSS_MB), how far
// that lay above what was resident when it started (rowRSS_MB) and the
// growth of the live heap where it holds the most (heapMB: a Keystroke
// row's after all its keystrokes).
// The 1,000,000-line rows take minutes and gigabytes; they run only with
// PLUMBLINE_BENCH_MILLION=1 in the environment.
// Run with
//   bench_TextLayout --benchmark_repetitions=10
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// and compare the medians.
#include <benchmark/benchmark.h>
#include <unicode/ubrk.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "AppKit/NSApplication.h"
#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSScrollView.h"
#include "AppKit/NSTextStorage.h"
#include "AppKit/NSTextView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/BreakIteratorCache.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSRunLoop.h"
#include "LongText.h"
#include "ResidentMemory.h"
#include "ZAKAppKit/ZAKLineNumberRuler/ZAKLineNumberRuler.h"

namespace {

struct View : bench::ScrolledTextView {
    explicit View(int lines)
        : ScrolledTextView(bench::longTextString(lines))
    {
        window->orderFront(nullptr);
        window->display();
    }
    NSUInteger startOfLine(int line) const
    {
        const auto& t = textView->textStorage()->utf16();
        NSUInteger at = 0;
        for (int l = 0; l < line; ++l) at = t.find(u'\n', at) + 1;
        return at;
    }
};

void Baseline(benchmark::State& state)
{
    const std::u16string& t = bench::longText(static_cast<int>(state.range(0)));
    bench::ResidentMemory memory;
    auto cg = bench::longTextFont()->cgFont();
    for (auto _ : state) {
        size_t breaks = 0;
        for (size_t p = 0; p < t.size();) {
            size_t end = t.find(u'\n', p);
            if (end > p) {
                UBreakIterator* it = BreakIteratorCache::forCurrentThread().iterator(UBRK_LINE, t.data() + p, end - p);
                for (int32_t b = ubrk_first(it); b != UBRK_DONE; b = ubrk_next(it)) ++breaks;
                benchmark::DoNotOptimize(cg->shape(t.substr(p, end - p), 12));
            }
            p = end + 1;
        }
        benchmark::DoNotOptimize(breaks);
    }
    memory.report(state);
}
BENCHMARK(Baseline)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void FullLayout(benchmark::State& state)
{
    bench::ResidentMemory memory;
    auto storage = NSTextStorage::initWithString(
        bench::longTextString(static_cast<int>(state.range(0))),
        NSDictionary::dictionaryWithEntries({{NSFontAttributeName, bench::longTextFont()}}));
    for (auto _ : state) {
        auto manager = NSObject::make<NSLayoutManager>();
        auto container = NSTextContainer::initWithContainerSize(NSMakeSize(790, 1e9));
        manager->addTextContainer(container);
        storage->addLayoutManager(manager);
        manager->ensureLayoutForTextContainer(container);
        benchmark::DoNotOptimize(manager->usedRectForTextContainer(container));
        state.PauseTiming();
        memory.sample();
        state.ResumeTiming();
        storage->removeLayoutManager(manager);
    }
    memory.report(state);
}
BENCHMARK(FullLayout)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void FirstDisplay(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    bench::longTextString(lines);
    bench::ResidentMemory memory;
    for (auto _ : state) {
        // What the window server keeps until the end of an event goes with
        // the pool, as after each event of a running program; taking the
        // view down is not part of showing it.
        auto pool = std::make_unique<NSAutoreleasePool>();
        auto view = std::make_unique<View>(lines);
        benchmark::DoNotOptimize(view->textView->layoutManager()->firstUnlaidCharacterIndex());
        state.PauseTiming();
        memory.sample();
        view.reset();
        pool.reset();
        state.ResumeTiming();
    }
    memory.report(state);
}
BENCHMARK(FirstDisplay)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void Keystroke(benchmark::State& state, const char* typed)
{
    const int lines = static_cast<int>(state.range(0));
    bench::longTextString(lines);
    bench::ResidentMemory memory;
    // What setting up autoreleases goes when the view does, or every run of
    // the row would keep a view and its layout.
    NSAutoreleasePool setup;
    View view(lines);
    // Where idle time leaves a text shown for a while.
    if (state.range(1)) view.textView->layoutManager()->ensureLayoutForTextContainer(view.textView->textContainer());
    NSUInteger at = view.startOfLine(lines / 2) + 3;
    view.textView->setSelectedRange(NSMakeRange(at, 0));
    view.textView->scrollRangeToVisible(NSMakeRange(at, 0));
    view.window->display();
    const Ref<NSString> character = NSString::stringWithUTF8String(typed);
    bool insert = true;
    for (auto _ : state) {
        NSAutoreleasePool pool;
        // Typing one character and taking it back again keep the text as it was.
        if (insert) view.textView->insertText(character);
        else view.textView->deleteBackward(nullptr);
        insert = !insert;
        view.window->display();
    }
    memory.sample();
    memory.report(state);
}
BENCHMARK_CAPTURE(Keystroke, letter, "x")->ArgsProduct({{1000, 100000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, lineBreak, "\n")->ArgsProduct({{1000, 100000}, {1}})->Unit(benchmark::kMicrosecond);

// Where a keystroke row starts: the view showing the middle line with the
// caret in it, after the text was shown, laid out whole, or shown with a
// line-number ruler beside it.
enum class Before { Shown, LaidOut, Ruler };

struct TypingView : View {
    TypingView(int lines, Before before)
        : View(lines)
    {
        if (before == Before::LaidOut)
            textView->layoutManager()->ensureLayoutForTextContainer(textView->textContainer());
        if (before == Before::Ruler) {
            ruler = NSObject::alloc<ZAKLineNumberRuler>()->initWithScrollView(scroll);
            scroll->setVerticalRulerView(ruler);
            scroll->setHasVerticalRuler(true);
            scroll->setRulersVisible(true);
        }
        const NSUInteger at = startOfLine(lines / 2) + 3;
        textView->setSelectedRange(NSMakeRange(at, 0));
        textView->scrollRangeToVisible(NSMakeRange(at, 0));
        // A ruler takes the width of its numbers one turn later.
        NSRunLoop::currentRunLoop()->runUntilIdle();
        window->display();
    }
    Ref<ZAKLineNumberRuler> ruler;
};

void FirstKeystroke(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const auto before = static_cast<Before>(state.range(1));
    bench::longTextString(lines);
    bench::ResidentMemory memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto pool = std::make_unique<NSAutoreleasePool>();
        auto view = std::make_unique<TypingView>(lines, before);
        state.ResumeTiming();
        {
            NSAutoreleasePool keystroke;
            view->textView->insertText("x"_ns);
            view->window->display();
        }
        state.PauseTiming();
        memory.sample();
        view.reset();
        pool.reset();
        state.ResumeTiming();
    }
    memory.report(state);
}
// Each repetition makes a view per keystroke, so few keystrokes suffice.
BENCHMARK(FirstKeystroke)
    ->ArgsProduct({{1000, 100000}, {int(Before::Shown), int(Before::LaidOut), int(Before::Ruler)}})
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

void Scroll(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    bench::longTextString(lines);
    bench::ResidentMemory memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto pool = std::make_unique<NSAutoreleasePool>();
        auto view = std::make_unique<View>(lines);
        NSUInteger at = view->startOfLine(lines * 9 / 10);
        state.ResumeTiming();
        view->textView->scrollRangeToVisible(NSMakeRange(at, 0));
        view->window->display();
        state.PauseTiming();
        memory.sample();
        view.reset();
        pool.reset();
        state.ResumeTiming();
    }
    memory.report(state);
}
BENCHMARK(Scroll)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void RulerKeystroke(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    bench::longTextString(lines);
    bench::ResidentMemory memory;
    NSAutoreleasePool setup;
    View view(lines);
    auto ruler = NSObject::alloc<ZAKLineNumberRuler>()->initWithScrollView(view.scroll);
    view.scroll->setVerticalRulerView(ruler);
    view.scroll->setHasVerticalRuler(true);
    view.scroll->setRulersVisible(true);
    const NSUInteger at = view.startOfLine(lines / 2) + 3;
    view.textView->setSelectedRange(NSMakeRange(at, 0));
    view.textView->scrollRangeToVisible(NSMakeRange(at, 0));
    // The ruler takes the width of its numbers one turn later.
    NSRunLoop::currentRunLoop()->runUntilIdle();
    view.window->display();
    bool insert = true;
    for (auto _ : state) {
        NSAutoreleasePool pool;
        if (insert) view.textView->insertText("x"_ns);
        else view.textView->deleteBackward(nullptr);
        insert = !insert;
        view.window->display();
    }
    memory.sample();
    memory.report(state);
    state.counters["lines"] = double(ruler->lineIndices()->count());
}
BENCHMARK(RulerKeystroke)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void WordSelection(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    bench::longTextString(lines);
    bench::ResidentMemory memory;
    NSAutoreleasePool setup;
    View view(lines);
    auto storage = view.textView->textStorage();
    const NSUInteger at = view.startOfLine(lines / 2) + 3;
    for (auto _ : state) {
        // A letter typed and taken back leaves the storage's gap at the
        // click, as it is when one edits and then double-clicks.
        state.PauseTiming();
        storage->replaceCharactersInRange(NSMakeRange(at, 0), "x"_ns);
        storage->replaceCharactersInRange(NSMakeRange(at, 1), ""_ns);
        state.ResumeTiming();
        benchmark::DoNotOptimize(view.textView->selectionRangeForProposedRange(NSMakeRange(at, 0), NSSelectByWord));
    }
    memory.sample();
    memory.report(state);
}
BENCHMARK(WordSelection)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same rows at a million lines, when asked for.
[[maybe_unused]] const bool millionLines = [] {
    const char* asked = std::getenv("PLUMBLINE_BENCH_MILLION");
    if (!asked || std::string(asked) != "1") return false;
    constexpr int kLines = 1000000;
    benchmark::RegisterBenchmark("Baseline", Baseline)->Arg(kLines)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FullLayout", FullLayout)->Arg(kLines)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FirstDisplay", FirstDisplay)->Arg(kLines)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Keystroke/letter", Keystroke, "x")
        ->ArgsProduct({{kLines}, {0, 1}})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Scroll", Scroll)->Arg(kLines)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RulerKeystroke", RulerKeystroke)->Arg(kLines)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("WordSelection", WordSelection)->Arg(kLines)->Unit(benchmark::kMicrosecond);
    // Laying out a million lines takes seconds; typing after that is the
    // laid-out row at 100,000.
    benchmark::RegisterBenchmark("FirstKeystroke", FirstKeystroke)
        ->ArgsProduct({{kLines}, {int(Before::Shown), int(Before::Ruler)}})
        ->Iterations(20)
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

}
