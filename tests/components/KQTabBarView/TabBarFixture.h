#pragma once
// Tab bars in windows of the headless server, and small helpers: solid
// images, an action recorder, pixels of a view read off the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSTabView.h"
#include "KQTabBarView/KQTabBarView.h"
#include "WindowingFixture.h"

// A style that answers its name and nothing else.
class NameOnlyStyle : public NSObject, public KQTabStyle {
    NS_OBJECT(NameOnlyStyle, NSObject)
protected:
    NameOnlyStyle() = default;

public:
    Ref<NSString> name() const override { return "NameOnly"_ns; }
};

// A style that cannot draw vertically.
class HorizontalOnlyStyle : public NSObject, public KQTabStyle {
    NS_OBJECT(HorizontalOnlyStyle, NSObject)
protected:
    HorizontalOnlyStyle() = default;

public:
    Ref<NSString> name() const override { return "HorizontalOnly"_ns; }
    std::optional<bool> supportsOrientationForTabBarView(NSUInteger o, KQTabBarView*) override { return o == 0; }
};

// A style whose close images are distinct 2 x 2 images, one per type.
class ImageStyle : public NSObject, public KQTabStyle {
    NS_OBJECT(ImageStyle, NSObject)
protected:
    ImageStyle() = default;

public:
    Ref<NSImage> images[6];
    Id init() override
    {
        for (auto& i : images) i = NSImage::initWithSize(NSMakeSize(2, 2));
        return Ref<NSObject>(this);
    }
    Ref<NSString> name() const override { return "Images"_ns; }
    std::optional<Ref<NSImage>> closeButtonImageOfTypeForTabCell(NSUInteger type, KQTabBarButtonCell*) override
    {
        return type < 6 ? images[type] : nullptr;
    }
};

// Records what the bar tells it and answers as told.
class BarDelegate : public NSObject, public KQTabBarViewDelegate {
    NS_OBJECT(BarDelegate, NSObject)
protected:
    BarDelegate() = default;

public:
    std::vector<std::string> heard;
    bool allowClose = true;
    bool answersToolTip = false;
    std::optional<bool> tabViewShouldCloseTabViewItem(NSTabView*, NSTabViewItem* item) override
    {
        heard.push_back("should-close " + label(item));
        return allowClose;
    }
    void tabViewWillCloseTabViewItem(NSTabView*, NSTabViewItem* item) override
    {
        heard.push_back("will-close " + label(item));
    }
    void tabViewDidCloseTabViewItem(NSTabView*, NSTabViewItem* item) override
    {
        heard.push_back("did-close " + label(item));
    }
    void tabViewDidChangeNumberOfTabViewItems(NSTabView*) override { heard.push_back("count"); }
    void tabViewDidSelectTabViewItem(NSTabView*, NSTabViewItem* item) override
    {
        heard.push_back("did-select " + label(item));
    }
    std::optional<Ref<NSString>> tabViewToolTipForTabViewItem(NSTabView*, NSTabViewItem* item) override
    {
        if (!answersToolTip) return std::nullopt;
        return NSString::stringWithUTF8String(("tip " + label(item)).c_str());
    }
    void tabViewTabViewItemIsInOverflowMenu(NSTabView*, NSTabViewItem* item, bool in) override
    {
        if (in) heard.push_back("overflow " + label(item));
    }
    static std::string label(NSTabViewItem* item) { return item ? item->label()->UTF8String() : "(nil)"; }
};

// Counts the actions it receives.
class ActionRecorder : public NSObject {
    NS_OBJECT(ActionRecorder, NSObject)
protected:
    ActionRecorder() = default;

public:
    int clicks = 0;
    Id lastSender;
    void clicked(const Id& sender)
    {
        ++clicks;
        lastSender = sender;
    }
    static void describeClass(NSClassMembers<ActionRecorder>& m) { m.action("clicked:", &ActionRecorder::clicked); }
};

class TabBarTest : public WindowingTest {
protected:
    // A w x h image of one colour.
    static Ref<NSImage> solidImage(const Ref<NSColor>& colour, double w = 12, double h = 12)
    {
        return NSImage::imageWithSize(NSMakeSize(w, h), false, [colour](NSRect r) {
            colour->setFill();
            NSRectFill(r);
            return true;
        });
    }

    // A window of the size, white, holding the view at (0, 0).
    Ref<NSWindow> show(const Ref<NSView>& view, NSSize size)
    {
        m_window = makeWindow(NSMakeRect(100, 100, size.width, size.height), NSColor::whiteColor());
        m_window->contentView()->addSubview(view);
        m_window->display();
        pump();
        return m_window;
    }

    static NSPoint onScreen(const Ref<NSView>& view, NSPoint p)
    {
        return view->window()->convertBaseToScreen(view->convertPointToView(p, nullptr));
    }
    // The screen pixel under a point of the view (its own coordinates).
    static uint32_t pixelOf(const Ref<NSView>& view, NSPoint p)
    {
        const NSPoint s = onScreen(view, p);
        return screenPixel(int(s.x), int(1080 - s.y));
    }
    void moveTo(const Ref<NSView>& view, NSPoint p)
    {
        server().injectPointer(onScreen(view, p));
        pump();
    }

    // A tab view of items labelled "t0", "t1"... and a bar bound to it.
    Ref<KQTabBarView> barWithTabs(size_t count, NSRect frame = NSMakeRect(0, 0, 520, 22))
    {
        tabView = static_ref_cast<NSTabView>(NSObject::alloc<NSTabView>()->initWithFrame(NSMakeRect(0, 0, 300, 200)));
        tabView->setTabViewType(NSNoTabsNoBorder);
        for (size_t i = 0; i < count; ++i) {
            auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(nullptr);
            item->setLabel(NSString::stringWithUTF8String(("t" + std::to_string(i)).c_str()));
            tabView->addTabViewItem(item);
        }
        auto bar = static_ref_cast<KQTabBarView>(NSObject::alloc<KQTabBarView>()->initWithFrame(frame));
        bar->setTabView(tabView);
        return bar;
    }
    static std::string labelOf(const Ref<KQAttachedTabBarButton>& b)
    {
        return b && b->tabViewItem() ? b->tabViewItem()->label()->UTF8String() : "(none)";
    }
    static std::vector<std::string> labels(const Ref<KQTabBarView>& bar)
    {
        std::vector<std::string> out;
        for (auto& b : bar->orderedAttachedButtons()) out.push_back(labelOf(b));
        return out;
    }

    Ref<NSTabView> tabView;
    Ref<NSWindow> m_window;
};
