/*
 * Answers the window server on behalf of AppKit. A single client, registered as the server's
 * default during static initialisation, turns the server's questions about a window number into
 * lookups of the NSWindow with that number. It turns the server's notices into calls on that
 * window, the application, the pasteboards or the menu bar. A window number with no NSWindow gets
 * a default answer, and its notices are ignored.
 */
#include "AppKit/AppKitWindowServerClient.h"

#include "AppKit/MenuBarWindow.h"
#include "AppKit/NSApplication.h"
#include "AppKit/NSButton.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSPanel.h"
#include "AppKit/NSPasteboard.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSNotificationCenter.h"
#include "WindowServer/WindowServer.h"

AppKitWindowServerClient& AppKitWindowServerClient::shared()
{
    // Allocated once and never deleted, so it outlives every caller.
    static auto* client = new AppKitWindowServerClient;
    return *client;
}

namespace {
// Runs when this file's statics initialise, registering the client with the server.
[[maybe_unused]] const bool g_installed = [] {
    WindowServer::setDefaultClient(AppKitWindowServerClient::shared());
    return true;
}();
}

void AppKitWindowServerClient::eventArrived(const WSEvent& event)
{
    NSApplication::postEvent(NSEvent::eventWithRecord(event), false);
}

NSUInteger AppKitWindowServerClient::windowStyleMask(WSWindowID window) const
{
    auto w = NSWindow::windowWithNumber(window);
    // An unknown window is reported as titled.
    return w ? w->styleMask() : NSTitledWindowMask;
}

bool AppKitWindowServerClient::windowTakesFocus(WSWindowID window) const
{
    auto w = NSWindow::windowWithNumber(window);
    return w && w->canBecomeKeyWindow();
}

bool AppKitWindowServerClient::windowZoomable(WSWindowID window) const
{
    auto w = NSWindow::windowWithNumber(window);
    auto zoom = w ? w->standardWindowButton(NSWindowZoomButton) : nullptr;
    // A window is zoomable only with an enabled zoom button.
    return zoom && zoom->isEnabled();
}

WSSizeLimits AppKitWindowServerClient::windowSizeLimits(WSWindowID window) const
{
    auto w = NSWindow::windowWithNumber(window);
    // An unknown window gets default-constructed limits.
    if (!w) return {};
    return {w->minSize(), w->maxSize()};
}

// Titled panels are dialogs (alerts, preferences), floating ones utility
// windows; other windows are what their level and style make them.
WSWindowType AppKitWindowServerClient::windowKind(WSWindowID window) const
{
    auto panel = dynamic_ref_cast<NSPanel>(NSWindow::windowWithNumber(window));
    if (!panel || !(panel->styleMask() & NSTitledWindowMask)) return WSWindowType::automatic;
    return panel->isFloatingPanel() ? WSWindowType::utility : WSWindowType::dialog;
}

// A window belongs to the window it names as its dialog parent; a dialog
// naming none to the application's main window when it has one.
WSWindowID AppKitWindowServerClient::windowTransientParent(WSWindowID window) const
{
    if (auto w = NSWindow::windowWithNumber(window))
        if (auto parent = w->dialogParent()) return WSWindowID(parent->windowNumber());
    // Without a named parent, only dialogs get one, and only from a visible main window other than
    // themselves.
    if (windowKind(window) != WSWindowType::dialog || !NSApp) return 0;
    auto main = NSApp->mainWindow();
    if (!main || main->windowNumber() == NSInteger(window) || !main->isVisible()) return 0;
    return WSWindowID(main->windowNumber());
}

void AppKitWindowServerClient::windowFrameChanged(WSWindowID window, const NSRect& frame)
{
    if (auto w = NSWindow::windowWithNumber(window)) w->setFrame(frame, true);
}

void AppKitWindowServerClient::windowCloseRequested(WSWindowID window)
{
    if (auto w = NSWindow::windowWithNumber(window)) w->performClose(nullptr);
}

void AppKitWindowServerClient::windowLiveResizeChanged(WSWindowID window, bool resizing)
{
    if (auto w = NSWindow::windowWithNumber(window)) w->setInLiveResize(resizing);
}

void AppKitWindowServerClient::windowFocusChanged(WSWindowID window, bool gained)
{
    auto w = NSWindow::windowWithNumber(window);
    if (!w) return;
    // Only a change of key state is passed on.
    if (gained && !w->isKeyWindow()) w->makeKeyWindow();
    if (!gained && w->isKeyWindow()) w->resignKeyWindow();
}

void AppKitWindowServerClient::windowDecorationsChanged()
{
    for (const auto& window : NSWindow::allWindows()) {
        // Untitled windows skip the relayout; titled ones refit their content view to the content
        // rect of their current frame and redraw.
        if (!(window->styleMask() & NSTitledWindowMask)) continue;
        const NSRect bounds = NSMakeRect(0, 0, window->frame().size.width, window->frame().size.height);
        if (auto content = window->contentView()) content->setFrame(window->contentRectForFrameRect(bounds));
        window->setViewsNeedDisplay(true);
    }
}

void AppKitWindowServerClient::screensChanged()
{
    // Posted with the application as its object so that observers of screen changes can refresh.
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSString::stringWithUTF8String(NSApplicationDidChangeScreenParametersNotification), NSApp);
}

void AppKitWindowServerClient::quitRequested()
{
    // Quitting the normal way saves what the program keeps.
    if (NSApp) NSApp->terminate(nullptr);
}

void AppKitWindowServerClient::dockMenuRequested(NSPoint location) { MenuBarWindow::popUpDockMenu(location); }

void AppKitWindowServerClient::dockIconHostChanged() { MenuBarWindow::synchronize(); }

void AppKitWindowServerClient::pasteboardMirrorChanged(WSPasteboard pasteboard,
                                                       std::unique_ptr<PasteboardMirror> mirror)
{
    // The general pasteboard maps to its own; every other value maps to the selection pasteboard.
    const auto& name = pasteboard == WSPasteboard::general ? NSGeneralPboard : NSSelectionPboard;
    // Ownership of the mirror moves to the pasteboard.
    NSPasteboard::pasteboardWithName(name)->setMirror(std::move(mirror));
}
