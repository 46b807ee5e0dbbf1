/*
 * TabBarTest sends every log message into logged for the length of each test and restores the
 * previous sink afterwards. makeBar replaces the fixture's tabView each time it is called. So
 * addItem adds to the tab view of the most recently made bar and needs a makeBar before it. The
 * static helpers read a bar's cells and tabs. pixelAt reads the composited screen under a point of
 * a view, so the view must already be in a window, as show puts it.
 */
#pragma once
// Tab bar controls over a tab view in a window of the headless server, a
// delegate that records what it hears and answers from tables, and a style
// whose desired widths come from a table keyed by the tab's title.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Foundation/NSLog.h"
#include "TBCTabBarControl/TBCMetalTabStyle.h"
#include "TBCTabBarControl/TBCTabBarControl.h"
#include "WindowingFixture.h"

class TableWidthStyle : public TBCMetalTabStyle {
    NS_OBJECT(TableWidthStyle, TBCMetalTabStyle)
protected:
    TableWidthStyle() = default;

public:
    // Keyed by the cell's title; titles missing from the table fall back to the Metal style's own
    // desired width.
    std::map<std::string, double> widths;
    CGFloat desiredWidthOfTabCell(TBCTabBarCell* cell) const override
    {
        auto it = widths.find(cell->stringValue()->UTF8String());
        return it != widths.end() ? it->second : TBCMetalTabStyle::desiredWidthOfTabCell(cell);
    }
};

class RecordingTabBarDelegate : public NSObject, public TBCTabBarControlDelegate {
    NS_OBJECT(RecordingTabBarDelegate, NSObject)
protected:
    RecordingTabBarDelegate() = default;

public:
    // Each message heard, in order, as a word and the tab's label, such as "didSelect B".
    std::vector<std::string> heard;
    std::map<std::string, std::string> toolTips;
    // Labels whose closing the delegate refuses; any other tab may close.
    std::vector<std::string> refuseClose;
    // Each overflow report, as the tab's label and whether the tab entered the menu.
    std::vector<std::pair<std::string, bool>> overflowChanges;

    static std::string labelOf(NSTabViewItem* item) { return item ? item->label()->UTF8String() : "(nil)"; }
    void tabViewDidSelectTabViewItem(NSTabView*, NSTabViewItem* item) override
    {
        heard.push_back("didSelect " + labelOf(item));
    }
    void tabViewDidCloseTabViewItem(NSTabView*, NSTabViewItem* item) override
    {
        heard.push_back("didClose " + labelOf(item));
    }
    std::optional<bool> tabViewShouldCloseTabViewItem(NSTabView*, NSTabViewItem* item) override
    {
        return std::find(refuseClose.begin(), refuseClose.end(), labelOf(item)) == refuseClose.end();
    }
    std::optional<Ref<NSString>> tabViewToolTipForTabViewItem(NSTabView*, NSTabViewItem* item) override
    {
        auto it = toolTips.find(labelOf(item));
        // A tab with no entry gets no answer at all, rather than an empty tip.
        if (it == toolTips.end()) return std::nullopt;
        return NSString::stringWithUTF8String(it->second.c_str());
    }
    void tabViewTabBarDidHide(NSTabView*, TBCTabBarControl*) override { heard.push_back("didHide"); }
    void tabViewTabBarDidUnhide(NSTabView*, TBCTabBarControl*) override { heard.push_back("didUnhide"); }
    void tabViewTabViewItemIsInOverflowMenu(NSTabView*, NSTabViewItem* item, bool flag) override
    {
        overflowChanges.push_back({labelOf(item), flag});
    }
};

class TabBarTest : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        // The previous sink is kept so that TearDown can put it back.
        m_previousSink = SetLogSink([this](const std::string& message) { logged.push_back(message); });
    }
    void TearDown() override
    {
        SetLogSink(m_previousSink);
        WindowingTest::TearDown();
    }

    // A tab view of items labelled as given and a bar over it, outside any window.
    Ref<TBCTabBarControl> makeBar(double width, const std::vector<std::string>& labels)
    {
        tabView = static_ref_cast<NSTabView>(NSObject::alloc<NSTabView>()->initWithFrame(NSMakeRect(0, 0, width, 100)));
        // NSNoTabsNoBorder keeps the tab view from drawing tabs of its own, so the bar is the only
        // tab strip.
        tabView->setTabViewType(NSNoTabsNoBorder);
        auto bar = static_ref_cast<TBCTabBarControl>(
            NSObject::alloc<TBCTabBarControl>()->initWithFrame(NSMakeRect(0, 30, width, 22)));
        bar->setTabView(tabView);
        for (auto& label : labels) addItem(label);
        return bar;
    }
    Ref<NSTabViewItem> addItem(const std::string& label)
    {
        // The label doubles as the identifier, so tabs with the same label share an identifier.
        auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(NSString::stringWithUTF8String(label.c_str()));
        item->setLabel(NSString::stringWithUTF8String(label.c_str()));
        tabView->addTabViewItem(item);
        return item;
    }

    // The bar in a borderless window of a mid grey, 60 points high.
    Ref<NSWindow> show(const Ref<TBCTabBarControl>& bar)
    {
        const NSRect f = bar->frame();
        window = makeWindow(NSMakeRect(100, 100, f.size.width, 60), NSColor::colorWithCalibratedWhite(0.8, 1.0));
        window->contentView()->addSubview(bar);
        window->display();
        pump();
        return window;
    }

    static NSPoint onScreen(const Ref<NSView>& view, NSPoint p)
    {
        return view->window()->convertBaseToScreen(view->convertPointToView(p, nullptr));
    }
    // The composited screen's pixel under a point of the view.
    static uint32_t pixelAt(const Ref<NSView>& view, NSPoint p)
    {
        const NSPoint s = onScreen(view, p);
        // Screen rows count down from the top of a 1080-row screen, hence the flip: a point at
        // screen y 100.5 reads row 979.
        return screenPixel(int(std::floor(s.x)), int(1080 - std::floor(s.y) - 1));
    }
    // Takes bits 8 to 15 of an ARGB pixel, the green channel, as the grey level: 0xFFCCCCCC gives
    // 204.
    static int grey(uint32_t argb) { return int((argb >> 8) & 0xFF); }

    static std::vector<double> widthsOf(const Ref<TBCTabBarControl>& bar)
    {
        std::vector<double> out;
        for (NSUInteger i = 0; i < bar->cells()->count(); ++i) {
            auto cell = static_ref_cast<TBCTabBarCell>(bar->cells()->objectAtIndex(i));
            // Skips cells in the overflow menu, so the result lists the widths of the shown cells
            // in bar order.
            if (!cell->isInOverflowMenu()) out.push_back(cell->frame().size.width);
        }
        return out;
    }
    static Ref<TBCTabBarCell> cellAt(const Ref<TBCTabBarControl>& bar, NSUInteger i)
    {
        return static_ref_cast<TBCTabBarCell>(bar->cells()->objectAtIndex(i));
    }
    static std::vector<std::string> labels(const Ref<NSTabView>& tv)
    {
        std::vector<std::string> out;
        for (NSInteger i = 0; i < tv->numberOfTabViewItems(); ++i)
            out.push_back(tv->tabViewItemAtIndex(i)->label()->UTF8String());
        return out;
    }

    Ref<NSTabView> tabView;
    Ref<NSWindow> window;
    // Log messages since the last clear, in order.
    std::vector<std::string> logged;

private:
    LogSink m_previousSink;
};
