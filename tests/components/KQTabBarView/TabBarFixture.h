#pragma once
// Tab bars in windows of the headless server, and small helpers: solid
// images, an action recorder, pixels of a view read off the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSImage.h"
#include "WindowingFixture.h"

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

    Ref<NSWindow> m_window;
};
