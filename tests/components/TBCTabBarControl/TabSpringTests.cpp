// Spring-loaded tabs: other data held over a tab selects it after the
// Finder's spring-loading delay, or at once while the space bar is held
// alone; a drag that moves off the tabs never springs.
#include "Carbon/KeyState.h"
#include "DragTestViews.h"
#include "Foundation/NSException.h"
#include "TabDragFixture.h"
#include "TemporaryFolder.h"
#include "WindowServer/USKeyboardLayout.h"

NS_CLASS_DEFINE(TextDragSource)
NS_CLASS_DEFINE(TextDropTarget)

namespace {

// A delegate that lets the bar take the test's own drag type.
class SpringDelegate : public NSObject, public TBCTabBarControlDelegate {
    NS_OBJECT(SpringDelegate, NSObject)
protected:
    SpringDelegate() = default;

public:
    // The bar accepts a drag only when this list names one of its types, so answering
    // kDragTestType lets a drag of that type spring the tabs.
    std::optional<Ref<NSArray>> allowedDraggedTypesForTabView(NSTabView*) override
    {
        return NSArray::arrayWithObject(kDragTestType);
    }
};

// The value is spliced in raw, so callers pass a whole plist element such as
// <integer>300</integer>, and the key ends up holding exactly that element.
std::string finderPreferences(const std::string& value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>SpringingDelayMilliseconds</key>" +
           value + "</dict></plist>\n";
}

}  // namespace

NS_CLASS_DEFINE(SpringDelegate)

TEST(TabSpring, DelayIsTheFindersSettingWhenItIsAReasonableNumber)
{
    TemporaryFolder home;
    // springingDelay looks for com.apple.finder.plist under this variable, so every case reads
    // only the file this test writes into the temporary folder.
    ScopedEnvironment config("XDG_CONFIG_HOME", home.path());
    // The setting is in milliseconds and the delay in seconds, so 300 gives 0.3. An absent file, a
    // non-number such as 12abc, an empty string, a negative value, 20000 and data all fall back to
    // 0.668, while 0 and 10000 are kept as they are.
    struct Case {
        const char* stored;  // nullptr: no preference file
        NSTimeInterval delay;
    } cases[] = {
        {nullptr, 0.668},
        {"<integer>300</integer>", 0.3},
        {"<real>0</real>", 0},
        {"<integer>10000</integer>", 10},
        {"<string>250</string>", 0.25},
        {"<string>12abc</string>", 0.668},
        {"<string></string>", 0.668},
        {"<integer>-5</integer>", 0.668},
        {"<integer>20000</integer>", 0.668},
        {"<data>AAAA</data>", 0.668},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        // Removing the file first stops an earlier case's file from reaching the "none" case; each
        // call must also read the file afresh, because one process runs every case.
        std::filesystem::remove(home / "com.apple.finder.plist");
        if (c.stored) writeFile(home / "com.apple.finder.plist", finderPreferences(c.stored));
        EXPECT_DOUBLE_EQ(TBCTabBarControl::springingDelay(), c.delay);
    }
}

TEST(TabSpring, DataHeldOverATabSelectsItAfterTheDelayOrAtOnceWithTheSpaceBar)
{
    runTabProgram([](AppDriver& d) {
        Ref<SpringDelegate> delegate;
        TabWindow w;
        Ref<NSWindow> sourceWindow;
        NSPoint a{}, c{};
        d.onMain([&] {
            delegate = NSObject::make<SpringDelegate>();
            w = TabWindow::make(NSMakeRect(100, 500, 500, 200), {"A", "B", "C"}, delegate);
            // Starting on B makes both a spring to C and a later spring to A show up as a change
            // of selection.
            w.tabView->selectTabViewItemAtIndex(1);
            sourceWindow = NSObject::alloc<NSWindow>()->initWithContentRect(
                NSMakeRect(100, 100, 200, 200), NSTitledWindowMask, NSBackingStoreBuffered, false);
            sourceWindow->setReleasedWhenClosed(false);
            sourceWindow->setContentView(NSObject::alloc<TextDragSource>()->initWithFrame(NSMakeRect(0, 0, 200, 200)));
            sourceWindow->makeKeyAndOrderFront(nullptr);
            a = w.cellCentre(0);
            c = w.cellCentre(2);
        });
        auto selected = [&] {
            std::string label;
            d.onMain([&] { label = labelOf(w.tabView->selectedTabViewItem().get()); });
            return label;
        };

        // The point 200,200 lies inside the source window (100 to 300 on both axes), so the press
        // starts a drag from TextDragSource, which the two moves then carry over tab C.
        d.mouseDown(NSMakePoint(200, 200));
        d.moveMouse(NSMakePoint(220, 300));
        d.moveMouse(c);
        // No Finder preference exists here, so the delay is 0.668 s: after 0.6 s B is still
        // selected, and 0.1 s later (0.7 s in all) C springs.
        d.advance(0.6);
        EXPECT_EQ(selected(), "B");
        d.advance(0.1);
        EXPECT_EQ(selected(), "C");

        // Over another tab and off the bar before the delay: nothing springs.
        d.moveMouse(a);
        d.advance(0.3);
        // Leaving the bar after 0.3 s over A must cancel the pending spring; the further 1 s
        // passes the delay, yet C stays selected.
        d.moveMouse(NSMakePoint(a.x, a.y - 100));
        d.advance(1);
        EXPECT_EQ(selected(), "C");

        // The space bar alone springs the tab under the pointer at once.
        d.onMain([] { KeyState::setKeyDown(kVK_Space, true); });
        // With the space bar held alone, the tab springs as soon as the pointer enters it, without
        // any time advancing.
        d.moveMouse(a);
        EXPECT_EQ(selected(), "A");
        d.onMain([] { KeyState::setKeyDown(kVK_Space, false); });
        // The release lands 100 points below the tab, off the bar, so the drag ends without a drop
        // on it.
        d.mouseUp(NSMakePoint(a.x, a.y - 100));

        bool pending = true;
        // After the drag has ended, no spring timer may remain armed.
        d.onMain([&] { pending = w.bar->isSpringLoaded(); });
        EXPECT_FALSE(pending);
    });
}

TEST(TabSpring, OnlyTheBarsOwnSpringTimerMayFireIt)
{
    runTabProgram([](AppDriver& d) {
        d.onMain([] {
            auto w = TabWindow::make(NSMakeRect(100, 500, 500, 200), {"A", "B"}, nullptr);
            // This timer is never scheduled and is not the bar's own, so fireSpring must reject
            // it.
            auto stranger = NSTimer::timerWithTimeInterval(1, false, [](const Ref<NSTimer>&) {});
            try {
                w.bar->fireSpring(stranger);
                // Reaching this line means fireSpring returned without raising.
                ADD_FAILURE() << "no assertion";
            } catch (const NSException& e) {
                EXPECT_NE(std::string(e.reason()->UTF8String()).find("Spring fired by unrecognized timer"),
                          std::string::npos);
            }
            // The rejected call must also leave the selection unchanged.
            EXPECT_EQ(labelOf(w.tabView->selectedTabViewItem().get()), "A");
        });
    });
}
