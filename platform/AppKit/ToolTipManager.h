#pragma once
// Shows tool tips: views' own tips and their tip rectangles. The pointer
// resting in one tip region (a rectangle of a view, or a view with its own
// tip; the front-most wins) for the initial delay on the process clock
// brings up a small window below the pointer with the region's text, asked
// for at that moment. Leaving the region, leaving the window, a button or
// key press, or the region's removal hides it; after a press the region
// shows no tip again until the pointer has left it.
#include "AppKit/NSView.h"

class NSTimer;
class NSWindow;
class NSEvent;

class ToolTipManager {
public:
    static ToolTipManager& shared();
    static constexpr NSTimeInterval kInitialDelay = 1.0;

    // Every event a window receives passes through here first.
    void windowDidReceiveEvent(NSWindow* window, const Ref<NSEvent>& event);
    // A tip region went away (NSView's tip calls).
    void viewDidRemoveToolTip(NSView* view, NSToolTipTag tag);

    // The window showing the tip and its text; nil while no tip shows.
    Ref<NSWindow> tipWindow() const;
    Ref<NSString> shownText() const { return m_shownText; }
    void hide();

private:
    ToolTipManager() = default;
    struct Region {
        Weak<NSView> view;
        NSToolTipTag tag = 0;  // 0: the view's own tip
        bool operator==(const Region& other) const;
        bool empty() const { return !view.get(); }
    };
    Region regionAt(NSWindow* window, NSPoint locationInWindow) const;
    void show();
    void forget();

    Weak<NSWindow> m_window;
    Region m_region;
    NSPoint m_location{};  // in the window
    bool m_spent = false;
    Ref<NSTimer> m_timer;
    Ref<NSWindow> m_tipWindow;
    Ref<NSString> m_shownText;
};
