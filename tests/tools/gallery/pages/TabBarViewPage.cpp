// The tab bar view in the Metal style: a horizontal bar over its tab view
// with more tabs than fit (the last visible tab stands in for the overflow
// pull-down beside it), the third tab selected, one tab edited and one with
// a counter; beside it a vertical bar of four tabs.
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSTabView.h"
#include "AppKit/NSTextField.h"
#include "Foundation/NSClass.h"
#include "GalleryPage.h"
#include "KQTabBarView/KQTabBarView.h"
#include "KQTabBarView/NSTabViewItem+KQTabBarViewExtensions.h"

namespace {

class TabBarViewPageView : public NSView {
    NS_OBJECT(TabBarViewPageView, NSView)
protected:
    TabBarViewPageView() = default;

public:
    void drawRect(const NSRect& r) override
    {
        NSColor::windowBackgroundColor()->set();
        NSRectFill(r);
    }
};
NS_CLASS_DEFINE(TabBarViewPageView)

// A tabless tab view whose pages are labels naming their tab.
Ref<NSTabView> makeTabView(const std::vector<const char*>& titles, NSRect frame)
{
    auto tabView = static_ref_cast<NSTabView>(NSObject::alloc<NSTabView>()->initWithFrame(frame));
    tabView->setTabViewType(NSNoTabsLineBorder);
    for (const char* title : titles) {
        auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(NSString::stringWithUTF8String(title));
        item->setLabel(NSString::stringWithUTF8String(title));
        auto label = NSTextField::labelWithString(NSString::stringWithUTF8String(title));
        label->setFrameOrigin(NSMakePoint(16, 16));
        auto content = NSObject::alloc<NSView>()->initWithFrame(NSZeroRect);
        content->addSubview(label);
        item->setView(content);
        tabView->addTabViewItem(item);
    }
    return tabView;
}

Ref<KQTabBarView> makeBar(const Ref<NSTabView>& tabView, NSRect frame)
{
    auto bar = static_ref_cast<KQTabBarView>(NSObject::alloc<KQTabBarView>()->initWithFrame(frame));
    bar->setTabView(tabView);
    return bar;
}

Ref<NSView> makeTabBarViewPage(NSRect bounds)
{
    auto page = static_ref_cast<TabBarViewPageView>(NSObject::alloc<TabBarViewPageView>()->initWithFrame(bounds));
    const CGFloat top = bounds.size.height;

    auto wide = makeTabView({"Overview", "Rulers", "Guides", "Frames", "Hot Keys", "Colours", "Units", "Updates"},
                            NSMakeRect(0, top - 22 - 120, 560, 120));
    NSTabViewItemExt::setIsEdited(wide->tabViewItemAtIndex(1), true);
    NSTabViewItemExt::setObjectCount(wide->tabViewItemAtIndex(3), 12);
    wide->selectTabViewItemAtIndex(2);
    page->addSubview(wide);
    page->addSubview(makeBar(wide, NSMakeRect(0, top - 22, 560, 22)));

    auto tall = makeTabView({"Inbox", "Drafts", "Sent", "Archive"}, NSMakeRect(690, top - 180, 90, 180));
    tall->selectTabViewItemAtIndex(1);
    NSTabViewItemExt::setObjectCount(tall->tabViewItemAtIndex(0), 3);
    page->addSubview(tall);
    auto side = makeBar(tall, NSMakeRect(570, top - 180, 120, 180));
    side->setOrientation(KQTabBarVerticalOrientation);
    page->addSubview(side);
    return page;
}

}  // namespace

GALLERY_PAGE(tabBarView, {"tab-bar-view", "Tab bar view", {790, 190}, makeTabBarViewPage});
