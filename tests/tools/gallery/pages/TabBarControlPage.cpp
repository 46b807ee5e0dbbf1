// The tab bar control in its Metal style over a tab view: seven tabs in a
// bar with room for five, so two wait in the overflow pull-down; the second
// tab is selected, every tab has its close button, and one counts unread
// items in a badge.
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSTabView.h"
#include "Foundation/NSClass.h"
#include "GalleryPage.h"
#include "TBCTabBarControl/TBCTabBarControl.h"

namespace {

// A tab's identifier: its name and the count its badge shows.
class TabBarPageItem : public NSObject {
    NS_OBJECT(TabBarPageItem, NSObject)
protected:
    TabBarPageItem() = default;

public:
    static void describeClass(NSClassMembers<TabBarPageItem>& m)
    {
        m.property("objectCount", &TabBarPageItem::objectCount, &TabBarPageItem::setObjectCount);
    }
    NSInteger objectCount() const { return m_count; }
    void setObjectCount(NSInteger count) { m_count = count; }

private:
    NSInteger m_count = 0;
};
NS_CLASS_DEFINE(TabBarPageItem)

// The page and each tab's content: a light window background.
class TabBarPageView : public NSView {
    NS_OBJECT(TabBarPageView, NSView)
protected:
    TabBarPageView() = default;

public:
    void drawRect(const NSRect& r) override
    {
        NSColor::colorWithCalibratedWhite(0.93, 1)->set();
        NSRectFill(r);
    }
};
NS_CLASS_DEFINE(TabBarPageView)

Ref<NSView> makeTabBarControlPage(NSRect bounds)
{
    auto page = static_ref_cast<TabBarPageView>(NSObject::alloc<TabBarPageView>()->initWithFrame(bounds));
    const double barHeight = 22;
    auto tabView = static_ref_cast<NSTabView>(NSObject::alloc<NSTabView>()->initWithFrame(
        NSMakeRect(0, 0, bounds.size.width, bounds.size.height - barHeight - 10)));
    tabView->setTabViewType(NSNoTabsNoBorder);
    page->addSubview(tabView);
    auto bar = static_ref_cast<TBCTabBarControl>(NSObject::alloc<TBCTabBarControl>()->initWithFrame(
        NSMakeRect(0, bounds.size.height - barHeight - 10, bounds.size.width, barHeight)));
    bar->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);
    bar->setPartnerView(tabView);
    bar->setTabView(tabView);
    page->addSubview(bar);

    const char* names[] = {"Inbox", "Drafts", "Sent", "Archive", "Notes", "Projects", "Receipts"};
    for (int i = 0; i < 7; ++i) {
        auto identity = NSObject::make<TabBarPageItem>();
        if (i == 0) identity->setObjectCount(12);
        auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(identity);
        item->setLabel(NSString::stringWithUTF8String(names[i]));
        item->setView(NSObject::alloc<TabBarPageView>()->initWithFrame(tabView->bounds()));
        tabView->addTabViewItem(item);
    }
    tabView->selectTabViewItemAtIndex(1);
    return page;
}

}  // namespace

GALLERY_PAGE(tabBarControl, {"tab-bar-control", "Tab bar control", {560, 120}, makeTabBarControlPage});
