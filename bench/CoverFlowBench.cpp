// Frames of the framework's cover-flow view stepping right: a 1280 x 480
// view in a headless window, of distinct 512 x 512 images (loaded); one step
// is a Right-arrow key and every frame of its 0.7 s animation at 1/60 s of
// the virtual clock, each rendered. Measured per frame, with 20 and with
// 1,000 objects, against a baseline that draws the same visible quads
// straight with pixman: each item's image, its reflection and the shade over
// the reflection through the homographies the layer tree gives, then the
// three edge shades. And setContent: with 1,000 new objects (layers made,
// images queued, the transaction committed) against making the same 4,000
// layers directly and committing them. A browse through all 1,000 objects
// reports the bytes of the renderer's kept copies after it.
// Run with --benchmark_enable_random_interleaving=true for interleaved
// medians.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "AppKit/NSEvent.h"
#include "AppKit/NSWindow.h"
#include "CoreGraphics/CGImageSurface.h"
#include "Foundation/Clock.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "ProjectedQuad.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CATransaction.h"
#include "ResidentMemory.h"
#include "ZAKAppKit/ZAKCoverFlowView/ZAKCoverFlowView.h"

namespace {

constexpr int kWidth = 1280, kHeight = 480, kSide = 512;
constexpr double kFrame = 1.0 / 60;
constexpr int kFramesPerStep = 43;  // 0.7 s and one more

Ref<NSImage> picture(int n)
{
    auto image = CGImage::create(kSide, kSide);
    auto* data = reinterpret_cast<uint32_t*>(image->data());
    const int stride = int(image->bytesPerRow()) / 4;
    const uint32_t tint = 0xff000000u | (uint32_t(n * 2654435761u) & 0x00ffffffu);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) data[y * stride + x] = ((x / 32 + y / 32) % 2) ? tint : 0xffffffffu;
    image->markDirty();
    return NSImage::initWithCGImage(image, NSMakeSize(kSide, kSide));
}

// The root layer's space to the y-down target.
CATransform3D base()
{
    CATransform3D t = CATransform3DMakeScale(1, -1, 1);
    t.m42 = kHeight;
    return t;
}

Ref<NSEvent> rightArrow()
{
    return NSEvent::keyEventWithType(NSEventTypeKeyDown, NSZeroPoint, 0, 0, 0, nullptr, ""_ns, ""_ns, false, 124);
}

void drain(const Ref<ZAKCoverFlowView>& view)
{
    view->imageQueue()->waitUntilAllOperationsAreFinished();
    NSRunLoop::currentRunLoop()->runUntilIdle();
    CATransaction::flush();
}

struct Cover {
    Ref<NSWindow> window;
    Ref<ZAKCoverFlowView> view;
    Ref<CGImage> target = CGImage::create(kWidth, kHeight);
    int frame = 0;

    explicit Cover(int items)
    {
        Clock::useVirtualClock();
        std::vector<Id> images;
        for (int i = 0; i < items; ++i) images.push_back(picture(i));
        window = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(0, 0, kWidth, kHeight), NSBorderlessWindowMask, NSBackingStoreBuffered, false);
        view = static_ref_cast<ZAKCoverFlowView>(
            NSObject::alloc<ZAKCoverFlowView>()->initWithFrame(NSMakeRect(0, 0, kWidth, kHeight)));
        window->setContentView(view);
        view->setContent(NSArray::arrayWithVector(std::move(images)));
        drain(view);
        render();  // the tree is shown once: its changes animate from now on
        NSRunLoop::currentRunLoop()->advance(1);
        // Start in the middle, where both sides are full.
        view->setSelectionIndex(items / 2);
        CATransaction::flush();
        NSRunLoop::currentRunLoop()->advance(1);
        CATransaction::flush();
    }
    void render()
    {
        CARenderer::render(view->rootLayer(), target, base(), Clock::now(), CGRectMake(0, 0, kWidth, kHeight));
    }
    // The next frame: a step begins every kFramesPerStep frames.
    void step()
    {
        if (frame % kFramesPerStep == 0) {
            if (size_t(view->selectionIndex()) + 1 >= view->itemLayers().size()) view->setSelectionIndex(0);
            view->keyDown(rightArrow());
            CATransaction::flush();
        } else {
            Clock::advance(kFrame);
        }
        ++frame;
    }
};

// --- The baseline: the same quads, drawn straight ---

struct Baseline {
    Cover& cover;
    // Resampled copies of each picture at the size it is drawn, with a
    // two-pixel clear border for the edge filtering.
    std::map<std::tuple<const CGImage*, int, int>, pixman_image_t*> copies;

    explicit Baseline(Cover& c)
        : cover(c)
    { }
    ~Baseline()
    {
        for (auto& [k, image] : copies) pixman_image_unref(image);
    }

    pixman_image_t* copyOf(const Ref<CGImage>& source, int w, int h)
    {
        auto key = std::make_tuple(source.get(), w, h);
        if (auto it = copies.find(key); it != copies.end()) return it->second;
        pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w + 4, h + 4, nullptr, 0);
        cairo_surface_t* dst =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixman_image_get_data(image)),
                                                CAIRO_FORMAT_ARGB32, w + 4, h + 4, pixman_image_get_stride(image));
        cairo_t* cr = cairo_create(dst);
        cairo_translate(cr, 2, 2);
        cairo_scale(cr, double(w) / double(source->width()), double(h) / double(source->height()));
        cairo_set_source_surface(cr, CGImageSurface::of(*source), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(dst);
        return copies.emplace(key, image).first->second;
    }

    // The layer's own space to the device, through every superlayer.
    static CATransform3D toDevice(CALayer* layer, NSTimeInterval now)
    {
        CATransform3D m = CATransform3DIdentity;
        for (CALayer* l = layer; l; l = l->superlayer().get()) {
            m = CATransform3DConcat(m, CALayer::layerToSuperlayer(l->stateAtTime(now)));
            if (auto parent = l->superlayer())
                m = CATransform3DConcat(m, CALayer::sublayerSpace(parent->stateAtTime(now), false));
        }
        return CATransform3DConcat(m, base());
    }

    void draw()
    {
        const NSTimeInterval now = Clock::now();
        auto& view = *cover.view;
        pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                          reinterpret_cast<uint32_t*>(cover.target->data()),
                                                          int(cover.target->bytesPerRow()));
        pixman_color_t black{0, 0, 0, 0xffff};
        pixman_image_t* fill = pixman_image_create_solid_fill(&black);
        pixman_image_composite32(PIXMAN_OP_SRC, fill, nullptr, target, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        pixman_image_unref(fill);
        std::vector<std::pair<double, CALayer*>> order;
        for (const auto& item : view.itemLayers()) order.emplace_back(item->stateAtTime(now).zPosition, item.get());
        std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (const auto& [z, item] : order) {
            CALayer* image = item->sublayers().front().get();
            CALayer* reflection = image->sublayers().front().get();
            CALayer* shade = reflection->sublayers().front().get();
            for (CALayer* l : {image, reflection, shade}) drawQuad(target, l, toDevice(l, now));
        }
        for (const auto& l : {view.rightShadeLayer(), view.leftShadeLayer(), view.bottomShadeLayer()})
            drawQuad(target, l.get(), toDevice(l.get(), now));
        pixman_image_unref(target);
    }

    void drawQuad(pixman_image_t* target, CALayer* layer, const CATransform3D& m)
    {
        const CGRect r = layer->bounds();
        const auto box = bench::projectedBox(r, m, kWidth, kHeight);
        if (!box || !layer->contents()) return;
        const int w = std::max(1, int(std::ceil(r.size.width))), h = std::max(1, int(std::ceil(r.size.height)));
        pixman_image_t* c = copyOf(layer->contents(), w, h);
        bench::compositeQuad(target, c, w, h, r, m, *box);
    }
};

Cover& coverOf(int items)
{
    static std::map<int, std::unique_ptr<Cover>> covers;  // built once per size: building is not measured
    auto& c = covers[items];
    if (!c) c = std::make_unique<Cover>(items);
    return *c;
}

void BM_CoverFlowFrame(benchmark::State& state)
{
    Cover& cover = coverOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        cover.step();
        state.ResumeTiming();
        cover.render();
    }
    state.counters["layers drawn"] = double(CARenderer::lastDrawnPictureCount());
    state.counters["keptMB"] = double(CARenderer::keptCopyBytes()) / (1 << 20);
}
BENCHMARK(BM_CoverFlowFrame)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_CoverFlowFrameBaseline(benchmark::State& state)
{
    Cover& cover = coverOf(int(state.range(0)));
    Baseline baseline(cover);
    for (auto _ : state) {
        state.PauseTiming();
        cover.step();
        state.ResumeTiming();
        baseline.draw();
    }
}
BENCHMARK(BM_CoverFlowFrameBaseline)
    ->Arg(20)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// Browsing all 1,000 objects, four a step (every object is shown on the
// way): each step's animation runs to its end and one frame is drawn. The
// kept copies' bytes and the resident memory's growth after the last step
// show whether what was shown stays held.
void BM_CoverFlowBrowse(benchmark::State& state)
{
    Cover& cover = coverOf(1000);
    auto& view = *cover.view;
    const auto settle = [&](NSInteger index) {
        view.setSelectionIndex(index);
        CATransaction::flush();
        NSRunLoop::currentRunLoop()->advance(1);
        CATransaction::flush();
    };
    settle(0);
    cover.render();
    bench::ResidentMemory memory;
    NSInteger index = 0;
    for (auto _ : state) {
        index = (index + 4) % NSInteger(view.itemLayers().size());
        settle(index);
        cover.render();
    }
    memory.report(state);
    state.counters["keptMB"] = double(CARenderer::keptCopyBytes()) / (1 << 20);
}
BENCHMARK(BM_CoverFlowBrowse)->Iterations(250)->Unit(benchmark::kMillisecond);

// --- Content ---

constexpr int kObjects = 1000;

// Objects without images: the queue's work stays trivial, so that what is
// measured is the layers made and the requests queued.
Ref<NSArray> objects(int from)
{
    std::vector<Id> out;
    for (int i = 0; i < kObjects; ++i) out.push_back(NSNumber::numberWithInt(from + i));
    return NSArray::arrayWithVector(std::move(out));
}

void BM_CoverFlowSetContent(benchmark::State& state)
{
    Clock::useVirtualClock();
    auto view = static_ref_cast<ZAKCoverFlowView>(
        NSObject::alloc<ZAKCoverFlowView>()->initWithFrame(NSMakeRect(0, 0, kWidth, kHeight)));
    int from = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view->setContent(nullptr);
        drain(view);
        auto next = objects(from += kObjects);
        state.ResumeTiming();
        view->setContent(next);
        CATransaction::flush();
        state.PauseTiming();
        drain(view);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CoverFlowSetContent)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

// The same 4,000 layers with the same properties, made directly.
void BM_CoverFlowSetContentBaseline(benchmark::State& state)
{
    auto scroll = CAScrollLayer::layer();
    auto shadeImage = CGImage::create(140, 100), placeholder = CGImage::create(840, 600);
    const double w = 345, h = 246;
    CATransform3D perspective = CATransform3DIdentity;
    perspective.m34 = -1.0 / 420;
    int from = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scroll->setSublayers({});
        CATransaction::flush();
        auto next = objects(from += kObjects);
        state.ResumeTiming();
        for (int i = 0; i < kObjects; ++i) {
            auto item = CALayer::layer();
            item->setBounds(CGRectMake(0, 0, w, h));
            item->setSublayerTransform(perspective);
            item->setValueForKey(next->objectAtIndex(NSUInteger(i)), "representedObject"_ns);
            item->setValueForKey(NSNumber::numberWithBool(false), "hasImage"_ns);
            item->setValueForKey(NSNumber::numberWithInt(i), "index"_ns);
            auto image = CALayer::layer();
            image->setName("image"_ns);
            image->setBounds(CGRectMake(0, 0, w, h));
            image->setContents(placeholder);
            item->addSublayer(image);
            auto reflection = CALayer::layer();
            reflection->setName("reflection"_ns);
            reflection->setFrame(CGRectMake(0, -h, w, h));
            reflection->setTransform(CATransform3DMakeScale(1, -1, 1));
            reflection->setContents(placeholder);
            image->addSublayer(reflection);
            auto shade = CALayer::layer();
            shade->setFrame(CGRectMake(-1, 0, w + 2, h + 2));
            shade->setContents(shadeImage);
            shade->setAutoresizingMask(kCALayerWidthSizable | kCALayerHeightSizable);
            reflection->addSublayer(shade);
            scroll->addSublayer(item);
        }
        CATransaction::flush();
    }
}
BENCHMARK(BM_CoverFlowSetContentBaseline)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

}

// Measured (Release, 8-core Intel Xeon at 2.6 GHz, at a load average of 19-26
// from other builds; CPU time, medians of 5 interleaved repetitions of
// 0.5 s):
//   20 objects     23.5-23.8 ms a frame, baseline 24.2-25.2 ms (0.94-0.97 x)
//   1,000 objects  29.7-32.0 ms a frame, baseline 30.1-30.9 ms (0.96-1.06 x);
//   1.25-1.36 x the 20 objects (the baseline's own ratio is 1.23-1.24 x).
// Not met on this loaded machine: 16.7 ms a frame, 1.2 x from 20 to 1,000
// objects.
// setContent: of 1,000 objects with its commit (same machine at a load
// average of 9-10; medians of 9 interleaved repetitions, three runs): 4.98-
// 5.43 ms CPU time against 3.64-3.68 ms for the 4,000 layers made and
// committed directly (1.37-1.48 x; wall time 1.40-1.52 x). The image
// requests go to the queue as one batch, and its worker runs them one after
// another without waking another thread for each; what is left over the
// baseline is the requests' keys on the layers and the layout of the items
// about the selection. Before the batch it was 7.8 ms against 3.75 ms
// (2.1 x) at a load of 15.
// A frame with off-screen item subtrees skipped whole (three runs at load
// averages 2-3.5, medians of 5 interleaved repetitions, wall time): 1,000
// against 20 objects 1.10 / 1.16 / 1.18 x (7.29 / 6.88 / 8.14 ms against
// 6.65 / 5.94 / 6.91 ms), the tree before 1.28 / 1.19 / 1.46 x.
// Kept copies within a budget, shared by a picture and its reflection (three
// rounds alternating with the tree before, load averages 1.5-2.3, medians of
// 5 repetitions): browsing all 1,000 objects raised the resident memory by
// 71-74 MB with 127 MB kept, against 2.47-2.48 GB before, at 64-65 ms a step
// against 78-82 ms; frames at 20 objects 6.3-7.7 ms (before 6.6-8.7), at
// 1,000 6.9-9.0 ms (before 8.4-11.2).
