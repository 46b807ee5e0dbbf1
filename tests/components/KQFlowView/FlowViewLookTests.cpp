// What a user sees of a flow view in a window: pictures upright with their
// reflections below, the title and the bar at the bottom; keys and clicks on
// what is shown.
#include "FlowViewFixture.h"
#include "WindowServer/USKeyboardLayout.h"

namespace {

constexpr int kWidth = 800, kHeight = 420;

// Red over blue (rows from the top), so that a picture shows which way is up.
Ref<CGImage> redOverBlue()
{
    auto image = FlowSource::solid(64, 64, 0xff0000ffu);
    auto* data = reinterpret_cast<uint32_t*>(image->data());
    for (size_t y = 0; y < 32; ++y)
        for (size_t x = 0; x < 64; ++x) data[y * image->bytesPerRow() / 4 + x] = 0xffff0000u;
    image->markDirty();
    return image;
}

int red(uint32_t p) { return int(p >> 16 & 0xff); }
int green(uint32_t p) { return int(p >> 8 & 0xff); }
int blue(uint32_t p) { return int(p & 0xff); }

}  // namespace

class FlowViewLookTest : public FlowViewTest {
protected:
    Ref<NSWindow> window;
    Ref<KQFlowView> view;

    // A key window (titled, so that it takes keys) whose content is the view.
    void show(size_t items, NSUInteger selected)
    {
        source->add(redOverBlue(), KQFlowViewCGImageRepresentationType, items);
        window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(100, 100, kWidth, kHeight),
                                                                  NSTitledWindowMask, NSBackingStoreBuffered, false);
        view = static_ref_cast<KQFlowView>(
            NSObject::alloc<KQFlowView>()->initWithFrame(NSMakeRect(0, 0, kWidth, kHeight)));
        view->setDataSource(source);
        view->setDelegate(source);
        window->setContentView(view);
        window->makeKeyAndOrderFront(nullptr);
        window->makeFirstResponder(view);
        view->reloadContent();
        view->setSelectedIndex(selected);
        settleShown();
    }
    // Every animation ended and the window drawn.
    void settleShown()
    {
        settle(view);
        NSRunLoop::currentRunLoop()->advance(1);
        settle(view);
        window->display();
    }
    // The window's pixel at a point of the view (whose y runs down).
    uint32_t pixel(double x, double y) const
    {
        auto surface = WindowServer::shared().surface(window->windowNumber());
        const NSPoint base = view->convertPointToView(NSMakePoint(x, y), nullptr);
        return surface->pixel(size_t(base.x), size_t(window->frame().size.height - base.y));
    }
    // Input needs no frames drawn: the tree is hit-tested as it is shown.
    void clickAt(double x, double y)
    {
        click(window->convertBaseToScreen(view->convertPointToView(NSMakePoint(x, y), nullptr)));
        settle(view);
    }
    void press(uint16_t code)
    {
        key(code);
        settle(view);
    }
};

TEST_F(FlowViewLookTest, PicturesStandUprightWithReflectionsBelowAndTheTitleAndBarAtTheBottom)
{
    show(9, 4);
    ASSERT_TRUE(view->isFlipped());
    // Down the middle column: the picture's red top, its blue bottom, then
    // its darkened mirror image (blue first), as on a shiny floor, down to
    // the title and the bar; runs of a few rows, so that edges do not count.
    std::string down;
    char kind = '.';
    int run = 0;
    for (int row = 0; row < kHeight; ++row) {
        const uint32_t p = pixel(kWidth / 2, row);
        const char k = red(p) > 240 && blue(p) < 20                    ? 'R'
                       : blue(p) > 240 && red(p) < 20                  ? 'B'
                       : blue(p) > 130 && blue(p) < 170 && red(p) < 20 ? 'b'
                       : red(p) > 130 && red(p) < 170 && blue(p) < 20  ? 'r'
                                                                       : '.';
        run = k == kind ? run + 1 : 1;
        kind = k;
        if (run == 3 && k != '.' && (down.empty() || down.back() != k)) down += k;
    }
    EXPECT_EQ(down.substr(0, 3), "RBb");

    // The background is lightest at the top.
    EXPECT_GT(blue(pixel(4, 2)), 50);

    // The bar lies along the bottom edge, its knob lighter than the black
    // bar around it, and the title's text stands just above it.
    const NSRect bar = view->rectInViewForLayer(view->scrollBarLayer());
    const NSRect knob = view->rectInViewForLayer(view->scrollKnobLayer());
    EXPECT_NEAR(NSMaxY(bar), kHeight - 10, 0.5);
    EXPECT_GT(blue(pixel(int(NSMidX(knob)), int(NSMidY(knob)))), 30);
    EXPECT_LT(blue(pixel(int(NSMaxX(knob)) + 20, int(NSMidY(bar)))), 10);
    const NSRect title = view->rectInViewForLayer(view->titleLayer());
    EXPECT_NEAR(NSMaxY(title), kHeight - 50, 0.5);
    EXPECT_GT(title.size.width, 20);
    int light = 0;
    for (int x = int(NSMinX(title)); x < int(NSMaxX(title)); ++x)
        for (int y = int(NSMinY(title)); y < int(NSMaxY(title)); ++y) {
            const uint32_t p = pixel(x, y);
            light += red(p) > 160 && green(p) > 160 && blue(p) > 160;
        }
    EXPECT_GT(light, 20);
    EXPECT_EQ(std::string(view->title()->UTF8String()), "Item 4");
}

TEST_F(FlowViewLookTest, HomeEndAndClicksOnTheBarAndOnPicturesMoveTheSelection)
{
    show(30, 10);
    // Each change shows at once.
    view->setScrollDuration(0);
    press(kVK_End);
    EXPECT_EQ(view->selectedIndex(), 29u);
    press(kVK_Home);
    EXPECT_EQ(view->selectedIndex(), 0u);

    // The bar beside the knob pages toward the click by the items the knob
    // stands for, and no further than the ends.
    view->setSelectedIndex(10);
    settle(view);
    const NSRect bar = view->rectInViewForLayer(view->scrollBarLayer());
    const NSUInteger page = view->maximumNumberOfStackedVisibleItems();
    ASSERT_GT(page, 1u);
    clickAt(NSMaxX(bar) - 12, NSMidY(bar));
    EXPECT_EQ(view->selectedIndex(), 10 + page);
    const NSUInteger back = view->maximumNumberOfStackedVisibleItems();
    clickAt(NSMinX(bar) + 12, NSMidY(bar));
    EXPECT_EQ(view->selectedIndex(), 10 + page - back);
    view->setSelectedIndex(28);
    settle(view);
    clickAt(NSMaxX(bar) - 12, NSMidY(bar));
    EXPECT_EQ(view->selectedIndex(), 29u);

    // A click where a picture of the left stack shows, high on it, selects
    // that item.
    view->setSelectedIndex(10);
    settleShown();
    const double x = 100;
    double high = -1;
    for (int y = 0; y < kHeight && high < 0; ++y)
        if (red(pixel(x, y)) > 240 && blue(pixel(x, y)) < 20) high = y + 10;
    ASSERT_GE(high, 0);
    clickAt(x, high);
    EXPECT_LT(view->selectedIndex(), 10u);
}
