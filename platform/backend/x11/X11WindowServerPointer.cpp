#include "backend/x11/X11WindowServer.h"

#include <xcb/xinput.h>

#include <cstdlib>

#include "Foundation/NSLog.h"
#include "WindowServer/WSEvent.h"
#include "backend/x11/X11Window.h"

// The pointer: where it is, the global monitors fed by raw motion, and the
// grab that brings presses elsewhere to the menus.

void X11WindowServer::setUpPointerMonitor()
{
    // Raw motion on the root arrives whatever window has the pointer or the
    // focus, for real devices and XTest alike. A warp (XWarpPointer) makes
    // none; the next real motion reads the warped position.
    // PLUMBLINE_X11_NO_XINPUT2 acts as a server without it (tests).
    auto* xi = std::getenv("PLUMBLINE_X11_NO_XINPUT2") ? nullptr : xcb_get_extension_data(m_conn, &xcb_input_id);
    if (!xi || !xi->present) {
        NSLog("XInput2 is missing: global pointer moves are seen only over this program's windows");
        return;
    }
    auto version = xcb_input_xi_query_version_reply(m_conn, xcb_input_xi_query_version(m_conn, 2, 2), nullptr);
    const bool ok =
        version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!ok) {
        NSLog("XInput 2.1 is missing: global pointer moves are seen only over this program's windows");
        return;
    }
    m_xiOpcode = xi->major_opcode;
    // Devices that change or come and go are described again for their
    // scroll axes (X11WindowServerXInput.cpp).
    struct Mask {
        xcb_input_event_mask_t head;
        uint32_t mask;
    };
    // Motion on the root itself carries the position raw motion lacks,
    // where no other window takes the motion first.
    const Mask masks[] = {
        {{XCB_INPUT_DEVICE_ALL_MASTER, 1},
         XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
             XCB_INPUT_XI_EVENT_MASK_MOTION},
        {{XCB_INPUT_DEVICE_ALL, 1}, XCB_INPUT_XI_EVENT_MASK_DEVICE_CHANGED | XCB_INPUT_XI_EVENT_MASK_HIERARCHY}};
    xcb_input_xi_select_events(m_conn, m_root, 2, &masks[0].head);
}

bool X11WindowServer::queryPointer() const
{
    if (m_lost) return false;
    const auto cookie = xcb_query_pointer(m_conn, m_root);
    auto* r = xcb_query_pointer_reply(m_conn, cookie, nullptr);
    if (!r) return false;
    m_answeredSequence = cookie.sequence;
    m_pointer = {r->root_x, r->root_y, r->mask, true, std::chrono::steady_clock::now()};
    std::free(r);
    return true;
}

bool X11WindowServer::buttonHeld() const
{
    constexpr uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
    return queryPointer() && (m_pointer.mask & kButtons) != 0;
}

void X11WindowServer::notePointer(int16_t rootX, int16_t rootY, uint16_t mask) const
{
    m_pointer = {rootX, rootY, mask, true, std::chrono::steady_clock::now()};
}

void X11WindowServer::roundTrip() const
{
    const auto cookie = xcb_get_input_focus(m_conn);
    if (auto* r = xcb_get_input_focus_reply(m_conn, cookie, nullptr)) {
        m_answeredSequence = cookie.sequence;
        std::free(r);
    }
}

NSPoint X11WindowServer::pointerLocation() const
{
    if (!pointerKnown() && !queryPointer()) return pointFromX(m_lastRootX, m_lastRootY);
    return pointFromX(m_pointer.x, m_pointer.y);
}

void X11WindowServer::notifyPointer()
{
    m_rawMotion = false;
    // Raw motion carries no position: unless a core event told it since,
    // the server is asked once.
    if (!pointerKnown() && !queryPointer()) return;
    const uint16_t mask = m_pointer.mask;
    const NSPoint p = pointFromX(m_pointer.x, m_pointer.y);
    // Moves and left drags only: other buttons' drags are not followed.
    if (mask & (XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5)) return;
    notifyPointerMonitors(p, (mask & XCB_BUTTON_MASK_1) ? NSEventTypeLeftMouseDragged : NSEventTypeMouseMoved);
}

// The press's implicit grab belongs to the window's X window, about to be
// made anew: without a grab of our own the rest of the gesture (a drag's
// moves and its release) would go to whatever lies under the pointer. The
// root stands in for the window until the buttons are up (pointerTarget).
// The grab is of the kind the press came as: an XInput 2 press holds a
// device grab, which a core grab cannot take over.
void X11WindowServer::keepPress()
{
    if (!m_conn || m_lost || m_pointerGrabbed || m_pressGrabbed || !buttonHeld()) return;
    if (m_pressDevice) {
        const uint32_t mask = XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE |
                              XCB_INPUT_XI_EVENT_MASK_MOTION;
        auto* r = xcb_input_xi_grab_device_reply(m_conn,
                                                 xcb_input_xi_grab_device(m_conn, m_root, XCB_CURRENT_TIME, XCB_NONE,
                                                                          m_pressDevice, XCB_GRAB_MODE_ASYNC,
                                                                          XCB_GRAB_MODE_ASYNC, 0, 1, &mask),
                                                 nullptr);
        m_pressGrabbed = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(r);
        return;
    }
    m_pressGrabbed = grabPointerAtRoot(false);
}

bool X11WindowServer::grabPointerAtRoot(bool ownerEvents)
{
    constexpr uint16_t mask =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    auto* r = xcb_grab_pointer_reply(m_conn,
                                     xcb_grab_pointer(m_conn, ownerEvents, m_root, mask, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                     nullptr);
    const bool grabbed = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
    return grabbed;
}

void X11WindowServer::releasePress()
{
    m_pressWindow = 0;
    if (!m_pressGrabbed) return;
    m_pressGrabbed = false;
    if (!m_conn || m_lost) return;
    if (m_pressDevice) xcb_input_xi_ungrab_device(m_conn, XCB_CURRENT_TIME, m_pressDevice);
    else if (!m_pointerGrabbed) xcb_ungrab_pointer(m_conn, XCB_CURRENT_TIME);
    xcb_flush(m_conn);
}

void X11WindowServer::beginMenuTracking(WSWindowID window)
{
    m_menuTracking.push_back(window);
    if (m_pointerGrabbed || !m_conn || m_lost) return;
    // Owner events: our windows get their events as usual; what happens
    // over other clients' windows is reported on the root, to us alone.
    m_pointerGrabbed = grabPointerAtRoot(true);
    // The keys too: arrows, Return and Escape work in the menu also when no
    // window of ours has the focus (the overlays never take it). Keys for a
    // focused window of ours still reach it, and through it the menu.
    if (m_keyboardGrabbed) return;
    auto* k = xcb_grab_keyboard_reply(
        m_conn, xcb_grab_keyboard(m_conn, 1, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    m_menuKeyboardGrabbed = k && k->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(k);
}

void X11WindowServer::endMenuTracking()
{
    if (!m_menuTracking.empty()) m_menuTracking.pop_back();
    if (!m_menuTracking.empty()) return;
    const bool ungrabKeyboard = m_menuKeyboardGrabbed && !m_keyboardGrabbed;
    m_menuKeyboardGrabbed = false;
    if (!m_pointerGrabbed && !ungrabKeyboard) return;
    const bool ungrabPointer = m_pointerGrabbed;
    m_pointerGrabbed = false;
    if (!m_conn || m_lost) return;
    if (ungrabPointer) xcb_ungrab_pointer(m_conn, XCB_CURRENT_TIME);
    if (ungrabKeyboard) xcb_ungrab_keyboard(m_conn, XCB_CURRENT_TIME);
    xcb_flush(m_conn);
}
