/*
 * Keeps every window's record in m_windows, keyed by window ID and owned there, plus m_order, the
 * stacking list that windowAtPoint walks. Each setter changes the record first. It reaches the X
 * server only when the window has an X window (xid), so a window without one just keeps the values
 * for later. setFrame sends configure requests and notes what it asked for and when. noteConfigure
 * reads a window manager's synthetic configure notices, drops those older than the last request,
 * and reports the rest to the client. While it does, it sets configuredByServer, so that the
 * client's answering setFrame is not sent back to the server.
 */
#include "backend/x11/X11Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>

// Windows: made and destroyed, their frames and attributes, and the places a
// window manager gives them.

X11Window* X11WindowServer::find(WSWindowID id)
{
    auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : it->second.get();
}

const X11Window* X11WindowServer::find(WSWindowID id) const
{
    auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : it->second.get();
}

// A linear scan over all windows, since the map is keyed by window ID and not by X window.
X11Window* X11WindowServer::findX(xcb_window_t xid)
{
    for (auto& [id, w] : m_windows)
        if (w->xid == xid) return w.get();
    return nullptr;
}

xcb_window_t X11WindowServer::xWindow(WSWindowID window) const
{
    auto* w = find(window);
    // 0 stands for an unknown ID or a window that has no X window.
    return w ? w->xid : 0;
}

WSWindowID X11WindowServer::createWindow(const NSRect& frame, NSInteger level, bool opaque)
{
    // IDs come from a counter that only grows, so a destroyed window's ID is not handed out again.
    const WSWindowID id = m_nextID++;
    auto w = std::make_unique<X11Window>(*this);
    w->info.windowID = id;
    w->info.frame = frame;
    w->info.level = level;
    w->info.opaque = opaque;
    const XRect x = rectToX(frame);
    // The surface is sized in X pixels, the same rectToX conversion that setFrame uses when it
    // compares sizes.
    w->surface = CGImage::create(x.width, x.height);
    m_windows[id] = std::move(w);
    return id;
}

void X11WindowServer::destroyWindow(WSWindowID window)
{
    auto* w = find(window);
    if (!w) return;
    std::erase(m_order, window);
    // Suspension is lifted before the window is torn down, because the window that caused it is
    // going away.
    if (window == m_suspendingWindow) setSuspended(false);
    w->unrealize();
    w->releaseBuffer();
    m_windows.erase(window);
    // Key and hover are cleared after the erase, so neither keeps naming an ID that find no longer
    // knows.
    if (m_key == window) m_key = 0;
    if (m_hover == window) m_hover = 0;
}

void X11WindowServer::setFrame(WSWindowID window, const NSRect& frame)
{
    auto* w = find(window);
    if (!w) return;
    const XRect old = rectToX(w->info.frame);
    const XRect r = rectToX(frame);
    w->info.frame = frame;
    // Only a change in X pixel size counts. A move, or a change that rounds to the same pixels,
    // keeps the surface and the buffer.
    const bool resized = r.width != old.width || r.height != old.height;
    // The old surface stays alive for whoever still draws into it.
    if (resized) w->surface = CGImage::create(r.width, r.height);
    if (!w->xid) return;
    // A place the window manager chose is already the window's.
    if (!w->configuredByServer) {
        if (resized) w->applySizeHints();
        w->applyStrut();
        // requested and requestedAt let noteConfigure tell a stale notice from the manager's own
        // choice.
        w->requestPending = true;
        w->requested = r;
        w->requestedAt = std::chrono::steady_clock::now();
        const uint32_t values[] = {uint32_t(r.x), uint32_t(r.y), r.width, r.height};
        xcb_configure_window(
            m_conn, w->xid,
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    }
    if (resized) {
        // The buffer is made again at the new size, and the shape is marked for recomputing.
        w->releaseBuffer();
        w->allocateBuffer();
        w->shapeDirty = true;
    }
}

void X11WindowServer::setLevel(WSWindowID window, NSInteger level)
{
    auto* w = find(window);
    if (!w || w->info.level == level) return;
    const bool wasAbove = w->info.level > 0;
    w->info.level = level;
    // Only crossing level 0 changes the window manager's above state. A move from level 3 to level
    // 5 sends nothing.
    if (w->xid && m_wmRunning && wasAbove != (level > 0)) w->sendWMState(level > 0, atom("_NET_WM_STATE_ABOVE"));
    // Only a window already in the stacking order is placed again. One not yet ordered keeps just
    // the new level.
    if (std::find(m_order.begin(), m_order.end(), window) != m_order.end()) {
        placeInOrder(window, 1, 0);
        applyStacking(window);
    }
}

void X11WindowServer::setTransform(WSWindowID window, const CGAffineTransform& transform)
{
    auto* w = find(window);
    if (!w || w->info.transform == transform) return;
    w->info.transform = transform;
    // The transform is in the uploaded pixels: show them again.
    w->shownAlpha = ~0u;
    if (w->xid) flushWindow(window);
}

void X11WindowServer::setAlpha(WSWindowID window, CGFloat alpha)
{
    auto* w = find(window);
    if (!w || w->info.alpha == alpha) return;
    // The stored alpha stays within 0 to 1, so 1.5 is kept as 1 and -0.2 as 0.
    w->info.alpha = std::clamp<CGFloat>(alpha, 0, 1);
    w->remakeIfVisualChanged();
    w->applyOpacity();
    // The alpha is in the uploaded pixels: show them again.
    if (w->xid) flushWindow(window);
}

void X11WindowServer::setOpaque(WSWindowID window, bool opaque)
{
    auto* w = find(window);
    if (!w || w->info.opaque == opaque) return;
    w->info.opaque = opaque;
    w->shapeDirty = true;
    w->remakeIfVisualChanged();
    // An unmapped window keeps shapeDirty set, so its shape is updated later.
    if (w->mapped) w->updateShape();
}

void X11WindowServer::setHasShadow(WSWindowID window, bool shadow)
{
    if (auto* w = find(window)) w->info.hasShadow = shadow;
}

void X11WindowServer::setIgnoresMouse(WSWindowID window, bool ignores)
{
    auto* w = find(window);
    if (!w || w->info.ignoresMouse == ignores) return;
    w->info.ignoresMouse = ignores;
    w->shapeDirty = true;
    if (w->xid) w->updateShape();
}

void X11WindowServer::setTitle(WSWindowID window, const std::string& title)
{
    auto* w = find(window);
    if (!w) return;
    w->info.title = title;
    w->applyNames();
}

void X11WindowServer::setRole(WSWindowID window, const std::string& role, WSWindowType type)
{
    auto* w = find(window);
    if (!w) return;
    w->info.role = role;
    w->info.type = type;
    w->applyNames();
    if (w->xid) w->applyHints();
}

void X11WindowServer::setSheetParent(WSWindowID window, WSWindowID parent)
{
    auto* w = find(window);
    if (!w || w->info.sheetParent == parent) return;
    w->info.sheetParent = parent;
    if (!w->xid) return;
    w->applyHints();
    // Flushes so that the hints reach the server now, not with the next batch of requests.
    xcb_flush(m_conn);
}

void X11WindowServer::setParentWindow(WSWindowID window, WSWindowID parent)
{
    auto* w = find(window);
    if (!w || w->info.parent == parent) return;
    w->info.parent = parent;
    if (!w->xid) return;
    w->applyTransientFor();
    xcb_flush(m_conn);
}

void X11WindowServer::windowControlsChanged(WSWindowID window)
{
    auto* w = find(window);
    if (!w || !w->xid) return;
    w->applySizeHints();
    w->applyFunctions();
    w->applyTransientFor();
    xcb_flush(m_conn);
}

std::optional<WSWindowInfo> X11WindowServer::windowInfo(WSWindowID window) const
{
    auto* w = find(window);
    if (!w) return std::nullopt;
    WSWindowInfo info = w->info;
    // Key state is not stored in the record. It is worked out from m_key on each call.
    info.key = window == m_key;
    return info;
}

WSWindowID X11WindowServer::windowAtPoint(NSPoint p) const
{
    // Our own windows only: what other programs show is not ours to name.
    for (auto id : m_order) {
        const X11Window* w = find(id);
        const NSRect f = w->info.frame;
        if (w->info.ignoresMouse || !NSMouseInRect(p, f, false)) continue;
        // A window with no shown pixels takes the hit over its whole frame.
        if (w->info.opaque || !w->shown) return id;
        // The column counts from the frame's left edge and the row from its top, because y grows
        // upward. Frame (100, 200, 50×40) and point (110.5, 230) give column 10 and row floor(240
        // − 230) = 10. The top byte of that pixel is its alpha, and 0 lets the point through.
        const auto col = size_t(std::floor(p.x - f.origin.x));
        const auto row = size_t(std::floor(NSMaxY(f) - p.y));
        if (col < w->shownWidth && row < w->shownHeight && (w->shown[row * w->shownWidth + col] >> 24)) return id;
    }
    return 0;
}

void X11WindowServer::noteConfigure(const xcb_configure_notify_event_t& e)
{
    // Only a window manager moves our windows; its synthetic notices carry
    // root coordinates. AppKit hears of the new place.
    if (!m_wmRunning || !(e.response_type & 0x80)) return;
    X11Window* w = findX(e.window);
    if (!w) return;
    auto same = [&](const XRect& r) { return r.x == e.x && r.y == e.y && r.width == e.width && r.height == e.height; };
    if (w->requestPending) {
        // A notice of an older place (the manager had not yet handled our
        // last request) would undo what AppKit asked for since. One that
        // differs long after the request is the manager's own choice.
        constexpr auto kSettle = std::chrono::seconds(1);
        // A notice that matches the request ends the wait and changes nothing. One that differs is
        // dropped while the request is less than a second old. After that it clears the wait and
        // counts as the manager's own place.
        if (same(w->requested)) w->requestPending = false;
        if (same(w->requested) || std::chrono::steady_clock::now() - w->requestedAt < kSettle) return;
        w->requestPending = false;
    }
    const NSRect frame = rectFromX(e.x, e.y, e.width, e.height);
    // A notice of the frame the window already has, in X pixels, is not passed on.
    if (same(rectToX(w->info.frame))) return;
    w->configuredByServer = true;
    const WSWindowID id = w->info.windowID;
    // A size change while a button is held starts a live resize. handleGeneric ends it when a raw
    // button release arrives.
    if (!w->liveResizing && !NSEqualSizes(frame.size, w->info.frame.size) && buttonHeld()) {
        w->liveResizing = true;
        client().windowLiveResizeChanged(id, true);
    }
    client().windowFrameChanged(id, frame);
    // The window may be gone: closed in answer to its new place.
    if (X11Window* still = findX(e.window)) still->configuredByServer = false;
}
