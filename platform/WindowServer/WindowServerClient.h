#pragma once
// What a window server tells the application and asks of it: everything that
// happens outside the application's own calls (a window manager moves or
// closes a window, the keyboard focus moves, screens change, the session
// ends, the status icon is clicked) comes up through this one interface,
// whichever backend runs. AppKit implements it once (AppKitWindowServerClient);
// the headless server makes each report on a test's request, so the code
// that answers a window manager runs in headless tests too.
//
// Reports come on the main thread, outside the server's own event handling
// where the answer may start a nested run loop (a menu, a modal panel).
#include <memory>

#include "Foundation/NSGeometry.h"
#include "WindowServer/NSWindowStyleMask.h"
#include "WindowServer/PasteboardMirror.h"
#include "WindowServer/WSEvent.h"

// The smallest and largest frame a user may give a window by resizing it.
// How a window manager treats a window: how it stacks, decorates and lists
// it. Automatic: the client's answer for the window's kind, else a
// borderless window above the normal level is an overlay, any other a normal
// window.
enum class WSWindowType { automatic, normal, dialog, utility, overlay, dock, popUpMenu };

struct WSSizeLimits {
    NSSize minimum{1, 1};
    NSSize maximum{1e6, 1e6};
};

class WindowServerClient {
public:
    virtual ~WindowServerClient() = default;

    // --- Questions about a window the server shows ---
    // The window's style mask (NSTitledWindowMask...): what decorations and
    // window-manager functions it gets.
    virtual NSUInteger windowStyleMask(WSWindowID window) const = 0;
    // Whether the window takes the keyboard focus when clicked or activated.
    virtual bool windowTakesFocus(WSWindowID window) const = 0;
    // Whether the window may be zoomed (maximised): its zoom button is
    // there and enabled.
    virtual bool windowZoomable(WSWindowID window) const = 0;
    // What a resizable window's frame is held to.
    virtual WSSizeLimits windowSizeLimits(WSWindowID window) const = 0;
    // The type of a window whose role left it automatic, by what kind of
    // window it is (a panel is a dialog, a floating one a utility window);
    // automatic when its kind says nothing.
    virtual WSWindowType windowKind(WSWindowID window) const
    {
        (void)window;
        return WSWindowType::automatic;
    }
    // The window a dialog belongs to besides a sheet's parent (an alert to
    // the document window it was shown over), or 0.
    virtual WSWindowID windowTransientParent(WSWindowID window) const
    {
        (void)window;
        return 0;
    }

    // --- Input ---
    // An event for the application's queue. Unlike the reports, it may come
    // on any thread.
    virtual void eventArrived(const WSEvent& event) = 0;

    // --- Reports ---
    // The server (a window manager, the user dragging its decorations) gave
    // the window this frame, in global points.
    virtual void windowFrameChanged(WSWindowID window, const NSRect& frame) = 0;
    // The user asked to close the window from outside (a close box drawn by
    // the window manager).
    virtual void windowCloseRequested(WSWindowID window) = 0;
    // The keyboard focus came to the window or left it. The server has
    // already noted its key window when gaining.
    virtual void windowFocusChanged(WSWindowID window, bool gained) = 0;
    // The user began or ended resizing the window (a live resize).
    virtual void windowLiveResizeChanged(WSWindowID, bool) { }
    // Who draws titled windows' title bars changed (a window manager came or
    // went): content areas take or give back the bar's strip.
    virtual void windowDecorationsChanged() = 0;
    // Screens were added, removed, moved or resized, or their visible frames
    // changed.
    virtual void screensChanged() = 0;
    // The session asks the program to quit (the display went away).
    virtual void quitRequested() = 0;
    // The status icon was clicked: the dock menu at the point (global points).
    virtual void dockMenuRequested(NSPoint location) = 0;
    // A place for the status icon appeared or went: the menu bar sets itself
    // up again.
    virtual void dockIconHostChanged() = 0;
    // The server keeps the pasteboard in step with a store outside the
    // process from now on; null when it stops (the server goes away).
    virtual void pasteboardMirrorChanged(WSPasteboard pasteboard, std::unique_ptr<PasteboardMirror> mirror) = 0;
};
