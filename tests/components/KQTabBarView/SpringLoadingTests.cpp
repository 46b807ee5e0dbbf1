/*
 * Checks how KQTabBarView turns the Finder's SpringingDelayMilliseconds preference into a delay in
 * seconds, and how a text drag resting on a tab selects it once that delay is over. Each test
 * points XDG_CONFIG_HOME at a fresh temporary folder, so the preference file comes only from
 * writeFinderDelay. Fake drags come from a pasteboard wrapped in dragging info. Time is moved on
 * with Clock::advance followed by pump, so the spring timer fires without any real waiting.
 */
#include <fstream>

#include "AppKit/NSPasteboard.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "TabBarFixture.h"
#include "TemporaryFolder.h"

namespace {

class SpringLoadingTest : public TabBarTest {
protected:
    // Writes a one-key XML property list. The trunc flag makes each call replace the value that
    // the previous case wrote.
    void writeFinderDelay(const Id& value)
    {
        auto root = NSDictionary::dictionaryWithEntries({{"SpringingDelayMilliseconds"_ns, value}});
        auto data = NSPropertyListSerialization::dataWithPropertyList(root, NSPropertyListXMLFormat_v1_0, 0, nullptr);
        std::ofstream(config.path() + "/com.apple.finder.plist", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data->bytes()), std::streamsize(data->length()));
    }
    // A drag of plain text at a point of the bar.
    Ref<NSDraggingInfo> textDragAt(const Ref<KQTabBarView>& bar, NSPoint p)
    {
        auto pasteboard = NSPasteboard::pasteboardWithUniqueName();
        pasteboard->declareTypes(NSArray::arrayWithObject("public.utf8-plain-text"_ns), nullptr);
        pasteboard->setString("text"_ns, "public.utf8-plain-text"_ns);
        auto info = NSDraggingInfo::draggingInfo(pasteboard, nullptr, nullptr, 1);
        // The bar point is converted to window coordinates (a nullptr view), which is where
        // dragging info keeps its location.
        info->update(bar->window(), bar->convertPointToView(p, nullptr), NSZeroPoint, NSDragOperationEvery);
        return info;
    }
    TemporaryFolder config;
    // Declared after config on purpose: members initialise in order, so the folder exists before
    // its path is exported, and on teardown the variable is restored before the folder is removed.
    ScopedEnvironment env{"XDG_CONFIG_HOME", config.path()};
};

TEST_F(SpringLoadingTest, TheFinderDelayCountsOnlyAsASensibleNumber)
{
    // With no preference file the delay is 0.668 seconds.
    EXPECT_DOUBLE_EQ(KQTabBarView::springingDelay(), 0.668);  // no file
    struct Case {
        Id value;
        double delay;
    };
    // Integer 250 ms gives 0.25 s, the string "1500" gives 1.5 s, and 0 is kept as 0. Values of
    // 20000 and -5 are out of range, "12abc" is not a whole number and an array is no number, so
    // each of these falls back to 0.668.
    for (const Case& c :
         {Case{NSNumber::numberWithInteger(250), 0.25}, Case{"1500"_ns, 1.5}, Case{NSNumber::numberWithInteger(0), 0},
          Case{NSNumber::numberWithInteger(20000), 0.668}, Case{NSNumber::numberWithInteger(-5), 0.668},
          Case{"12abc"_ns, 0.668}, Case{NSArray::array(), 0.668}}) {
        writeFinderDelay(c.value);
        EXPECT_DOUBLE_EQ(KQTabBarView::springingDelay(), c.delay) << c.value->description()->UTF8String();
    }
}

TEST_F(SpringLoadingTest, AForeignDragRestingOnATabSelectsItOnceTheDelayIsOver)
{
    writeFinderDelay(NSNumber::numberWithInteger(400));
    auto bar = barWithTabs(3);
    show(bar, NSMakeSize(520, 40));
    auto third = bar->orderedAttachedButtons().at(2);
    const NSPoint overThird = NSMakePoint(NSMidX(third->frame()), 11);

    bar->updateSpringLoadingForDrag(textDragAt(bar, overThird));
    ASSERT_TRUE(bar->hasSpringTimer());
    // At 0.3 s of a 0.4 s delay nothing is selected yet. The second update over the same tab must
    // not restart the timer: if it did, 0.2 s more would reach only halfway, and index 2 would not
    // be selected.
    Clock::advance(0.3);
    pump();
    EXPECT_EQ(tabView->indexOfTabViewItem(tabView->selectedTabViewItem()), 0);
    bar->updateSpringLoadingForDrag(textDragAt(bar, overThird));  // the same tab: the timer runs on
    Clock::advance(0.2);
    pump();
    EXPECT_EQ(tabView->indexOfTabViewItem(tabView->selectedTabViewItem()), 2);
    EXPECT_FALSE(bar->hasSpringTimer());

    // Leaving cancels.
    auto first = bar->orderedAttachedButtons().at(0);
    bar->updateSpringLoadingForDrag(textDragAt(bar, NSMakePoint(NSMidX(first->frame()), 11)));
    // The update over the first tab is followed by a cancel, so even a full second later the
    // selection stays on the third tab.
    bar->cancelSpringLoading();
    Clock::advance(1);
    pump();
    EXPECT_EQ(tabView->indexOfTabViewItem(tabView->selectedTabViewItem()), 2);
}

}  // namespace
