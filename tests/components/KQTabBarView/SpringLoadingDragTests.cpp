// A drag of something else than a tab springs the tab under the pointer
// open after the Finder's spring-loading delay, while the drag goes on; a
// drag that leaves the tab first opens nothing.
#include "DragTestViews.h"
#include "TabDragFixture.h"
#include "TemporaryFolder.h"

NS_CLASS_DEFINE(TextDragSource)

namespace {

std::string finderPreferences(const char* valueElement)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>SpringingDelayMilliseconds</key>") +
           valueElement + "</dict></plist>\n";
}

}  // namespace

TEST_F(TabDragTest, AForeignDragRestingOnATabSelectsItAfterTheFinderDelay)
{
    struct Case {
        const char* preference;  // nullptr: no Finder preferences at all
        double before, after;    // seconds resting on the tab
        bool leaves;             // the pointer leaves the tab before the time is up
        const char* selected;
    };
    const Case cases[] = {
        {nullptr, 0.6, 0.1, false, "C"},
        {"<integer>250</integer>", 0.2, 0.1, false, "C"},
        {"<string>90</string>", 0.08, 0.02, false, "C"},
        {"<integer>20000</integer>", 0.6, 0.1, false, "C"},  // out of range: the default
        {"<string>soon</string>", 0.6, 0.1, false, "C"},
        {"<true/>", 0.6, 0.1, false, "C"},  // a flag is not a number
        {nullptr, 0.6, 0, true, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preference ? c.preference : "no preference");
        TearDown();
        SetUp();
        TemporaryFolder config;
        ScopedEnvironment env("XDG_CONFIG_HOME", config.path());
        if (c.preference) writeFile(config / "com.apple.finder.plist", finderPreferences(c.preference));
        first.delegate->extraTypes = NSArray::arrayWithObject(kDragTestType);
        first.bar->setDelegate(first.delegate);
        auto source = NSObject::alloc<TextDragSource>();
        source->initWithFrame(NSMakeRect(0, 0, 100, 100));
        second.window->contentView()->addSubview(source);
        pump();

        std::string before = "-", after = "-";
        auto selected = [&] { return std::string(first.tabView->selectedTabViewItem()->label()->UTF8String()); };
        // Moves 1 to 4 reach the tab; 5 to 8 rest on it; 9 to 12 leave it.
        source->onMove = [&] {
            const size_t n = source->moves.size();
            if (n == 6) {
                NSRunLoop::currentRunLoop()->advance(c.before, NSEventTrackingRunLoopMode);
                before = selected();
            }
            if (n == (c.leaves ? 12u : 7u)) {
                NSRunLoop::currentRunLoop()->advance(c.leaves ? 1.0 : c.after, NSEventTrackingRunLoopMode);
                after = selected();
            }
        };
        const NSPoint tab = onScreen(button(first.bar, "C"), 0.5);
        const NSPoint rest = NSMakePoint(tab.x + 2, tab.y);
        const NSPoint away = c.leaves ? NSMakePoint(tab.x, tab.y - 100) : NSMakePoint(tab.x + 3, tab.y);
        drag(onScreen(source), {tab, rest, away});

        EXPECT_EQ(before, "A");
        EXPECT_EQ(after, c.selected);
        // The drop on a tab is the delegate's to take, and it takes nothing.
        EXPECT_EQ(labels(first.tabView), "ABC");
        EXPECT_FALSE(first.bar->hasSpringTimer());
    }
}
