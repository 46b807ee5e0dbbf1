// How a sheet looks and where it hangs: no title bar of its own but a thin
// edge, its top at the top of its parent's content, centred, following the
// parent, and its own title bar back once it has ended and left the screen.
#include "WindowingFixture.h"

#include "AppKit/NSApplicationSheets.h"

namespace {

constexpr uint32_t kGreen = 0x00FF00;

uint32_t rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }

// Its did-end method hangs the sheet from the next window.
class SheetRehanger : public NSObject {
    NS_OBJECT(SheetRehanger, NSObject)
protected:
    SheetRehanger() = default;

public:
    Ref<NSWindow> next;
};
NS_CLASS_DEFINE(SheetRehanger)

}

class SheetLookTest : public WindowingTest {
protected:
    // The parent's content is (400, 300, 600, 400): its top is global y 700,
    // screen row 380; its title bar takes rows 358 to 379.
    static Ref<NSWindow> titledParent()
    {
        auto w = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(400, 300, 600, 400), NSTitledWindowMask | NSClosableWindowMask, NSBackingStoreBuffered, false);
        w->setTitle("Document"_ns);
        w->makeKeyAndOrderFront(nullptr);
        return w;
    }

    // A titled, closable window whose content (300 x 100) is green.
    static Ref<NSWindow> titledSheet()
    {
        auto w = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(0, 0, 300, 100), NSTitledWindowMask | NSClosableWindowMask, NSBackingStoreBuffered, false);
        w->setTitle("Sheet"_ns);
        auto view = NSObject::alloc<RecordingView>();
        view->initWithFrame(NSMakeRect(0, 0, 300, 100));
        view->fill = NSColor::colorWithCalibratedRed(0, 1, 0, 1);
        w->setContentView(view);
        return w;
    }

    static WSWindowID sheetParentOnServer(const Ref<NSWindow>& w)
    {
        auto info = server().windowInfo(w->windowNumber());
        return info ? info->sheetParent : 0;
    }
};

TEST_F(SheetLookTest, ATitledSheetHangsWithoutATitleBarFromItsParentsContentTop)
{
    auto parent = titledParent();
    auto sheet = titledSheet();
    ASSERT_EQ(sheet->frame().size, NSMakeSize(300, 122));
    NSApplicationExt::beginSheet(NSApp, sheet, parent, nullptr, SEL(), nullptr);
    pump();

    // Centred under the parent's bar: the content's top is the parent's
    // content top; a one-point edge at the sides and bottom.
    EXPECT_EQ(sheet->frame(), NSMakeRect(549, 599, 302, 101));
    EXPECT_EQ(sheet->contentRectForFrameRect(sheet->frame()), NSMakeRect(550, 600, 300, 100));
    EXPECT_EQ(sheet->frameRectForContentRect(NSMakeRect(550, 600, 300, 100)), sheet->frame());
    EXPECT_EQ(sheet->contentView()->frame(), NSMakeRect(1, 1, 300, 100));
    EXPECT_EQ(sheet->hangsFromWindow(), parent);
    EXPECT_EQ(sheetParentOnServer(sheet), WSWindowID(parent->windowNumber()));
    // Its first row is content, where a title bar and close box would be;
    // the row above is still the parent's title bar.
    for (int row : {380, 391, 401})
        for (int x : {558, 564, 700}) EXPECT_EQ(rgb(screenPixel(x, row)), kGreen) << x << ", " << row;
    EXPECT_NE(rgb(screenPixel(700, 379)), kGreen);
    // The edge: left and right columns, bottom row.
    for (auto [x, row] : {std::pair{549, 420}, {850, 420}, {700, 480}})
        EXPECT_EQ(rgb(screenPixel(x, row)), 0x999999u) << x << ", " << row;
    // A click where the close box would be reaches the content.
    click(NSMakePoint(564, 689));
    EXPECT_EQ(contentOf(sheet)->downs.size(), 1u);
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(SheetLookTest, ASheetFollowsItsParentWhenItMovesOrResizes)
{
    auto parent = titledParent();
    auto sheet = titledSheet();
    NSApplicationExt::beginSheet(NSApp, sheet, parent, nullptr, SEL(), nullptr);
    parent->setFrameOrigin(NSMakePoint(100, 100));
    EXPECT_EQ(sheet->frame(), NSMakeRect(249, 399, 302, 101));
    parent->setContentSize(NSMakeSize(800, 500));
    EXPECT_EQ(sheet->frame(), NSMakeRect(349, 399, 302, 101));
    // Dragging the parent's title bar (global y 500 to 522) moves both; the
    // sheet keeps the keyboard.
    server().injectMouse(NSEventTypeLeftMouseDown, NSMakePoint(300, 511));
    server().injectMouse(NSEventTypeLeftMouseDragged, NSMakePoint(340, 491));
    server().injectMouse(NSEventTypeLeftMouseUp, NSMakePoint(340, 491));
    pump();
    EXPECT_EQ(parent->frame().origin, NSMakePoint(140, -20));
    EXPECT_EQ(sheet->frame(), NSMakeRect(389, 379, 302, 101));
    EXPECT_TRUE(sheet->isKeyWindow());
    // Its close box does nothing while the sheet is up.
    click(NSMakePoint(148 + 6, 491));
    EXPECT_TRUE(parent->isVisible());

    NSApplicationExt::endSheet(NSApp, sheet);
    sheet->orderOut(nullptr);
    parent->setFrameOrigin(NSMakePoint(0, 0));
    EXPECT_EQ(sheet->frame(), NSMakeRect(390, 380, 300, 122)) << "an ended sheet stays where it was";
}

TEST_F(SheetLookTest, ASheetStaysAboveItsParentWhenTheParentComesForward)
{
    auto parent = titledParent();
    auto sheet = titledSheet();
    auto other = makeWindow(NSMakeRect(0, 0, 200, 200), NSColor::redColor());
    NSApplicationExt::beginSheet(NSApp, sheet, parent, nullptr, SEL(), nullptr);
    other->orderFront(nullptr);
    parent->orderFront(nullptr);
    const auto order = server().windowOrder();
    const std::vector<WSWindowID> expected{WSWindowID(sheet->windowNumber()), WSWindowID(parent->windowNumber()),
                                           WSWindowID(other->windowNumber())};
    EXPECT_EQ(std::vector<WSWindowID>(order.begin(), order.begin() + std::min<size_t>(3, order.size())), expected);
}

// The sheet's title bar comes back once it has ended and is off screen,
// whichever of the two comes first; the content keeps its size and the top
// edge stays.
TEST_F(SheetLookTest, AnEndedSheetShowsItsTitleBarWhenShownAgain)
{
    for (bool orderOutFirst : {true, false}) {
        SCOPED_TRACE(orderOutFirst ? "ordered out, then ended" : "ended, then ordered out");
        auto parent = titledParent();
        auto sheet = titledSheet();
        NSApplicationExt::beginSheet(NSApp, sheet, parent, nullptr, SEL(), nullptr);
        pump();
        if (orderOutFirst) {
            sheet->orderOut(nullptr);
            EXPECT_EQ(sheet->frame().size.height, 101) << "still hung until it ends";
            NSApplicationExt::endSheet(NSApp, sheet);
        } else {
            NSApplicationExt::endSheet(NSApp, sheet);
            EXPECT_EQ(sheet->frame().size.height, 101) << "still on screen: it keeps its look";
            sheet->orderOut(nullptr);
        }
        EXPECT_EQ(sheet->hangsFromWindow(), nullptr);
        EXPECT_EQ(sheetParentOnServer(sheet), 0u);
        EXPECT_EQ(sheet->frame(), NSMakeRect(550, 600, 300, 122));
        EXPECT_EQ(sheet->contentView()->frame(), NSMakeRect(0, 0, 300, 100));

        parent->orderOut(nullptr);
        sheet->makeKeyAndOrderFront(nullptr);
        pump();
        // Rows 358 to 379 are its own bar now, light grey beside the title;
        // the content below.
        const uint32_t bar = rgb(screenPixel(620, 370));
        EXPECT_EQ(bar >> 16, bar & 0xFF) << std::hex << bar;
        EXPECT_GT(bar & 0xFF, 0xC0u) << std::hex << bar;
        EXPECT_EQ(rgb(screenPixel(700, 385)), kGreen);
        sheet->orderOut(nullptr);
    }
}

// A did-end method that hangs the window again from another parent: it
// keeps its look, now under that parent's title bar.
TEST_F(SheetLookTest, ASheetHungAgainByItsDidEndKeepsItsLook)
{
    auto first = titledParent();
    auto second = titledParent();
    second->setFrameOrigin(NSMakePoint(1000, 100));
    auto sheet = titledSheet();
    auto rehanger = NSObject::make<SheetRehanger>();
    rehanger->next = second;
    NSApplicationExt::registerDidEndSelector(
        SheetRehanger::classRecord(), "rehang:", [](NSObject* delegate, const Ref<NSWindow>& s, NSInteger, void*) {
            auto next = static_cast<SheetRehanger*>(delegate)->next;
            NSApplicationExt::beginSheet(NSApp, s, next, nullptr, SEL(), nullptr);
        });
    NSApplicationExt::beginSheet(NSApp, sheet, first, Id(rehanger), "rehang:", nullptr);
    NSApplicationExt::endSheet(NSApp, sheet);
    EXPECT_EQ(NSApplicationExt::sheetParent(sheet), second);
    EXPECT_EQ(sheet->hangsFromWindow(), second);
    EXPECT_EQ(sheetParentOnServer(sheet), WSWindowID(second->windowNumber()));
    EXPECT_EQ(sheet->frame(), NSMakeRect(1149, 399, 302, 101));
    NSApplicationExt::endSheet(NSApp, sheet);
    sheet->orderOut(nullptr);
}
