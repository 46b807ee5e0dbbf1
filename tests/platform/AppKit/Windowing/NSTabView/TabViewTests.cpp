// Tab views: items kept in order, one selected and shown, the delegate told
// of each step in order, the tabs clickable, archives round-tripping.
#include <string>

#include "AppKit/NSBox.h"
#include "AppKit/NSTabView.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "WindowingFixture.h"

namespace {

// Records each delegate call as a line of text, in order, and refuses selection of one chosen
// item.
class TabLog : public NSObject, public NSTabViewDelegate {
    NS_OBJECT(TabLog, NSObject)
protected:
    TabLog() = default;

public:
    std::vector<std::string> calls;
    // Every other item is allowed, and so is every item while this is empty.
    Ref<NSTabViewItem> refuse;
    std::optional<bool> tabViewShouldSelectTabViewItem(NSTabView*, NSTabViewItem* item) override
    {
        calls.push_back("should " + label(item));
        return item != refuse.get();
    }
    void tabViewWillSelectTabViewItem(NSTabView* tv, NSTabViewItem* item) override
    {
        // The from label is read during the will call, so it shows the selection still in place: A
        // when going to B, and nil when the old one was removed.
        calls.push_back("will " + label(item) + " from " + label(tv->selectedTabViewItem().get()));
    }
    void tabViewDidSelectTabViewItem(NSTabView* tv, NSTabViewItem* item) override
    {
        // Read during the did call, the selection is already the new item.
        calls.push_back("did " + label(item) + " now " + label(tv->selectedTabViewItem().get()));
    }
    void tabViewDidChangeNumberOfTabViewItems(NSTabView* tv) override
    {
        calls.push_back("count " + std::to_string(tv->numberOfTabViewItems()));
    }
    // nil stands for no item, as when nothing is selected.
    static std::string label(NSTabViewItem* item) { return item ? item->label()->UTF8String() : "nil"; }
};

class IdentifierWatcher : public NSObject {
    NS_OBJECT(IdentifierWatcher, NSObject)
protected:
    IdentifierWatcher() = default;

public:
    std::vector<Id> seen;
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>&, const Id& object, const Ref<NSDictionary>&,
                                                     void*) override
    {
        // Records the item's identifier as it stands when the notice arrives.
        seen.push_back(dynamic_ref_cast<NSTabViewItem>(object)->identifier());
    }
};

Ref<NSTabViewItem> makeItem(const char* label, NSRect viewFrame = NSMakeRect(0, 0, 10, 10))
{
    // Identifier and label are the same text, so an item can be found by either.
    auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(NSString::stringWithUTF8String(label));
    item->setLabel(NSString::stringWithUTF8String(label));
    auto view = NSObject::alloc<NSView>();
    view->initWithFrame(viewFrame);
    item->setView(view);
    return item;
}

// 300 by 200, with no border and no tabs unless another type is given.
Ref<NSTabView> makeTabView(NSTabViewType type = NSNoTabsNoBorder)
{
    auto tv = NSObject::alloc<NSTabView>();
    tv->initWithFrame(NSMakeRect(0, 0, 300, 200));
    tv->setTabViewType(type);
    return tv;
}

std::vector<std::string> labels(const Ref<NSTabView>& tv)
{
    std::vector<std::string> out;
    for (NSInteger i = 0; i < tv->numberOfTabViewItems(); ++i)
        out.push_back(tv->tabViewItemAtIndex(i)->label()->UTF8String());
    return out;
}

}  // namespace

NS_CLASS_DEFINE(TabLog)
NS_CLASS_DEFINE(IdentifierWatcher)

using Calls = std::vector<std::string>;

TEST(TabView, DelegateHearsShouldWillDidThenCount)
{
    auto tv = makeTabView();
    auto log = NSObject::alloc<TabLog>();
    tv->setDelegate(log);
    auto a = makeItem("A"), b = makeItem("B"), c = makeItem("C");

    tv->addTabViewItem(a);  // the first item is selected on arrival
    // The first item is chosen through the full should, will, did sequence before the count is
    // reported.
    EXPECT_EQ(log->calls, (Calls{"should A", "will A from nil", "did A now A", "count 1"}));
    log->calls.clear();
    tv->addTabViewItem(c);
    tv->insertTabViewItem(b, 1);
    // Later items leave the selection alone, so only counts are heard. Inserting at 1 places B
    // between A and C.
    EXPECT_EQ(log->calls, (Calls{"count 2", "count 3"}));
    EXPECT_EQ(labels(tv), (std::vector<std::string>{"A", "B", "C"}));

    log->calls.clear();
    tv->selectTabViewItem(b);
    tv->selectTabViewItem(b);  // already selected: nothing
    EXPECT_EQ(log->calls, (Calls{"should B", "will B from A", "did B now B"}));

    log->refuse = c;
    log->calls.clear();
    tv->selectTabViewItemAtIndex(2);
    // Refused, so there is no will or did, and B stays selected.
    EXPECT_EQ(log->calls, (Calls{"should C"}));
    EXPECT_EQ(tv->selectedTabViewItem(), b);

    // Removing the selected item passes the selection on without asking.
    log->calls.clear();
    tv->removeTabViewItem(b);
    // There is no should here, and the will sees nil, so the old selection is gone before the new
    // one is announced.
    EXPECT_EQ(log->calls, (Calls{"will C from nil", "did C now C", "count 2"}));
}

TEST(TabView, ItemsAreIndexedAndSurviveRemoval)
{
    auto tv = makeTabView();
    auto a = makeItem("A"), b = makeItem("B");
    tv->addTabViewItem(a);
    tv->insertTabViewItem(b, 99);  // past the end appends
    EXPECT_EQ(tv->indexOfTabViewItem(b), 1);
    // A null item is not found, and an index past the end gives null.
    EXPECT_EQ(tv->indexOfTabViewItem(nullptr), NSNotFound);
    EXPECT_EQ(tv->indexOfTabViewItemWithIdentifier("B"_ns), 1);
    EXPECT_EQ(tv->tabViewItemAtIndex(2), nullptr);
    EXPECT_EQ(b->tabView(), tv);

    tv->removeTabViewItem(b);
    // Removal clears the item's back pointer but keeps its label.
    EXPECT_EQ(b->tabView(), nullptr);
    EXPECT_EQ(b->label()->UTF8String(), std::string("B"));
    EXPECT_EQ(tv->numberOfTabViewItems(), 1);
    tv->removeTabViewItem(b);  // no longer here: nothing
    EXPECT_EQ(tv->numberOfTabViewItems(), 1);
    tv->addTabViewItem(b);  // and it can come back
    EXPECT_EQ(tv->indexOfTabViewItem(b), 1);

    // Moving an item to another tab view takes it out of the first.
    auto other = makeTabView();
    // Moving a to other takes it out of tv, where b, the only item left, becomes selected. a is
    // other's first item, so its view is shown there.
    other->addTabViewItem(a);
    EXPECT_EQ(labels(tv), (std::vector<std::string>{"B"}));
    EXPECT_EQ(tv->selectedTabViewItem(), b);
    EXPECT_EQ(a->tabView(), other);
    EXPECT_EQ(a->view()->superview(), other);
}

TEST(TabView, SelectedViewFillsTheContentArea)
{
    struct Case {
        NSTabViewType type;
        NSRect content;
    } cases[] = {
        {NSNoTabsNoBorder, {{0, 0}, {300, 200}}},
        {NSNoTabsLineBorder, {{1, 1}, {298, 198}}},
        {NSNoTabsBezelBorder, {{2, 2}, {296, 196}}},
        {NSTopTabsBezelBorder, {{2, 2}, {296, 172}}},
    };
    // Line borders take 1 point on each side and bezels take 2. Top tabs also take the band from y
    // 174 up to the 200 height, where the window test finds the tabs' top edge.
    for (const auto& c : cases) {
        auto tv = makeTabView(c.type);
        auto a = makeItem("A"), b = makeItem("B");
        tv->addTabViewItem(a);
        tv->addTabViewItem(b);
        // The first item is selected on arrival, so its view already fills the content area.
        EXPECT_EQ(a->view()->frame(), c.content) << c.type;
        EXPECT_EQ(a->tabState(), NSSelectedTab);
        tv->selectTabViewItem(b);
        // Only the selected item's view is inside the tab view; the other one is taken out.
        EXPECT_EQ(a->view()->superview(), nullptr) << c.type;
        EXPECT_EQ(b->view()->superview(), tv) << c.type;
        EXPECT_EQ(a->tabState(), NSBackgroundTab);
        // A new view for the selected item replaces the shown one; the view
        // follows the tab view's size.
        auto old = b->view();
        auto replacement = NSObject::alloc<NSView>();
        replacement->initWithFrame(NSZeroRect);
        b->setView(replacement);
        EXPECT_EQ(old->superview(), nullptr);
        tv->setFrameSize(NSMakeSize(400, 200));
        // The tab view grew 100 wide, and the content area grew with it.
        EXPECT_EQ(replacement->frame().size.width, c.content.size.width + 100) << c.type;
    }
}

TEST(TabView, IdentifierAndLabelAreObservable)
{
    auto item = makeItem("A");
    auto watcher = NSObject::alloc<IdentifierWatcher>();
    item->addObserver(watcher, "identifier"_ns, 0, nullptr);
    // Both the setter and key-value setting notify, which makes two notices.
    item->setIdentifier("first"_ns);
    item->setValueForKey("second"_ns, "identifier"_ns);
    item->setIdentifier(item->identifier());  // the same object: no notice
    ASSERT_EQ(watcher->seen.size(), 2u);
    // The second notice carries the identifier set through key-value coding.
    EXPECT_TRUE(watcher->seen[1]->isEqual("second"_ns.get()));
    item->removeObserver(watcher, "identifier"_ns);
    // The label can be read by key as well.
    EXPECT_TRUE(item->valueForKey("label"_ns)->isEqual("A"_ns.get()));
}

TEST(TabView, ArchiveKeepsItemsSelectionAndType)
{
    auto tv = makeTabView(NSNoTabsLineBorder);
    tv->addTabViewItem(makeItem("A"));
    tv->addTabViewItem(makeItem("B"));
    // The second item is selected and given a tooltip and an archivable view, so each of these
    // must survive the round trip.
    tv->selectTabViewItemAtIndex(1);
    tv->tabViewItemAtIndex(1)->setToolTip("tip"_ns);
    auto box = NSObject::alloc<NSBox>();  // a view that can be archived
    box->initWithFrame(NSZeroRect);
    tv->tabViewItemAtIndex(1)->setView(box);
    auto copy = dynamic_ref_cast<NSTabView>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(tv)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tabViewType(), NSNoTabsLineBorder);
    EXPECT_EQ(labels(copy), (std::vector<std::string>{"A", "B"}));
    auto selected = copy->selectedTabViewItem();
    ASSERT_TRUE(selected);
    EXPECT_EQ(copy->indexOfTabViewItem(selected), 1);
    EXPECT_EQ(std::string(selected->toolTip()->UTF8String()), "tip");
    // The copy's items point back to the copy.
    EXPECT_EQ(selected->tabView(), copy);
    ASSERT_TRUE(dynamic_ref_cast<NSBox>(selected->view()));
    EXPECT_EQ(selected->view()->superview(), copy);
    // The line border's content area, 1 point in on each side of 300 by 200.
    EXPECT_EQ(selected->view()->frame(), NSMakeRect(1, 1, 298, 198));
}

class TabViewWindowTest : public WindowingTest { };

// A click in a tab selects its item; the selected tab shows in the
// selection colour.
TEST_F(TabViewWindowTest, ClickInTabSelectsAndDrawsIt)
{
    auto w = makeWindow(NSMakeRect(100, 100, 300, 200), NSColor::whiteColor());
    auto tv = makeTabView(NSTopTabsBezelBorder);
    w->contentView()->addSubview(tv);
    tv->addTabViewItem(makeItem("One"));
    tv->addTabViewItem(makeItem("Two"));
    const NSRect second = tv->tabRectAtIndex(1);
    // The tabs run along the top edge of the 200-high tab view, the second starting where the
    // first ends.
    EXPECT_EQ(NSMaxY(second), 200);
    EXPECT_EQ(NSMinX(second), NSMaxX(tv->tabRectAtIndex(0)));
    EXPECT_EQ(tv->tabViewItemAtPoint(NSMakePoint(NSMidX(second), NSMidY(second))), tv->tabViewItemAtIndex(1));
    // A screen point: the window's origin 100, 100 plus a spot 3 points inside the second tab's
    // right and lower edges.
    click(NSMakePoint(100 + NSMaxX(second) - 3, 100 + NSMinY(second) + 3));
    EXPECT_EQ(tv->indexOfTabViewItem(tv->selectedTabViewItem()), 1);

    w->display();
    auto selectedColour = NSColor::selectedControlColor()->colorUsingColorSpaceName(NSCalibratedRGBColorSpace);
    const uint32_t pixel = screenPixel(int(100 + NSMaxX(second) - 3), int(1080 - (100 + NSMinY(second) + 3)));
    // The pixel holds red in bits 16 to 23, green in bits 8 to 15 and blue in bits 0 to 7.
    const auto channel = [&](int shift) { return int((pixel >> shift) & 0xff); };
    // Each channel may differ by 3 from the selection colour scaled to 0 to 255.
    EXPECT_NEAR(channel(16), int(selectedColour->redComponent() * 255), 3);
    EXPECT_NEAR(channel(8), int(selectedColour->greenComponent() * 255), 3);
    EXPECT_NEAR(channel(0), int(selectedColour->blueComponent() * 255), 3);
}
