// The link text view driven by injected clicks, the licence-agreement window
// it shows, the sharing menu and the reachability check.
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSLayoutManager.h"
#include "AppKit/NSScrollView.h"
#include "AppKit/NSSharingService.h"
#include "AppKit/NSTextStorage.h"
#include "AppKitExtensions/NSSharingServicePicker+ZAKSharingServicePickerMenu.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "SystemConfiguration/SCNetworkReachability.h"
#include "WindowingFixture.h"
#include "ZAKAppKit/URLTextView/URLTextView.h"
#include "ZAKAppKit/ZAKLicenseWindowController/ZAKLicenseWindowController.h"
#include "ZAKAppKit/ZAKNetwork/ZAKNetwork.h"

namespace {

// Compares colours by their red, green and blue components within 1e-6 and ignores alpha, so two
// distinct colour objects with the same RGB match. A null on either side gives false.
bool sameColor(const Ref<NSColor>& a, const Ref<NSColor>& b)
{
    return a && b && std::abs(a->redComponent() - b->redComponent()) < 1e-6 &&
           std::abs(a->greenComponent() - b->greenComponent()) < 1e-6 &&
           std::abs(a->blueComponent() - b->blueComponent()) < 1e-6;
}

// Each test starts with a borderless 400 by 200 window whose content is a URLTextView holding one
// sentence with a link. The fixture records the link's colour every time the view's storage
// finishes processing an edit.
class LinkTextViewTest : public WindowingTest {
protected:
    Ref<NSWindow> window;
    Ref<URLTextView> view;
    std::vector<Ref<NSColor>> linkColors;  // the link's colour after each edit
    // Token from addObserverForName. TearDown removes it because the block captures this and would
    // otherwise run against a destroyed fixture.
    Id observer;
    // "Visit" plus three spaces is 8 characters, so the link range (8, 8) covers exactly "the
    // site", indices 8 to 15.
    static constexpr NSUInteger kLinkStart = 8;

    void SetUp() override
    {
        WindowingTest::SetUp();
        window = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(100, 100, 400, 200), NSBorderlessWindowMask, NSBackingStoreBuffered, false);
        view = static_ref_cast<URLTextView>(NSObject::alloc<URLTextView>()->initWithFrame(NSMakeRect(0, 0, 400, 200)));
        window->setContentView(view);
        auto storage = view->textStorage();
        storage->replaceCharactersInRange(NSMakeRange(0, 0), "Visit   the site today, or stay."_ns);
        storage->addAttribute(NSLinkAttributeName, NSURL::URLWithString("http://example.org/"_ns),
                              NSMakeRange(kLinkStart, 8));
        window->orderFront(nullptr);
        pump();
        // Registered only after the text and link are set and the window has been pumped, so
        // linkColors starts empty and holds only colours caused by each test's own events. Passing
        // storage as the object limits it to this view's edits.
        observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            NSString::stringWithUTF8String(NSTextStorageDidProcessEditingNotification), storage, nullptr,
            [this](const Ref<NSNotification>&) {
                linkColors.push_back(static_ref_cast<NSColor>(
                    view->textStorage()->attributeAtIndex(NSForegroundColorAttributeName, kLinkStart, nullptr)));
            });
    }
    void TearDown() override
    {
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
        WindowingTest::TearDown();
    }

    // A point of the view's character in screen coordinates.
    NSPoint screenPointOf(NSUInteger character)
    {
        // Layout rectangles are in text-container coordinates. Adding the container origin gives
        // view coordinates, converting to nil gives window coordinates, and the window maps those
        // to the screen coordinates that injected mouse events use. at(0) throws if the character
        // has no rectangle.
        auto rects = view->layoutManager()->rectArrayForCharacterRange(
            NSMakeRange(character, 1), NSMakeRange(character, 1), view->textContainer());
        const NSRect r = rects.at(0);
        const NSPoint inView =
            NSMakePoint(NSMidX(r) + view->textContainerOrigin().x, NSMidY(r) + view->textContainerOrigin().y);
        const NSPoint inWindow = view->convertPoint(inView, nullptr);
        return window->convertBaseToScreen(inWindow);
    }
};

}  // namespace

TEST_F(LinkTextViewTest, PressingALinkColoursItAndOpensItOnlyWhenReleasedOnIt)
{
    // Index 10 lies inside "the". Index 22 is the comma after "today", past the link's last index
    // of 15.
    const NSPoint onLink = screenPointOf(kLinkStart + 2);
    const NSPoint offLink = screenPointOf(kLinkStart + 14);

    // Press, drag off, release: orange, then the rest colour; nothing opened.
    server().injectMouse(NSEventTypeLeftMouseDown, onLink);
    server().injectMouse(NSEventTypeLeftMouseDragged, offLink);
    server().injectMouse(NSEventTypeLeftMouseUp, offLink);
    pump();
    // The press must record orange first, and the second recorded colour must already be the rest
    // colour, with nothing else between. The last entry shows that nothing recolours the link
    // afterwards.
    ASSERT_GE(linkColors.size(), 2u);
    EXPECT_TRUE(sameColor(linkColors.front(), NSColor::orangeColor()));
    EXPECT_TRUE(sameColor(linkColors[1], URLTextView::linkRestColor()));
    EXPECT_TRUE(sameColor(linkColors.back(), URLTextView::linkRestColor()));
    EXPECT_TRUE(server().openedURLs().empty());
    // The drag crossed plain text, yet a press that began on a link does not start a selection.
    EXPECT_EQ(view->selectedRange().length, 0u) << "the press did not select";

    // Press and release on it: opened once, left in the rest colour.
    linkColors.clear();
    click(onLink);
    ASSERT_EQ(server().openedURLs().size(), 1u);
    EXPECT_EQ(server().openedURLs()[0], "http://example.org/");
    ASSERT_FALSE(linkColors.empty());
    EXPECT_TRUE(sameColor(linkColors.front(), NSColor::orangeColor()));
    EXPECT_TRUE(sameColor(linkColors.back(), URLTextView::linkRestColor()));
}

TEST_F(LinkTextViewTest, AClickOnPlainTextIsHandledAsTextAndOpensNothing)
{
    // Indices 20 to 24 lie in "today, or", after the link, so the press starts on plain text.
    server().injectMouse(NSEventTypeLeftMouseDown, screenPointOf(20));
    server().injectMouse(NSEventTypeLeftMouseDragged, screenPointOf(24));
    server().injectMouse(NSEventTypeLeftMouseUp, screenPointOf(24));
    pump();
    EXPECT_TRUE(server().openedURLs().empty());
    // No edit of the storage was processed at all, so the link was never recoloured.
    EXPECT_TRUE(linkColors.empty());
    EXPECT_GT(view->selectedRange().length, 0u) << "dragging over text selects it";
}

TEST_F(LinkTextViewTest, OnlyTheVisiblePartOfALinkGetsTheHand)
{
    // Outside a scroll view there is no visible rectangle, so no hand.
    view->resetCursorRects();
    EXPECT_TRUE(view->cursorRects().empty());

    // In a scroll view showing the top 30 points of a link that runs over two
    // long lines.
    auto scroll =
        static_ref_cast<NSScrollView>(NSObject::alloc<NSScrollView>()->initWithFrame(NSMakeRect(0, 0, 200, 30)));
    auto linked =
        static_ref_cast<URLTextView>(NSObject::alloc<URLTextView>()->initWithFrame(NSMakeRect(0, 0, 200, 30)));
    scroll->setDocumentView(linked);
    auto container = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 400, 200));
    container->addSubview(scroll);
    window->setContentView(container);
    auto storage = linked->textStorage();
    storage->replaceCharactersInRange(NSMakeRange(0, 0), "a link\nthat goes on\nand on\nand on\nand on"_ns);
    // The whole text is one link, here with a string value rather than a URL.
    storage->addAttribute(NSLinkAttributeName, "http://example.org/"_ns, NSMakeRange(0, storage->length()));
    // sizeToFit grows the text view to all five lines, while the 30-point-high scroll view keeps
    // showing only the top. Cursor rects are discarded first so the reset starts without
    // rectangles left from earlier.
    linked->sizeToFit();
    linked->discardCursorRects();
    linked->resetCursorRects();
    const NSRect visible = scroll->documentVisibleRect();
    const NSRect whole =
        linked->layoutManager()->boundingRectForGlyphRange(NSMakeRange(0, storage->length()), linked->textContainer());
    // Guards the containment checks below: if the whole link fitted, every rectangle would lie in
    // the visible area whatever the view did.
    ASSERT_GT(NSHeight(whole), NSHeight(visible));
    ASSERT_FALSE(linked->cursorRects().empty());
    for (const auto& cursorRect : linked->cursorRects()) {
        EXPECT_TRUE(NSContainsRect(visible, cursorRect.rect));
        // Compared by pointer, so every rectangle must use the one shared hand cursor object.
        EXPECT_EQ(cursorRect.cursor.get(), URLTextView::handCursor().get());
    }
    EXPECT_EQ(URLTextView::handCursor()->hotSpot().x, 5);
    EXPECT_EQ(URLTextView::handCursor()->hotSpot().y, 0);
}

// Uses the plain windowing fixture. sharedLicenseWindow must return the same controller on each
// call, and showing it makes the window visible under the agreement's title.
TEST_F(WindowingTest, TheLicenceWindowShowsOurAgreementWithLinksUnderTheApplicationsName)
{
    auto controller = ZAKLicenseWindowController::sharedLicenseWindow();
    EXPECT_EQ(controller.get(), ZAKLicenseWindowController::sharedLicenseWindow().get());
    controller->showLicenseWindow(nullptr);
    auto window = controller->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->title()->UTF8String(), "Plumbline Licence Agreement");
    auto view = controller->textView();
    ASSERT_NE(view, nullptr);
    // The view keeps the storage the document was read into.
    auto storage = view->textStorage();
    ASSERT_NE(storage, nullptr);
    const std::u16string text = storage->string()->utf16();
    // The agreement's title must be the very first text of the document.
    EXPECT_EQ(text.find(u"Plumbline Licence Agreement"), 0u);
    // For each expected web and mail address, a character just inside it (at + 1) must carry a
    // link attribute, so the address was made a link and not only printed.
    for (const std::u16string address :
         {u"http://www.plumbline.example/licence", u"mailto:licence@plumbline.example"}) {
        const size_t at = text.find(address);
        ASSERT_NE(at, std::u16string::npos);
        EXPECT_NE(storage->attributeAtIndex(NSLinkAttributeName, at + 1, nullptr), nullptr)
            << std::string(address.begin(), address.end());
    }
    // After events are processed the storage length is unchanged, so displaying the window neither
    // adds nor drops text.
    pump();
    EXPECT_EQ(view->textStorage()->length(), text.size());
}

TEST(SharingMenu, IsNilWithoutServicesAndListsTheServicesInOrder)
{
    auto items = NSArray::arrayWithObjects({"some text"_ns});
    // Before any provider is registered there is no service for the items, so the menu is nil;
    // target and delegate are null here.
    EXPECT_EQ(NSSharingServicePickerAppKitExt::menuForSharingItems(items, nullptr, "share:", nullptr), nullptr);

    // A provider that shares strings only.
    const NSUInteger token = NSSharingService::addServiceProvider([](const Ref<NSArray>& offered) -> Ref<NSArray> {
        for (NSUInteger i = 0; i < offered->count(); ++i)
            if (!dynamic_ref_cast<NSString>(offered->objectAtIndex(i))) return nullptr;
        return NSArray::arrayWithObjects({NSSharingService::initWithTitle("Mail"_ns, nullptr, nullptr, nullptr),
                                          NSSharingService::initWithTitle("Messages"_ns, nullptr, nullptr, nullptr)});
    });
    auto target = NSObject::make<NSObject>();
    auto delegate = NSObject::make<NSObject>();
    auto menu = NSSharingServicePickerAppKitExt::menuForSharingItems(items, target, "share:", delegate);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title()->UTF8String(), "MountainLionSharingMenu");
    // One item per service, in the order the provider gave them.
    ASSERT_EQ(menu->numberOfItems(), 2);
    const char* titles[] = {"Mail", "Messages"};
    for (NSInteger i = 0; i < 2; ++i) {
        auto item = menu->itemAtIndex(i);
        EXPECT_EQ(item->title()->UTF8String(), titles[i]);
        EXPECT_EQ(item->action(), "share:");
        EXPECT_EQ(item->target().get(), target.get());
        EXPECT_EQ(item->keyEquivalent()->length(), 0u);
        auto service = dynamic_ref_cast<NSSharingService>(item->representedObject());
        ASSERT_NE(service, nullptr);
        // The menu hands the given delegate to the service behind each item.
        EXPECT_EQ(service->delegate().get(), delegate.get());
    }
    // A list holding a non-string object gets nil from the provider, and so a nil menu.
    EXPECT_EQ(NSSharingServicePickerAppKitExt::menuForSharingItems(NSArray::arrayWithObjects({target}), target,
                                                                   "share:", delegate),
              nullptr);
    NSSharingService::removeServiceProvider(token);
    // With the provider removed, the same string items no longer produce a menu.
    EXPECT_EQ(NSSharingServicePickerAppKitExt::menuForSharingItems(items, target, "share:", delegate), nullptr);
}

TEST(Reachability, AnswersFromTheResolverAndTheRoutingTableWithoutLookingUpBadNames)
{
    // Counts resolver calls to show which names actually reach a lookup.
    int lookups = 0;
    // setResolver returns the resolver it replaced, which is restored below before the checks that
    // rely on the system's resolver. The stub returns no addresses for "nowhere.invalid" and the
    // IPv4 loopback address for any other name.
    auto previous = SCNetworkReachability::setResolver([&](const std::string& host) {
        ++lookups;
        if (host == "nowhere.invalid") return std::vector<sockaddr_storage>{};
        // Zeroed storage is reinterpreted as sockaddr_in, and htonl puts the loopback address into
        // network byte order.
        sockaddr_storage address{};
        auto& in = reinterpret_cast<sockaddr_in&>(address);
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return std::vector<sockaddr_storage>{address};
    });
    // Null, empty and non-ASCII host names are all answered false before the resolver is
    // consulted, as lookups is still 0 afterwards.
    EXPECT_FALSE(ZAKNetwork::checkIfSiteReachable(nullptr));
    EXPECT_FALSE(ZAKNetwork::checkIfSiteReachable(""_ns));
    EXPECT_FALSE(ZAKNetwork::checkIfSiteReachable("b\u00fccher.example"_ns));
    EXPECT_EQ(lookups, 0);
    // A name that resolves to nothing is unreachable, and one that resolves to loopback is
    // reachable; each costs one lookup.
    EXPECT_FALSE(ZAKNetwork::checkIfSiteReachable("nowhere.invalid"_ns));
    EXPECT_TRUE(ZAKNetwork::checkIfSiteReachable("anything.example"_ns));
    EXPECT_EQ(lookups, 2);
    SCNetworkReachability::setResolver(previous);

    // The system's resolver, for names that never leave this machine.
    EXPECT_TRUE(ZAKNetwork::checkIfSiteReachable("localhost"_ns));
    // A literal IPv4 address is reported reachable as well.
    EXPECT_TRUE(ZAKNetwork::checkIfSiteReachable("127.0.0.1"_ns));
}
