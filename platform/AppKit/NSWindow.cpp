/*
 * Creates and tracks windows. Each window gets a window-server window and a weak entry in the
 * shared WindowRegistry, keyed by its number, so a lookup of a window that is gone gives nil.
 * initWithContentRect builds a frame view that holds the content view, creates the server window,
 * and marks the whole window dirty. The first server window installs one main-run-loop observer
 * that, on each pass, updates all windows and then displays those on screen that need it. Setters
 * store the value and pass it to the server only once a server window exists; some also mark the
 * views for redisplay.
 */
#include "AppKit/NSWindow.h"

#include <algorithm>
#include <cmath>

#include "AppKit/FrameView.h"
#include "AppKit/NSApplication.h"
#include "AppKit/NSButton.h"
#include "AppKit/NSTextView.h"
#include "AppKit/NSWindowController.h"
#include "AppKit/NSWindowInternals.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"

NS_CLASS_DEFINE(NSWindow)

namespace {

void installDisplayObserver()
{
    auto& r = WindowRegistry::shared();
    {
        std::lock_guard guard(r.lock);
        if (r.observerInstalled) return;
        r.observerInstalled = true;
    }
    // The observer runs in the common modes. Update comes first so that
    // NSWindowDidUpdateNotification handlers can dirty views before this same pass displays them.
    NSRunLoop::mainRunLoop()->addObserver({NSRunLoopCommonModes}, [] {
        NSWindow::updateAllWindows();
        NSWindow::displayAllWindowsIfNeeded();
    });
}

}

WindowRegistry& WindowRegistry::shared()
{
    // The registry is allocated once and never deleted, so it is never destroyed at exit and
    // windows released late still find their lock.
    static auto* r = new WindowRegistry;
    return *r;
}

NSRect clampWindowSize(NSRect frame)
{
    // Non-finite sizes become 1, and so does anything below 1. For example, width NaN gives 1, 0.4
    // gives 1 and 250 stays 250.
    frame.size.width = std::max<CGFloat>(1, std::isfinite(frame.size.width) ? frame.size.width : 1);
    frame.size.height = std::max<CGFloat>(1, std::isfinite(frame.size.height) ? frame.size.height : 1);
    return frame;
}

void NSWindow::describeClass(NSClassMembers<NSWindow>& m)
{
    // Registers actions, outlets and properties by name so they can be reached through selectors
    // and key names.
    m.action("orderFront:", &NSWindow::orderFront);
    m.action("orderOut:", &NSWindow::orderOut);
    m.action("makeKeyAndOrderFront:", &NSWindow::makeKeyAndOrderFront);
    m.action("performClose:", &NSWindow::performClose);
    m.action("selectNextKeyView:", &NSWindow::selectNextKeyView);
    m.action("selectPreviousKeyView:", &NSWindow::selectPreviousKeyView);
    m.property("title", &NSWindow::title, &NSWindow::setTitle);
    m.property("alphaValue", &NSWindow::alphaValue, &NSWindow::setAlphaValue);
    // Outlets an interface file connects.
    m.outlet("delegate", &NSWindow::setDelegate);
    m.outlet("initialFirstResponder", &NSWindow::setInitialFirstResponder);
    m.property("contentView", &NSWindow::contentView, &NSWindow::setContentView);
    m.property("toolbar", &NSWindow::toolbar, &NSWindow::setToolbar);
    m.property("initialFirstResponder", &NSWindow::initialFirstResponder, &NSWindow::setInitialFirstResponder);
    m.property("autorecalculatesKeyViewLoop", &NSWindow::autorecalculatesKeyViewLoop,
               &NSWindow::setAutorecalculatesKeyViewLoop);
}

NSWindow::NSWindow() = default;

NSWindow::~NSWindow()
{
    stopFrameAnimation();
    if (m_windowID) {
        {
            // The registry entry is erased before the server window is destroyed, so
            // windowWithNumber never answers for a number the server has dropped.
            std::lock_guard guard(WindowRegistry::shared().lock);
            WindowRegistry::shared().byNumber.erase(m_windowID);
        }
        WindowServer::shared().destroyWindow(m_windowID);
    }
}

Id NSWindow::init()
{
    // A titled window with a 100×100 content rectangle at the origin.
    return initWithContentRect(NSMakeRect(0, 0, 100, 100), NSTitledWindowMask, NSBackingStoreBuffered, false);
}

Ref<NSWindow> NSWindow::initWithContentRect(const NSRect& contentRect, NSUInteger styleMask, NSBackingStoreType, bool)
{
    m_styleMask = styleMask;
    m_frame = clampWindowSize(frameRectForContentRect(contentRect, styleMask));
    m_backgroundColor = NSColor::windowBackgroundColor();
    m_title = NSString::string();
    // The frame view covers the whole frame in the window's own coordinates. Because the window is
    // its next responder, events the views leave unhandled reach the window.
    m_frameView = alloc<FrameView>()->initWithFrame(NSMakeRect(0, 0, m_frame.size.width, m_frame.size.height));
    m_frameView->m_window = this;
    m_frameView->setNextResponder(this);
    // The server window and registry entry exist from here on, before the content view is set and
    // before windowDidInit runs.
    ensureServerWindow();
    auto content = alloc<NSView>()->initWithFrame(
        contentRectForFrameRect(NSMakeRect(0, 0, m_frame.size.width, m_frame.size.height), styleMask));
    setContentView(content);
    m_firstResponder = Ref<NSResponder>(this);
    // The whole window starts dirty, so the first display paints all of it.
    m_dirty = {NSMakeRect(0, 0, m_frame.size.width, m_frame.size.height)};
    windowDidInit();
    return this;
}

void NSWindow::ensureServerWindow()
{
    // Does nothing on a second call, so a window has at most one server window.
    if (m_windowID) return;
    installDisplayObserver();
    m_windowID = WindowServer::shared().createWindow(m_frame, m_level, m_opaque);
    std::lock_guard guard(WindowRegistry::shared().lock);
    WindowRegistry::shared().byNumber[m_windowID] = Weak<NSWindow>(this);
}

Ref<NSWindow> NSWindow::windowWithNumber(NSInteger windowNumber)
{
    std::lock_guard guard(WindowRegistry::shared().lock);
    auto it = WindowRegistry::shared().byNumber.find(windowNumber);
    // A weak entry whose window has gone yields nil from get().
    return it == WindowRegistry::shared().byNumber.end() ? nullptr : it->second.get();
}

std::vector<Ref<NSWindow>> NSWindow::allWindows()
{
    std::vector<Ref<NSWindow>> list;
    std::lock_guard guard(WindowRegistry::shared().lock);
    for (auto& [n, w] : WindowRegistry::shared().byNumber)
        if (auto window = w.get()) list.push_back(window);
    return list;
}

void NSWindow::setStyleMask(NSUInteger mask)
{
    // The same mask returns at once, with no redisplay and no window-manager notice.
    if (mask == m_styleMask) return;
    const NSRect content = contentRectForFrameRect(m_frame);
    m_styleMask = mask;
    if (m_contentView)
        m_contentView->setFrame(contentRectForFrameRect(NSMakeRect(0, 0, m_frame.size.width, m_frame.size.height)));
    (void)content;
    setViewsNeedDisplay(true);
    windowControlsChanged();
}

// --- Appearance ---

void NSWindow::setLevel(NSInteger level)
{
    m_level = level;
    // The server gets the higher of the requested level and the lifted level, while m_level keeps
    // the request. For example, level 0 lifted to 4 shows at 4, and setting 5 shows at 5.
    if (m_windowID) WindowServer::shared().setLevel(m_windowID, std::max(level, m_liftedLevel));
}

void NSWindow::setOpaque(bool opaque)
{
    if (opaque == m_opaque) return;
    m_opaque = opaque;
    if (m_windowID) WindowServer::shared().setOpaque(m_windowID, opaque);
    setViewsNeedDisplay(true);
}

void NSWindow::setBackgroundColor(const Ref<NSColor>& color)
{
    m_backgroundColor = color;
    setViewsNeedDisplay(true);
}

void NSWindow::setAlphaValue(CGFloat alpha)
{
    // Clamping happens before the comparison, so setting 1.5 on a window at 1 makes no server
    // call.
    alpha = std::clamp<CGFloat>(alpha, 0, 1);
    if (alpha == m_alpha) return;
    m_alpha = alpha;
    if (m_windowID) WindowServer::shared().setAlpha(m_windowID, alpha);
}

void NSWindow::setIgnoresMouseEvents(bool ignores)
{
    m_ignoresMouse = ignores;
    if (m_windowID) WindowServer::shared().setIgnoresMouse(m_windowID, ignores);
}

void NSWindow::setHasShadow(bool shadow)
{
    m_hasShadow = shadow;
    if (m_windowID) WindowServer::shared().setHasShadow(m_windowID, shadow);
}

void NSWindow::setTitle(const Ref<NSString>& title)
{
    // Nil becomes an empty string, so m_title is never null when UTF8String is read.
    m_title = title ? title : NSString::string();
    if (m_windowID) WindowServer::shared().setTitle(m_windowID, m_title->UTF8String());
    if (m_styleMask & NSTitledWindowMask) setViewsNeedDisplay(true);
}

void NSWindow::setRoleName(const std::string& role, WSWindowType type)
{
    m_role = role;
    m_windowType = type;
    if (m_windowID) WindowServer::shared().setRole(m_windowID, role, type);
}

// --- Content ---

void NSWindow::setContentView(const Ref<NSView>& view)
{
    if (view == m_contentView) {
        // Given again, the view fills the content area again: it may have
        // been resized since (a view that sizes itself to its contents), and
        // a resize of the window then grows it from where the window is.
        if (view) view->setFrame(contentRectForFrameRect(NSMakeRect(0, 0, m_frame.size.width, m_frame.size.height)));
        return;
    }
    // The old view leaves without dirtying its area; the new one fills it.
    if (m_contentView) m_contentView->removeFromSuperviewWithoutNeedingDisplay();
    m_contentView = view;
    if (!view) return;
    view->setFrame(contentRectForFrameRect(NSMakeRect(0, 0, m_frame.size.width, m_frame.size.height)));
    view->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    m_frameView->addSubview(view);
}

// --- Responders ---

bool NSWindow::makeFirstResponder(const Ref<NSResponder>& responder)
{
    Ref<NSResponder> current = firstResponder();
    // Nil stands for the window itself, which is never asked to resign or accept.
    Ref<NSResponder> target = responder ? responder : Ref<NSResponder>(this);
    if (current == target) return true;
    // If the current responder refuses to resign, nothing changes and the call returns false.
    if (current && current.get() != this && !current->resignFirstResponder()) return false;
    // The old responder has already resigned here, so a refusing target leaves the window itself
    // as first responder, not the previous one.
    if (target.get() != this && (!target->acceptsFirstResponder() || !target->becomeFirstResponder())) {
        m_firstResponder = Ref<NSResponder>(this);
        updateKeyboardFocusRing();
        return false;
    }
    m_firstResponder = target;
    updateKeyboardFocusRing();
    return true;
}

Ref<NSResponder> NSWindow::fieldEditor(bool createFlag, const Id&)
{
    // Text fields are edited through a text view in field-editor mode.
    if (!m_fieldEditor && createFlag) {
        auto editor = NSObject::alloc<NSTextView>();
        editor->initWithFrame(NSZeroRect);
        editor->setFieldEditor(true);
        m_fieldEditor = editor;
    }
    return m_fieldEditor;
}

void NSWindow::endEditingFor(const Id&)
{
    // Focus moves to the window directly, without calling resignFirstResponder on the editor.
    if (m_fieldEditor && firstResponder() == m_fieldEditor) m_firstResponder = Ref<NSResponder>(this);
}

Ref<NSWindowController> NSWindow::windowController() const { return m_windowController.get(); }

void NSWindow::setWindowController(const Ref<NSWindowController>& controller) { m_windowController = controller; }

NSWindowDelegate* NSWindow::delegateProtocol() const { return dynamic_cast<NSWindowDelegate*>(m_delegate.get().get()); }

void NSWindow::postWindowNotification(const char* name)
{
    auto note = NSNotification::notificationWithName(NSString::stringWithUTF8String(name), Ref<NSWindow>(this));
    // A strong reference keeps the delegate alive for the length of its callback.
    auto holder = m_delegate.get();
    if (auto d = dynamic_cast<NSWindowDelegate*>(holder.get())) {
        // Names are compared by content. Names not listed here, such as
        // NSWindowDidUpdateNotification, reach only the notification center.
        const std::string n = name;
        if (n == NSWindowWillCloseNotification) d->windowWillClose(note);
        else if (n == NSWindowDidMoveNotification) d->windowDidMove(note);
        else if (n == NSWindowDidResizeNotification) d->windowDidResize(note);
        else if (n == NSWindowDidBecomeKeyNotification) d->windowDidBecomeKey(note);
        else if (n == NSWindowDidResignKeyNotification) d->windowDidResignKey(note);
        else if (n == NSWindowDidBecomeMainNotification) d->windowDidBecomeMain(note);
        else if (n == NSWindowDidResignMainNotification) d->windowDidResignMain(note);
    }
    // Observers are notified after the delegate's callback.
    NSNotificationCenter::defaultCenter()->postNotification(note);
}

bool NSWindow::tryToPerform(const SEL& action, const Id& object)
{
    // The delegate is the fallback target when the responder chain does not take the action.
    return NSResponder::tryToPerform(action, object, delegate());
}

void NSWindow::displayAllWindowsIfNeeded()
{
    std::vector<Ref<NSWindow>> windows;
    {
        std::lock_guard guard(WindowRegistry::shared().lock);
        // The copy is taken under the lock, so displaying, which may create or close windows, runs
        // without the registry lock held.
        windows = WindowRegistry::shared().onScreen;
    }
    for (auto& w : windows)
        if (w->isVisible()) w->displayIfNeeded();
}
