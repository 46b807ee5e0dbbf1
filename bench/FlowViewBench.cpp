// Frames of a flow view stepping about its middle: a 1280 x 480 view of
// distinct 512 x 512 images (decoded and cached, reflections on); one step
// is moveRight: or moveLeft: and every frame of its 0.4 s animation at
// 1/60 s of the virtual clock, each rendered. Measured per frame, with 20
// and with 1,000 items, against a baseline that draws the same visible quads
// straight with pixman: the background gradient, then each item and its
// darkened reflection from the same resampled copies through the
// homographies the layer tree gives.
// And loading: 1,000 and 10,000 items of small pictures loaded into a view
// in a headless window until it has settled (FlowViewLoad), against making
// the same layers with the same pictures, placing them and drawing the tree
// once (FlowViewLoadBaseline).
// Run with --benchmark_enable_random_interleaving=true
// --benchmark_repetitions=9 for interleaved medians.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "AppKit/NSWindow.h"
#include "CoreGraphics/CGImageSurface.h"
#include "Foundation/Clock.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSRunLoop.h"
#include "HeadlessApplication.h"
#include "KQFlowView/KQFlowView.h"
#include "ProjectedQuad.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CATransaction.h"

namespace {

constexpr int kWidth = 1280, kHeight = 480, kSide = 512;
constexpr double kFrame = 1.0 / 60;

class BenchItem : public NSObject, public KQFlowViewItem {
    NS_OBJECT(BenchItem, NSObject)
protected:
    BenchItem() = default;

public:
    Ref<NSString> uid;
    Ref<CGImage> image;
    Ref<NSString> imageItemUID() const override { return uid; }
    Ref<NSString> imageItemRepresentationType() const override { return KQFlowViewCGImageRepresentationType; }
    Id imageItemRepresentation() const override { return image; }
    Ref<NSString> imageItemTitle() const override { return uid; }
};
NS_CLASS_DEFINE(BenchItem)

class BenchSource : public NSObject, public KQFlowViewDataSource {
    NS_OBJECT(BenchSource, NSObject)
protected:
    BenchSource() = default;

public:
    std::vector<Ref<BenchItem>> items;
    std::optional<NSUInteger> numberOfItemsInFlowView(KQFlowView*) override { return items.size(); }
    std::optional<Id> flowViewItemAtIndex(KQFlowView*, NSUInteger i) override
    {
        return i < items.size() ? Id(items[i]) : Id();
    }
};
NS_CLASS_DEFINE(BenchSource)

Ref<CGImage> picture(int n)
{
    auto image = CGImage::create(kSide, kSide);
    auto* data = reinterpret_cast<uint32_t*>(image->data());
    const int stride = int(image->bytesPerRow()) / 4;
    const uint32_t tint = 0xff000000u | (uint32_t(n * 2654435761u) & 0x00ffffffu);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) data[y * stride + x] = ((x / 32 + y / 32) % 2) ? tint : 0xffffffffu;
    image->markDirty();
    return image;
}

CATransform3D base()
{
    CATransform3D t = CATransform3DMakeScale(1, -1, 1);
    t.m42 = kHeight;
    return t;
}

struct Flow {
    Ref<BenchSource> source = NSObject::make<BenchSource>();
    Ref<KQFlowView> view;
    Ref<CGImage> target = CGImage::create(kWidth, kHeight);
    int frame = 0;

    explicit Flow(int items)
    {
        Clock::useVirtualClock();
        for (int i = 0; i < items; ++i) {
            auto item = NSObject::make<BenchItem>();
            item->uid = NSString::stringWithFormat("item %d", i);
            item->image = picture(i);
            source->items.push_back(item);
        }
        view = static_ref_cast<KQFlowView>(
            NSObject::alloc<KQFlowView>()->initWithFrame(NSMakeRect(0, 0, kWidth, kHeight)));
        view->setDataSource(source);
        view->reloadContent();
        view->operationQueue()->waitUntilAllOperationsAreFinished();
        NSRunLoop::currentRunLoop()->runUntilIdle();
        CATransaction::flush();
        render();  // the tree is shown once: its changes animate from now on
        NSRunLoop::currentRunLoop()->advance(1);
        // Start two before the middle: the steps go three to the right and
        // back, where both stacks stay full at every size.
        view->setSelectedIndex(NSUInteger(items / 2 - 2));
        settle();
    }
    void settle()
    {
        CATransaction::flush();
        NSRunLoop::currentRunLoop()->advance(1);
        CATransaction::flush();
    }
    void render()
    {
        CARenderer::render(view->backgroundLayer(), target, base(), Clock::now(), CGRectMake(0, 0, kWidth, kHeight));
    }
    // The next frame: a step begins every 25 frames (0.4 s and one more),
    // three to the right and three back about the middle, so that every size
    // shows the same scenes with both stacks full. (Stepping on to the end
    // and starting again at item 0 put 20 items' frames at the ends, where a
    // stack is empty, when rows ran long: 24 layers a frame against 26.)
    void step()
    {
        if (frame % 25 == 0) {
            if ((frame / 25) % 6 < 3) view->moveRight(nullptr);
            else view->moveLeft(nullptr);
            CATransaction::flush();
        } else {
            Clock::advance(kFrame);
        }
        ++frame;
    }
};

// --- The baseline: the same quads, drawn straight ---

struct Copy {
    pixman_image_t* image = nullptr;
    int w = 0, h = 0;
};

// Bordered copies of each picture at a size, plain or darkened.
Copy copyOf(const Ref<CGImage>& source, int w, int h, double offset)
{
    Copy c{pixman_image_create_bits(PIXMAN_a8r8g8b8, w + 4, h + 4, nullptr, 0), w, h};
    cairo_surface_t* dst =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixman_image_get_data(c.image)),
                                            CAIRO_FORMAT_ARGB32, w + 4, h + 4, pixman_image_get_stride(c.image));
    cairo_t* cr = cairo_create(dst);
    cairo_translate(cr, 2, 2);
    cairo_scale(cr, double(w) / double(source->width()), double(h) / double(source->height()));
    cairo_set_source_surface(cr, CGImageSurface::of(*source), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(dst);
    if (offset != 0) {
        auto* p = pixman_image_get_data(c.image);
        for (int i = 0; i < (w + 4) * (h + 4); ++i) {
            const int a = int(p[i] >> 24);
            auto ch = [&](int s) { return uint32_t(std::clamp(int((p[i] >> s) & 0xff) + int(offset * a), 0, a)); };
            p[i] = uint32_t(a) << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
        }
    }
    return c;
}

struct Baseline {
    Flow& flow;
    std::map<std::pair<const CGImage*, bool>, Copy> copies;
    pixman_image_t* gradient = nullptr;

    explicit Baseline(Flow& f)
        : flow(f)
    {
        pixman_point_fixed_t p1{0, pixman_int_to_fixed(kHeight)}, p2{0, 0};
        pixman_gradient_stop_t stops[3] = {{pixman_double_to_fixed(0), {0x3434, 0x3737, 0x4545, 0xffff}},
                                           {pixman_double_to_fixed(0.2), {0x2424, 0x2525, 0x3030, 0xffff}},
                                           {pixman_double_to_fixed(1), {0, 0, 0, 0xffff}}};
        gradient = pixman_image_create_linear_gradient(&p1, &p2, stops, 3);
    }
    ~Baseline()
    {
        for (auto& [k, c] : copies) pixman_image_unref(c.image);
        pixman_image_unref(gradient);
    }

    void draw()
    {
        const NSTimeInterval now = Clock::now();
        auto& view = *flow.view;
        pixman_image_t* target =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, reinterpret_cast<uint32_t*>(flow.target->data()),
                                     int(flow.target->bytesPerRow()));
        pixman_image_composite32(PIXMAN_OP_SRC, gradient, nullptr, target, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        // The scroll layer's space on the device, from the layer tree.
        CATransform3D scrollToDevice = base();
        for (CALayer* l = view.scrollLayer().get(); l; l = l->superlayer().get())
            scrollToDevice = CATransform3DConcat(
                CATransform3DConcat(CALayer::layerToSuperlayer(l->stateAtTime(now)),
                                    l->superlayer() ? CALayer::sublayerSpace(l->superlayer()->stateAtTime(now), false)
                                                    : CATransform3D()),
                scrollToDevice);
        const CATransform3D space = CALayer::sublayerSpace(view.scrollLayer()->stateAtTime(now), false);
        std::vector<std::pair<double, Ref<CAReplicatorLayer>>> order;
        for (const auto& sub : view.scrollLayer()->sublayers())
            order.emplace_back(sub->stateAtTime(now).zPosition, dynamic_ref_cast<CAReplicatorLayer>(sub));
        std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (const auto& [z, item] : order) {
            auto content = item->sublayers().front();
            const CATransform3D itemToDevice = CATransform3DConcat(CALayer::layerToSuperlayer(item->stateAtTime(now)),
                                                                   CATransform3DConcat(space, scrollToDevice));
            for (int k = 0; k < 2; ++k) {
                CATransform3D m =
                    CATransform3DConcat(CALayer::layerToSuperlayer(content->stateAtTime(now)), itemToDevice);
                if (k == 1)
                    m = CATransform3DConcat(CALayer::layerToSuperlayer(content->stateAtTime(now)),
                                            CATransform3DConcat(item->transformOfInstance(1), itemToDevice));
                drawQuad(target, content, m, k == 1);
            }
        }
        pixman_image_unref(target);
    }

    void drawQuad(pixman_image_t* target, const Ref<CALayer>& content, const CATransform3D& m, bool reflected)
    {
        const CGRect r = content->contentsRect();
        const auto box = bench::projectedBox(r, m, kWidth, kHeight);
        if (!box || !content->contents()) return;
        const int w = std::max(1, int(std::ceil(r.size.width))), h = std::max(1, int(std::ceil(r.size.height)));
        auto key = std::make_pair(content->contents().get(), reflected);
        auto it = copies.find(key);
        if (it == copies.end()) it = copies.emplace(key, copyOf(content->contents(), w, h, reflected ? -0.4 : 0)).first;
        const Copy& c = it->second;
        bench::compositeQuad(target, c.image, c.w, c.h, r, m, *box);
    }
};

Flow& flowOf(int items)
{
    static std::map<int, std::unique_ptr<Flow>> flows;  // built once per size: building is not measured
    auto& f = flows[items];
    if (!f) f = std::make_unique<Flow>(items);
    return *f;
}

void BM_FlowViewFrame(benchmark::State& state)
{
    Flow& flow = flowOf(int(state.range(0)));
    double drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        flow.step();
        state.ResumeTiming();
        flow.render();
        drawn += double(CARenderer::lastDrawnPictureCount());
    }
    // Over every frame of the row, not its last one: both sizes show the
    // same scenes, so the counts agree.
    state.counters["layers drawn"] = drawn / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_FlowViewFrame)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();

void BM_FlowViewFrameBaseline(benchmark::State& state)
{
    Flow& flow = flowOf(int(state.range(0)));
    Baseline baseline(flow);
    for (auto _ : state) {
        state.PauseTiming();
        flow.step();
        state.ResumeTiming();
        baseline.draw();
    }
}
BENCHMARK(BM_FlowViewFrameBaseline)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();

// --- Loading ---

// Small pictures of four shapes, so that arriving pictures change the
// items' proportions; every item has an identifier of its own.
Ref<BenchSource> loadingSource(int items)
{
    static const std::vector<Ref<CGImage>> shapes = [] {
        std::vector<Ref<CGImage>> out;
        for (auto [w, h] : {std::pair{96, 64}, {64, 96}, {80, 80}, {120, 60}}) {
            auto image = CGImage::create(size_t(w), size_t(h));
            auto* data = reinterpret_cast<uint32_t*>(image->data());
            for (size_t i = 0; i < image->bytesPerRow() / 4 * size_t(h); ++i) data[i] = 0xff3366cc;
            image->markDirty();
            out.push_back(image);
        }
        return out;
    }();
    auto source = NSObject::make<BenchSource>();
    for (int i = 0; i < items; ++i) {
        auto item = NSObject::make<BenchItem>();
        item->uid = NSString::stringWithFormat("item %d", i);
        item->image = shapes[size_t(i) % shapes.size()];
        source->items.push_back(item);
    }
    return source;
}

// A flow view in a headless window loads its items and settles: the
// pictures made on its queue reach their layers, the layout and its
// animations end, and the window is drawn.
void BM_FlowViewLoad(benchmark::State& state)
{
    bench::useHeadlessApplication();
    Clock::useVirtualClock();
    auto source = loadingSource(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(0, 0, kWidth, kHeight), NSBorderlessWindowMask, NSBackingStoreBuffered, false);
        auto view = static_ref_cast<KQFlowView>(
            NSObject::alloc<KQFlowView>()->initWithFrame(NSMakeRect(0, 0, kWidth, kHeight)));
        window->setContentView(view);
        window->orderFront(nullptr);
        view->setDataSource(source);
        auto& loop = *NSRunLoop::currentRunLoop();
        loop.runUntilIdle();
        state.ResumeTiming();

        view->reloadContent();
        loop.runUntil([&] { return view->operationQueue()->operationCount() == 0; }, 600);
        loop.runUntilIdle();
        loop.advance(1);
        window->displayIfNeeded();

        state.PauseTiming();
        const auto last = view->imageLayerAtIndex(view->numberOfItems() - 1);
        if (view->numberOfItems() != source->items.size() || !last || !last->contents())
            state.SkipWithError("the items did not load");
        window->orderOut(nullptr);
        window->setContentView(nullptr);
        loop.runUntilIdle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlowViewLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();

// The least that showing as many items takes: their item and content
// layers made with the pictures on them, placed about the first item, and
// the tree committed and drawn once.
void BM_FlowViewLoadBaseline(benchmark::State& state)
{
    auto source = loadingSource(int(state.range(0)));
    auto target = CGImage::create(kWidth, kHeight);
    const double side = kHeight - 50;
    for (auto _ : state) {
        auto root = CALayer::layer();
        root->setFrame(CGRectMake(0, 0, kWidth, kHeight));
        auto scroll = CAScrollLayer::layer();
        scroll->setFrame(root->bounds());
        root->addSublayer(scroll);
        for (size_t i = 0; i < source->items.size(); ++i) {
            const auto& image = source->items[i]->image;
            auto item = CAReplicatorLayer::layer();
            item->setInstanceCount(2);
            item->setInstanceRedOffset(-0.4f);
            item->setInstanceGreenOffset(-0.4f);
            item->setInstanceBlueOffset(-0.4f);
            item->setInstanceTransform(
                CATransform3DConcat(CATransform3DMakeScale(1, -1, 1), CATransform3DMakeTranslation(0, -side, 0)));
            auto content = CALayer::layer();
            content->setContents(image);
            const double ratio = double(image->width()) / double(image->height());
            content->setFrame(KQFlowView::boundsFromContentWithAspectRatio(ratio, CGRectMake(0, 0, side, side)));
            item->addSublayer(content);
            item->setFrame(CGRectMake(KQFlowView::horizontalOffsetForItem(i, side, 70, 50, 0), 25, side, side));
            scroll->addSublayer(item);
        }
        CATransaction::flush();
        CARenderer::render(root, target, base(), Clock::now(), CGRectMake(0, 0, kWidth, kHeight));
        state.PauseTiming();
        root = nullptr;
        scroll = nullptr;
        CATransaction::flush();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlowViewLoadBaseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly();

}

// Measured (Release, 8-core Xeon at 2.6 GHz shared with other helpers' builds;
// medians of 9 interleaved repetitions, wall time; two runs, at load
// averages 8-9 and 4-5):
//   20 items     4.73 / 4.59 ms a frame, baseline 14.7 / 18.3 ms
//   1,000 items  6.21 / 5.52 ms a frame, baseline 21.4 / 20.7 ms
//   1,000 against 20 items: 1.31 x / 1.20 x (the baseline's 1.46 / 1.13 x).
// Counted with callgrind (instructions inside render, averaged over a run
// with the first frame's picture copies): 71.1 million a frame with 20
// items, 77.0 million with 1,000 (1.08 x), over 80 % of them drawing pixels;
// pixman's projective fetch took 444 and 460 million.
// 16.7 ms a frame is met with room to spare; 1.2 x between the sizes only on
// the quieter machine: with 1,000 items every step brings a new picture into
// view to be reduced, 3,000 culled layers and their animations are walked,
// and the same pixels take longer from memory.
// With off-screen item subtrees skipped whole (their bound kept on the item
// until a change below), three runs at load averages 2-3.5, medians of 9
// interleaved repetitions, wall time: 1,000 against 20 items 1.15 / 1.12 /
// 1.14 x (5.31 / 5.04 / 5.17 ms against 4.60 / 4.50 / 4.55 ms), where the
// same runs of the tree before gave 1.26 / 1.25 / 1.23 x.
// Stepping three to the right and three back about the middle (both sizes
// drawing 26.1 layers a frame), one interleaved run of 9 repetitions at load
// average 15-19, medians, wall time: 20 items 6.85 ms, 1,000 items 8.09 ms
// (1.18 x; the baseline's 1.39 x). Loading 1,000 items 268 ms, 10,000
// items 1,299 ms (4.8 x), against baselines of 4.7 and 54.5 ms.
