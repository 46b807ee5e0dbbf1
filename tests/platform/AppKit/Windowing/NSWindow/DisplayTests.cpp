// Drawing happens once per turn, and resizing a window from inside drawRect:
// is safe.
#include "WindowingFixture.h"

#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSViewLayer.h"
#include "Foundation/NSNotificationCenter.h"

// Sets its window's frame from drawRect:, as a vertical ruler does on its
// first draw; later draws set the same frame again.
class ResizingView : public RecordingView {
    NS_OBJECT(ResizingView, RecordingView)
protected:
    ResizingView() = default;

public:
    void drawRect(const NSRect& r) override
    {
        RecordingView::drawRect(r);
        window()->setFrame(NSMakeRect(10, 10, 40, 300), true);
    }
};

NS_CLASS_DEFINE(ResizingView)

TEST_F(WindowingTest, SeveralInvalidationsInOneTurnDrawOnce)
{
    auto w = makeWindow(NSMakeRect(0, 0, 100, 100), NSColor::redColor());
    pump();
    auto view = contentOf(w);
    const int before = view->draws;
    view->setNeedsDisplay(true);
    view->setNeedsDisplayInRect(NSMakeRect(0, 0, 10, 10));
    view->setNeedsDisplayInRect(NSMakeRect(50, 50, 10, 10));
    pump();
    EXPECT_EQ(view->draws, before + 1);
    pump();
    EXPECT_EQ(view->draws, before + 1);
}

TEST_F(WindowingTest, SettingTheSameFrameDoesNothing)
{
    auto w = makeWindow(NSMakeRect(0, 0, 100, 100), NSColor::redColor());
    pump();
    auto view = contentOf(w);
    const int draws = view->draws;
    w->setFrame(w->frame(), true);
    view->setFrame(view->frame());
    pump();
    EXPECT_EQ(view->draws, draws);
}

TEST_F(WindowingTest, ResizingFromDrawRectNeitherCrashesNorLoops)
{
    auto w = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(10, 10, 40, 40), NSBorderlessWindowMask,
                                                              NSBackingStoreBuffered, false);
    auto view = NSObject::alloc<ResizingView>();
    view->initWithFrame(NSMakeRect(0, 0, 40, 40));
    view->fill = NSColor::blueColor();
    w->setContentView(view);
    w->orderFront(nullptr);
    pump();
    EXPECT_EQ(w->frame(), NSMakeRect(10, 10, 40, 300));
    EXPECT_LE(view->draws, 3);
    const int draws = view->draws;
    pump();
    EXPECT_EQ(view->draws, draws);
    // The new surface shows the view: the top and bottom rows are blue.
    EXPECT_EQ(screenPixel(20, 1080 - 310), 0xFF0000FFu);
    EXPECT_EQ(screenPixel(20, 1080 - 11), 0xFF0000FFu);
}

class CornerView : public RecordingView {
    NS_OBJECT(CornerView, RecordingView)
protected:
    CornerView() = default;

public:
    CGAffineTransform ctm;
    void drawRect(const NSRect&) override
    {
        ctm = NSGraphicsContext::currentContext()->graphicsPort()->getCTM();
        NSColor::redColor()->setFill();
        NSRectFill(NSMakeRect(0, 0, 5, 5));
    }
};
NS_CLASS_DEFINE(CornerView)

TEST_F(WindowingTest, ViewsDrawThroughTheFullDeviceTransform)
{
    auto w = makeWindow(NSMakeRect(0, 0, 100, 100), NSColor::whiteColor());
    auto plain = NSObject::alloc<CornerView>();
    plain->initWithFrame(NSMakeRect(10, 20, 30, 40));
    auto flipped = NSObject::alloc<CornerView>();
    flipped->initWithFrame(NSMakeRect(50, 20, 30, 40));
    flipped->flipped = true;
    w->contentView()->addSubview(plain);
    w->contentView()->addSubview(flipped);
    pump();
    // Surface pixels are y-down: the window's top row is device row 0.
    EXPECT_EQ(plain->ctm, CGAffineTransformMake(1, 0, 0, -1, 10, 80));
    EXPECT_EQ(flipped->ctm, CGAffineTransformMake(1, 0, 0, 1, 50, 40));
    // The 5-point square sits at the bottom left of the plain view and at the
    // top left of the flipped one.
    EXPECT_EQ(screenPixel(10, 1080 - 21), 0xFFFF0000u);
    EXPECT_EQ(screenPixel(10, 1080 - 26), 0xFFFFFFFFu);
    EXPECT_EQ(screenPixel(50, 1080 - 60), 0xFFFF0000u);
    EXPECT_EQ(screenPixel(50, 1080 - 55), 0xFFFFFFFFu);
}

// A layer tree a flipped view hosts keeps its own geometry, y up: a strip at
// the root layer's bottom shows at the view's bottom, and points convert
// between the two. The plain layer of a layer-backed flipped view follows
// the view's flip, as a backing layer does.
TEST_F(WindowingTest, AHostedLayerTreeStandsUprightInAFlippedView)
{
    auto w = makeWindow(NSMakeRect(0, 0, 100, 100), NSColor::whiteColor());
    const auto strip = [] {
        auto layer = CALayer::layer();
        layer->setFrame(CGRectMake(0, 0, 100, 10));
        layer->setBackgroundColor(CGColor::createGenericRGB(1, 0, 0, 1));
        return layer;
    };
    for (const bool hosted : {true, false}) {
        SCOPED_TRACE(hosted ? "hosted" : "backed");
        auto view = NSObject::alloc<RecordingView>();
        view->initWithFrame(NSMakeRect(0, 0, 100, 100));
        view->flipped = true;
        view->fill = NSColor::whiteColor();
        w->setContentView(view);
        if (hosted) NSViewExt::setLayer(view, CALayer::layer());
        else NSViewExt::setWantsLayer(view, true);
        NSViewExt::layer(view.get())->addSublayer(strip());
        pump();
        const int stripRow = hosted ? 1080 - 5 : 1080 - 95;
        const int clearRow = hosted ? 1080 - 95 : 1080 - 5;
        EXPECT_EQ(screenPixel(50, stripRow), 0xFFFF0000u);
        EXPECT_EQ(screenPixel(50, clearRow), 0xFFFFFFFFu);
        const NSPoint inLayer = NSViewExt::convertPointToLayerSpace(view.get(), NSMakePoint(30, 5));
        EXPECT_EQ(inLayer.y, hosted ? 95 : 5);
        EXPECT_EQ(NSViewExt::convertRectFromLayerSpace(view.get(), CGRectMake(0, 0, 100, 10)).origin.y,
                  hosted ? 90 : 0);
    }
}

// Lays its one subview out lazily: when the display pass asks whether it
// needs display, as a split view does.
class LazyLayoutView : public RecordingView {
    NS_OBJECT(LazyLayoutView, RecordingView)
protected:
    LazyLayoutView() = default;

public:
    bool layoutPending = false;
    NSRect pendingFrame{};
    bool needsDisplay() const override
    {
        if (!layoutPending) return RecordingView::needsDisplay();
        auto self = const_cast<LazyLayoutView*>(this);
        self->layoutPending = false;
        self->subviews().front()->setFrame(pendingFrame);
        return true;
    }
};
NS_CLASS_DEFINE(LazyLayoutView)

TEST_F(WindowingTest, TheDisplayPassLetsViewsLayOutWhenAskedWhetherTheyNeedDisplay)
{
    auto w = makeWindow(NSMakeRect(0, 0, 100, 100), NSColor::whiteColor());
    auto lazy = NSObject::alloc<LazyLayoutView>();
    lazy->initWithFrame(NSMakeRect(0, 0, 100, 100));
    auto child = NSObject::alloc<RecordingView>();
    child->initWithFrame(NSMakeRect(0, 0, 10, 10));
    child->fill = NSColor::redColor();
    lazy->addSubview(child);
    w->contentView()->addSubview(lazy);
    pump();
    EXPECT_EQ(screenPixel(5, 1080 - 5), 0xFFFF0000u);

    lazy->layoutPending = true;
    lazy->pendingFrame = NSMakeRect(60, 60, 10, 10);
    child->setNeedsDisplay(true);  // marks only the old place
    pump();
    EXPECT_FALSE(lazy->layoutPending);
    EXPECT_EQ(screenPixel(65, 1080 - 65), 0xFFFF0000u);
}

TEST_F(WindowingTest, ScreenUpdatesNestAndTheOutermostEnableFlushesWhatWaited)
{
    auto w = makeWindow(NSMakeRect(0, 0, 100, 100), NSColor::redColor());
    pump();
    auto view = contentOf(w);
    const int flushes = server().flushCount(w->windowNumber()), draws = view->draws;
    NSDisableScreenUpdates();
    NSDisableScreenUpdates();
    view->setNeedsDisplay(true);
    pump();
    EXPECT_EQ(view->draws, draws + 1);  // drawn, not shown
    EXPECT_EQ(server().flushCount(w->windowNumber()), flushes);
    NSEnableScreenUpdates();
    EXPECT_EQ(server().flushCount(w->windowNumber()), flushes);
    NSEnableScreenUpdates();
    EXPECT_EQ(server().flushCount(w->windowNumber()), flushes + 1);
    // One enable too many is ignored: the next disable still holds.
    NSEnableScreenUpdates();
    EXPECT_EQ(ScreenUpdatesDisabledCount(), 0);
    NSDisableScreenUpdates();
    view->setNeedsDisplay(true);
    pump();
    EXPECT_EQ(server().flushCount(w->windowNumber()), flushes + 1);
    NSEnableScreenUpdates();
    EXPECT_EQ(server().flushCount(w->windowNumber()), flushes + 2);
}

// One window in for another out, as one change of the screen: the windows
// know their state at once, the screen shows both changes only at the end.
TEST_F(WindowingTest, OrderingsWaitForScreenUpdatesAndComeTogether)
{
    auto leaving = makeWindow(NSMakeRect(0, 0, 100, 100), NSColor::redColor());
    auto coming = makeWindow(NSMakeRect(200, 0, 100, 100), NSColor::blueColor());
    coming->orderOut(nullptr);
    pump();
    const auto order = server().windowOrder();
    NSDisableScreenUpdates();
    NSDisableScreenUpdates();
    coming->orderFront(nullptr);
    leaving->orderOut(nullptr);
    coming->orderOut(nullptr);
    coming->orderFront(nullptr);
    EXPECT_TRUE(coming->isVisible());
    EXPECT_FALSE(leaving->isVisible());
    NSEnableScreenUpdates();
    pump();
    EXPECT_EQ(server().windowOrder(), order);
    EXPECT_EQ(screenPixel(50, 1080 - 50), 0xFFFF0000u);
    EXPECT_NE(screenPixel(250, 1080 - 50), 0xFF0000FFu);
    NSEnableScreenUpdates();
    pump();
    EXPECT_EQ(server().windowOrder().front(), WSWindowID(coming->windowNumber()));
    EXPECT_NE(screenPixel(50, 1080 - 50), 0xFFFF0000u);
    EXPECT_EQ(screenPixel(250, 1080 - 50), 0xFF0000FFu);
}

TEST_F(WindowingTest, ATurnedViewDrawsConvertsAndIsHitTurned)
{
    auto w = makeWindow(NSMakeRect(0, 0, 100, 100), NSColor::whiteColor());
    auto view = NSObject::alloc<RecordingView>();
    view->initWithFrame(NSMakeRect(50, 20, 30, 10));
    view->fill = NSColor::redColor();
    w->contentView()->addSubview(view);
    pump();
    int notes = 0;
    auto observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSString::stringWithUTF8String(NSViewFrameDidChangeNotification), view, nullptr,
        [&](const Ref<NSNotification>&) { ++notes; });

    // A quarter turn about the frame's origin: the view's x axis points up.
    view->setFrameRotation(90);
    view->setFrameRotation(90);
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(view->frameRotation(), 90);
    EXPECT_EQ(view->frame(), NSMakeRect(50, 20, 30, 10));
    const Ref<NSView> content = w->contentView();
    const NSPoint end = view->convertPointToView(NSMakePoint(30, 0), content);
    EXPECT_NEAR(end.x, 50, 1e-9);
    EXPECT_NEAR(end.y, 50, 1e-9);
    const NSPoint side = view->convertPointToView(NSMakePoint(0, 10), content);
    EXPECT_NEAR(side.x, 40, 1e-9);
    EXPECT_NEAR(side.y, 20, 1e-9);

    pump();
    EXPECT_EQ(screenPixel(45, 1080 - 36), 0xFFFF0000u);  // where it turned to
    EXPECT_EQ(screenPixel(65, 1080 - 26), 0xFFFFFFFFu);  // where it lay
    EXPECT_EQ(content->hitTest(NSMakePoint(45, 35)).get(), static_cast<NSView*>(view.get()));
    EXPECT_EQ(content->hitTest(NSMakePoint(65, 25)).get(), content.get());

    view->setFrameRotation(0);
    pump();
    EXPECT_EQ(screenPixel(45, 1080 - 36), 0xFFFFFFFFu);
    EXPECT_EQ(screenPixel(65, 1080 - 26), 0xFFFF0000u);
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
}
