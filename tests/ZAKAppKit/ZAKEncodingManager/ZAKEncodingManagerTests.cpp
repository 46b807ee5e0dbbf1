// The encoding manager's names and judgements, and its list in pop-ups and
// in the panel, driven by clicks on the headless server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "AppKit/MenuView.h"
#include "AppKit/NSMatrix.h"
#include "AppKit/NSScrollView.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSUserDefaults.h"
#include "LogCapture.h"
#include "TemporaryFolder.h"
#include "WindowServer/USKeyboardLayout.h"
#include "WindowingFixture.h"
#include "ZAKAppKit/ZAKEncodingManager/ZAKEncodingManager.h"
#include "ZAKAppKit/ZAKEncodingManager/ZAKEncodingPopUpButton.h"

namespace {

// Tag carried by the pop-up items that stand for no encoding: "Automatic", the separator and the
// customising item, as the checks in PopUpsListTheEnabledEncodings expect.
constexpr NSStringEncoding kNone = ZAKNoStringEncoding;
// The ten encodings, in this order, that the manager reports as enabled while nothing is stored
// under "Encodings". Tests compare whole vectors against it, so both order and count matter.
const std::vector<NSStringEncoding> kDefaultList = {10,         4,          30,         12,         0x80000001,
                                                    0x80000A01, 0x80000002, 0x80000003, 0x80000019, 0x80000632};

// Unpacks an array of NSNumber into plain values. A null array gives an empty vector, so an absent
// defaults entry compares as empty instead of being dereferenced. Every element is cast to
// NSNumber unchecked.
std::vector<NSStringEncoding> numbers(const Ref<NSArray>& list)
{
    std::vector<NSStringEncoding> out;
    if (list)
        for (const Id& n : list->snapshot()) out.push_back(static_ref_cast<NSNumber>(n)->unsignedIntegerValue());
    return out;
}

// Expected titles are built from the same localized names the pop-up uses, so the tests follow the
// name table rather than fixed strings.
std::string name(NSStringEncoding encoding) { return NSString::localizedNameOfStringEncoding(encoding)->UTF8String(); }

// Titles of the pop-up's items, "-" for a separator; the selected one in [].
std::vector<std::string> items(const Ref<NSPopUpButton>& popUp)
{
    std::vector<std::string> out;
    for (NSInteger i = 0; i < popUp->numberOfItems(); ++i) {
        Ref<NSMenuItem> item = popUp->itemAtIndex(i);
        std::string title = item->isSeparatorItem() ? "-" : item->title()->UTF8String();
        // An index of -1 (nothing selected) never matches, so no title gets brackets.
        out.push_back(i == popUp->indexOfSelectedItem() ? "[" + title + "]" : title);
    }
    return out;
}

// The shared manager outlives each test, so SetUp restores its default list, and every test points
// XDG_CONFIG_HOME at a fresh folder so stored lists never carry over.
class EncodingManagerTest : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        // Runs after the windowing setup and before any pop-up is made, so every pop-up starts
        // from kDefaultList.
        ZAKEncodingManager::sharedInstance()->revertToDefault(nullptr);
    }
    // Makes a pop-up inside one window per test, creating that window on first use. awakeFromNib
    // is called by hand because no nib loads the button, and it runs before setEncoding.
    Ref<ZAKEncodingPopUpButton> popUp(NSStringEncoding encoding, bool defaultEntry)
    {
        if (!m_window) {
            m_window = NSObject::alloc<NSWindow>()->initWithContentRect(
                NSMakeRect(600, 500, 400, 100), NSTitledWindowMask, NSBackingStoreBuffered, false);
            m_window->orderFront(nullptr);
        }
        auto button = NSObject::alloc<ZAKEncodingPopUpButton>();
        // Each new button goes 30 points below the last: the first at y 60, the second at 30, the
        // third at 0.
        button->initWithFrame(NSMakeRect(20, 60 - 30 * CGFloat(m_window->contentView()->subviews().size()), 300, 24));
        m_window->contentView()->addSubview(button);
        button->awakeFromNib();
        button->setEncoding(encoding, defaultEntry);
        return button;
    }
    static NSPoint centreOf(const Ref<NSView>& view)
    {
        // A null target view converts into window coordinates, and the window then converts to
        // screen coordinates, which is where the server injects clicks.
        NSRect r = view->window()->convertRectToScreen(view->convertRectToView(view->bounds(), nullptr));
        return NSMakePoint(NSMidX(r), NSMidY(r));
    }
    static void click(NSPoint p)
    {
        // Down and up at the same point make one click. No delay is put between the two events.
        server().injectMouse(NSEventTypeLeftMouseDown, p);
        server().injectMouse(NSEventTypeLeftMouseUp, p);
    }
    Ref<NSWindow> panel()
    {
        // The panel is found only by its title. Before it has been loaded this returns null.
        for (const auto& w : NSWindow::allWindows())
            if (w->title()->UTF8String() == "Text Encodings") return w;
        return nullptr;
    }

    TemporaryFolder m_config;
    // Members are built in declaration order, so m_config and its folder exist before its path is
    // put into the environment.
    ScopedEnvironment m_home{"XDG_CONFIG_HOME", m_config.path()};
    Ref<NSWindow> m_window;
};

}

TEST(ZAKEncodingManagerNames, ConvertsIANANamesInEitherCase)
{
    const std::pair<const char*, NSStringEncoding> names[] = {
        {"UTF-8", 4},
        {"utf-8", 4},
        {"UTF-16", 10},
        {"ISO-8859-1", 5},
        {"iso-8859-1", 5},
        {"windows-1252", 12},
        {"WINDOWS-1252", 12},
        {"macintosh", 30},
        {"Shift_JIS", 0x80000A01},
        {"SHIFT_JIS", 0x80000A01},
        {"GB18030", 0x80000632},
        {"latin1", 5},
        {"no-such-set", 0},
    };
    // The table covers both cases of several names and the alias "latin1". An unknown name yields
    // 0 rather than failing.
    for (const auto& [iana, encoding] : names)
        EXPECT_EQ(ZAKEncodingManager::stringEncodingForMIMEEncoding(NSString::stringWithUTF8String(iana)), encoding)
            << iana;
    // A null name is treated like an unknown one and gives 0.
    EXPECT_EQ(ZAKEncodingManager::stringEncodingForMIMEEncoding(nullptr), 0u);

    const std::pair<NSStringEncoding, const char*> back[] = {
        {4, "UTF-8"}, {10, "UTF-16"}, {30, "macintosh"}, {12, "windows-1252"}, {0x80000A01, "Shift_JIS"},
    };
    for (const auto& [encoding, iana] : back) {
        auto text = ZAKEncodingManager::MIMEEncodingForStringEncoding(encoding);
        // A missing name prints as "<nil>", so the failure message shows what came back.
        EXPECT_EQ(text ? text->UTF8String() : "<nil>", iana) << encoding;
    }
    // An encoding with no MIME name gives null.
    EXPECT_FALSE(ZAKEncodingManager::MIMEEncodingForStringEncoding(NSNonLossyASCIIStringEncoding));
}

TEST(ZAKEncodingManagerNames, ListsEveryAvailableEncodingByScriptUnicodeFirst)
{
    const auto& all = ZAKEncodingManager::allAvailableStringEncodings();
    // This guard also keeps the slice of the first nine entries within the vector.
    ASSERT_GE(all.size(), 30u);
    const std::vector<NSStringEncoding> first = {10,         4,          0x8C000100, 0x90000100, 0x94000100,
                                                 0x98000100, 0x9C000100, 30,         5};
    // Only the first nine entries have a fixed order. The rest are checked only for membership and
    // for having a name.
    EXPECT_EQ(std::vector<NSStringEncoding>(all.begin(), all.begin() + first.size()), first);
    for (NSStringEncoding encoding : kDefaultList)
        EXPECT_NE(std::find(all.begin(), all.end(), encoding), all.end()) << encoding;
    for (NSStringEncoding encoding : all) EXPECT_FALSE(name(encoding).empty()) << encoding;
}

TEST(ZAKEncodingManagerNames, JudgesFilesByTheirMarkOrTheirUTF8)
{
    using namespace std::string_literals;
    TemporaryFolder folder;
    // The `s` literals keep the embedded NUL bytes, which a plain char pointer would cut off. In
    // the third file the four-byte mark starts with the two-byte one, yet UTF-32 is expected, so
    // the longer mark must win.
    const std::pair<std::string, NSStringEncoding> files[] = {
        {"\xFF\xFE"
         "a\0b\0"s,
         NSUnicodeStringEncoding},
        {"\xFE\xFF\0a"s, NSUnicodeStringEncoding},
        {"\xFF\xFE\0\0a\0\0\0"s, NSUTF32StringEncoding},
        {"na\xC3\xAFve caf\xC3\xA9", NSUTF8StringEncoding},
        {"caf\xE9 na\xEFve", NSMacOSRomanStringEncoding},  // Latin 1: the default C-string encoding
        // Invalid UTF-8 is never UTF-8, also when it could be a character
        // cut short at the end.
        {"caf\xE9", NSMacOSRomanStringEncoding},
        {"a\xF0\x9F\x98", NSMacOSRomanStringEncoding},
        {"a\xE2\x82", NSMacOSRomanStringEncoding},
        {"", NSUTF8StringEncoding},
    };
    // Each case gets its own file, f0, f1 and so on.
    int n = 0;
    for (const auto& [bytes, encoding] : files) {
        std::string path = folder / ("f" + std::to_string(n++));
        writeFile(path, bytes);
        // The bytes are streamed into the message so a failure shows which input was misjudged.
        EXPECT_EQ(ZAKEncodingManager::encodingForFile(NSString::stringWithUTF8String(path)), encoding) << bytes;
    }
    // Past the read limit a character may be cut: the file is still UTF-8.
    std::string long_(999999, 'a');
    // The two-byte character starts right after 999999 bytes of 'a', so a read that stops near
    // there can split it.
    writeFile(folder / "long", long_ + "\xC3\xA9" + "tail");
    EXPECT_EQ(ZAKEncodingManager::encodingForFile(folder.ns("long")), NSUTF8StringEncoding);
    // Neither a missing file nor a folder can be read, and both get the UTF-8 default.
    EXPECT_EQ(ZAKEncodingManager::encodingForFile(folder.ns("missing")), NSUTF8StringEncoding);
    EXPECT_EQ(ZAKEncodingManager::encodingForFile(folder.ns()), NSUTF8StringEncoding) << "a folder";
}

TEST(ZAKEncodingManagerNames, LogsTheCandidatesOfTheSnifferAndAnswersUTF8)
{
    LogCapture log;
    std::string text = "Gr\xC3\xBC\xC3\x9F"
                       "e aus K\xC3\xB6ln, na\xC3\xAFve caf\xC3\xA9 \xE2\x80\x94 "
                       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    // The sample mixes two-byte, three-byte and CJK UTF-8 sequences, so only UTF-8 decodes all of
    // it.
    EXPECT_EQ(ZAKEncodingManager::autoDetectedStringEncodingOfData(NSData::dataWithBytes(text.data(), text.size())),
              NSUTF8StringEncoding);
    ASSERT_GE(log.lines().size(), 2u);
    // The first log line names the top candidate.
    EXPECT_EQ(log.lines()[0], "encoding: Unicode (UTF-8)");
    // rfind with position 0 only matches at the start, so this checks that the last line begins
    // with "result: (".
    EXPECT_EQ(log.lines().back().rfind("result: (", 0), 0u) << log.lines().back();
    EXPECT_NE(log.lines().back().find("Unicode (UTF-8)"), std::string::npos);
}

TEST_F(EncodingManagerTest, TheDefaultListAppliesUntilAListIsStored)
{
    auto manager = ZAKEncodingManager::sharedInstance();
    EXPECT_EQ(numbers(manager->enabledEncodings()), kDefaultList);
    // Reading the default list must not write it to the defaults.
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey("Encodings"_ns));
    // Making a new manager returns the shared instance.
    EXPECT_EQ(NSObject::make<ZAKEncodingManager>().get(), manager.get()) << "one manager";
}

TEST_F(EncodingManagerTest, PopUpsListTheEnabledEncodings)
{
    std::vector<std::string> encodings;
    for (NSStringEncoding e : kDefaultList) encodings.push_back(name(e));
    const std::string customise = "Customize Encodings List\u2026";

    // With "Automatic": an encoding that is not listed selects it.
    auto automatic = popUp(NSISOLatin1StringEncoding, true);
    // Latin 1 is not in the list, so "Automatic" stays selected.
    std::vector<std::string> expected = {"[Automatic]"};
    expected.insert(expected.end(), encodings.begin(), encodings.end());
    expected.insert(expected.end(), {"-", customise});
    EXPECT_EQ(items(automatic), expected);
    // Item 0 is Automatic and item 1 is the first listed encoding, whose tag is the encoding value
    // itself.
    EXPECT_EQ(automatic->itemAtIndex(0)->tag(), NSInteger(kNone));
    EXPECT_EQ(automatic->itemAtIndex(1)->tag(), 10);
    EXPECT_EQ(automatic->lastItem()->tag(), NSInteger(kNone));
    // Index 11 is the separator: Automatic plus ten encodings fill indices 0 to 10.
    EXPECT_EQ(automatic->itemAtIndex(11)->tag(), NSInteger(kNone));
    EXPECT_TRUE(automatic->hasDefaultEntry());

    // Without: the encoding joins the list, selected.
    auto plain = popUp(NSISOLatin1StringEncoding, false);
    expected = encodings;
    // The extra encoding goes after the enabled list and before the separator.
    expected.insert(expected.end(), {"[" + name(NSISOLatin1StringEncoding) + "]", "-", customise});
    EXPECT_EQ(items(plain), expected);
    EXPECT_FALSE(plain->hasDefaultEntry());
    // Neither the separator nor the customising item is ever selected; the
    // last encoding is.
    const NSInteger count = plain->numberOfItems();
    // With n items, n - 2 is the separator and n - 1 is the customising item. Selecting either
    // leaves the items, and so the selection, unchanged.
    for (NSInteger refused : {count - 2, count - 1}) {
        plain->selectItemAtIndex(refused);
        EXPECT_EQ(items(plain), expected) << refused;
    }
    plain->selectItemAtIndex(count - 3);
    EXPECT_EQ(plain->indexOfSelectedItem(), count - 3);

    // An empty list: only the customising item, never selected.
    ZAKEncodingManager::sharedInstance()->clearAll(nullptr);
    auto empty = popUp(kNone, false);
    EXPECT_EQ(items(empty), std::vector<std::string>{customise});
    empty->selectItemAtIndex(0);
    // The customising item refuses selection even when it is the only item, so nothing is
    // selected.
    EXPECT_EQ(empty->indexOfSelectedItem(), -1);
}

TEST_F(EncodingManagerTest, TheCustomisingItemOpensThePanelAndKeepsTheSelection)
{
    auto button = popUp(NSUTF8StringEncoding, false);
    // UTF-8 is second in the default list, so index 1 is selected.
    ASSERT_EQ(button->indexOfSelectedItem(), 1);
    // The list opens below the window, where no window is yet: the click on
    // its last item comes once it is up, as a user's would.
    std::optional<NSRect> list;
    // Queued for the event-tracking mode, the block runs only while the pop-up's menu is tracking.
    // It looks for the visible menu window and clicks half an item in from the list's minimum-y
    // edge, past the margin.
    NSRunLoop::currentRunLoop()->performBlock({NSEventTrackingRunLoopMode}, [&] {
        for (const auto& info : server().allWindows())
            if (info.visible && info.role == "menu") list = info.frame;
        if (list) click(NSMakePoint(NSMidX(*list), NSMinY(*list) + MenuView::kMargin + MenuView::kItemHeight / 2));
    });
    // This click opens the menu. The queued block performs the second click during tracking.
    click(centreOf(button));
    pump();
    // If no menu window was found, the block never clicked and the checks below would mean
    // nothing.
    ASSERT_TRUE(list);
    // Choosing the customising item opens the panel but puts the selection back on UTF-8.
    EXPECT_EQ(button->indexOfSelectedItem(), 1);
    Ref<NSWindow> shown = panel();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->level(), 8);
    EXPECT_TRUE(shown->worksWhenModal());
    auto matrix = ZAKEncodingManager::sharedInstance()->encodingMatrix();
    ASSERT_TRUE(matrix);
    // The panel's matrix has one row for each available encoding.
    EXPECT_EQ(size_t(matrix->numberOfRows()), ZAKEncodingManager::allAvailableStringEncodings().size());
}

TEST_F(EncodingManagerTest, TickingAnEncodingStoresTheListAndRefillsEveryPopUp)
{
    auto utf8 = popUp(NSUTF8StringEncoding, false);
    auto automatic = popUp(NSWindowsCP1252StringEncoding, true);
    auto manager = ZAKEncodingManager::sharedInstance();
    manager->showPanel(nullptr);
    pump();
    auto matrix = manager->encodingMatrix();
    ASSERT_TRUE(matrix);
    NSInteger row = -1, column = -1;
    // Cells are tagged with their encoding, so the row is found by tag. Column 0 holds the
    // checkbox, which starts off.
    ASSERT_TRUE(matrix->getRow(&row, &column, matrix->cellWithTag(NSISOLatin1StringEncoding)));
    EXPECT_EQ(matrix->cellAtRow(row, 0)->state(), NSOffState);
    NSRect cell = matrix->cellFrameAtRow(row, 0);
    NSRect onScreen = matrix->window()->convertRectToScreen(matrix->convertRectToView(cell, nullptr));
    // The click lands 8 points in from the cell's left edge, on its vertical middle.
    click(NSMakePoint(NSMinX(onScreen) + 8, NSMidY(onScreen)));
    pump();

    EXPECT_EQ(matrix->cellAtRow(row, 0)->state(), NSOnState);
    std::vector<NSStringEncoding> stored = numbers(NSUserDefaults::standardUserDefaults()->arrayForKey("Encodings"_ns));
    // Ticking stores the whole list: the ten defaults plus Latin 1.
    EXPECT_EQ(stored.size(), kDefaultList.size() + 1);
    EXPECT_NE(std::find(stored.begin(), stored.end(), NSISOLatin1StringEncoding), stored.end());
    for (const auto& button : {utf8, automatic}) {
        // Ten defaults plus Latin 1, the separator and the customising item make 13 items. The
        // pop-up with Automatic has one more.
        EXPECT_EQ(button->numberOfItems(), NSInteger(kDefaultList.size() + 3 + (button == automatic)));
        EXPECT_GE(button->indexOfItemWithTag(NSISOLatin1StringEncoding), 0);
    }
    // Refilling keeps each pop-up's selected encoding.
    EXPECT_EQ(utf8->titleOfSelectedItem()->UTF8String(), name(NSUTF8StringEncoding));
    EXPECT_EQ(automatic->titleOfSelectedItem()->UTF8String(), name(NSWindowsCP1252StringEncoding));

    // Back to the defaults: nothing stored, the pop-ups follow.
    manager->revertToDefault(nullptr);
    // Reverting removes the stored key rather than storing the default list.
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey("Encodings"_ns));
    EXPECT_EQ(numbers(manager->enabledEncodings()), kDefaultList);
    // The matrix is updated without reopening the panel.
    EXPECT_EQ(matrix->cellAtRow(row, 0)->state(), NSOffState);
    EXPECT_LT(utf8->indexOfItemWithTag(NSISOLatin1StringEncoding), 0);
    EXPECT_EQ(utf8->titleOfSelectedItem()->UTF8String(), name(NSUTF8StringEncoding));
}

TEST_F(EncodingManagerTest, ThePanelsListScrollsAndThePanelResizes)
{
    auto manager = ZAKEncodingManager::sharedInstance();
    manager->showPanel(nullptr);
    pump();
    auto matrix = manager->encodingMatrix();
    ASSERT_TRUE(matrix);
    auto scrollView = matrix->enclosingScrollView();
    ASSERT_TRUE(scrollView);
    EXPECT_TRUE(scrollView->hasVerticalScroller());
    auto clip = scrollView->contentView();
    const NSRect list =
        matrix->window()->convertRectToScreen(scrollView->convertRectToView(scrollView->bounds(), nullptr));
    auto top = [&] { return matrix->visibleRect().origin.y; };
    const CGFloat start = top();

    // A wheel delta of -3 over the middle of the list must move the visible top.
    server().injectScroll(NSMakePoint(NSMidX(list), NSMidY(list)), 0, -3);
    pump();
    const CGFloat wheeled = top();
    EXPECT_NE(wheeled, start);
    // PageDown goes to the first responder, so the matrix has to be it.
    matrix->window()->makeFirstResponder(matrix);
    key(kVK_PageDown);
    pump();
    // A page moves more than half of the clip view's height, further than the wheel step did.
    EXPECT_GT(std::abs(top() - wheeled), clip->bounds().size.height / 2);

    auto panel = matrix->window();
    EXPECT_TRUE(panel->styleMask() & NSResizableWindowMask);
    const CGFloat before = scrollView->frame().size.height;
    NSRect frame = panel->frame();
    frame.size.height += 100;
    frame.size.width += 40;
    // The panel grows by 100 in height and 40 in width. The scroll view takes all the extra height
    // and ends at a width of 360.
    panel->setFrame(frame, true);
    EXPECT_EQ(scrollView->frame().size.height, before + 100);
    EXPECT_EQ(scrollView->frame().size.width, 360);
}

// In a process of its own, whose resources lack the panel's file.
TEST(ZAKEncodingManagerPanel, AMissingPanelFileIsLoggedAndShowsNothing)
{
    // The threadsafe style re-runs the test binary for the child, so the environment set inside it
    // applies before the shared manager is first made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TemporaryFolder resources;
    // The resources folder has an empty Interface folder, so the panel's file cannot be found
    // there.
    std::filesystem::create_directories(resources / "Interface");
    // The child exits with 0 only if the last log line reports the failure and the manager has no
    // matrix. std::_Exit skips destructors and exit handlers in the child.
    EXPECT_EXIT(
        {
            setenv("PLUMBLINE_RESOURCES", resources.path().c_str(), 1);
            setenv("PLUMBLINE_BACKEND", "headless", 1);
            LogCapture log;
            auto manager = ZAKEncodingManager::sharedInstance();
            manager->showPanel(nullptr);
            // The interface loader says what it missed; the manager says
            // what failed.
            bool logged = !log.lines().empty() && log.lines().back() == "Failed to load ZAKSelectEncodingsPanel";
            std::_Exit(logged && !manager->encodingMatrix() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
