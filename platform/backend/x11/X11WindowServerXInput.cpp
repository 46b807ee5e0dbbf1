#include <bit>
#include <cstdlib>

#include "Foundation/Clock.h"
#include "WindowServer/WSMouseRecord.h"
#include "backend/x11/X11Keyboard.h"
#include "backend/x11/X11Reply.h"
#include "backend/x11/X11Window.h"
#include "backend/x11/X11WindowServer.h"

// XInput 2 events: the pointer's buttons and motion over our windows (with
// the valuators of smooth scrolling), the raw events that feed the global
// pointer monitors, and the notices that devices changed.

namespace {

// Smooth scrolling moves content by points: a notch's worth of a scroll
// axis goes as far as a wheel notch scrolls a view of the usual ten-point
// lines (three lines).
constexpr double kPointsPerNotch = 30;

double fromFixed(xcb_input_fp3232_t v) { return double(v.integral) + double(v.frac) / 4294967296.0; }

int16_t fromFixed(xcb_input_fp1616_t v) { return int16_t(v >> 16); }

// The core state word: modifiers, then buttons 1 to 5 as they were before
// the event (XInput 2 reports them so too).
uint16_t coreState(const xcb_input_button_press_event_t& e)
{
    uint16_t state = uint16_t(e.mods.effective & 0xFF);
    if (e.buttons_len == 0) return state;
    const uint32_t buttons = xcb_input_button_press_button_mask(&e)[0];
    for (int b = 1; b <= 5; ++b)
        if (buttons & (1u << b)) state |= uint16_t(XCB_BUTTON_MASK_1 << (b - 1));
    return state;
}

// The event as the core protocol would have reported it to the same window
// (a button event or a motion notify: their fields are the same).
template <typename Core> Core coreEvent(const xcb_input_button_press_event_t& e, uint8_t type)
{
    Core c{};
    c.response_type = type;
    c.detail = type == XCB_MOTION_NOTIFY ? 0 : uint8_t(e.detail);
    c.time = e.time;
    c.root = e.root;
    c.event = e.event;
    c.child = e.child;
    c.root_x = fromFixed(e.root_x);
    c.root_y = fromFixed(e.root_y);
    c.event_x = fromFixed(e.event_x);
    c.event_y = fromFixed(e.event_y);
    c.state = coreState(e);
    c.same_screen = 1;
    return c;
}

// The valuators the event changed (index, value); none when the lengths it
// gives run past its end.
std::vector<std::pair<uint16_t, double>> changedValuators(const xcb_input_button_press_event_t& e)
{
    std::vector<std::pair<uint16_t, double>> changed;
    const uint32_t* mask = xcb_input_button_press_valuator_mask(&e);
    int count = 0;
    for (int i = 0; i < e.valuators_len; ++i) count += std::popcount(mask[i]);
    const size_t needed =
        sizeof(e) + 4 * (size_t(e.buttons_len) + e.valuators_len) + sizeof(xcb_input_fp3232_t) * size_t(count);
    // xcb adds the full sequence (4 bytes) to the 32 the length leaves out.
    if (needed > 36 + 4 * size_t(e.length)) return changed;
    const xcb_input_fp3232_t* values = xcb_input_button_press_axisvalues(&e);
    int n = 0;
    for (int i = 0; i < e.valuators_len; ++i)
        for (int bit = 0; bit < 32; ++bit)
            if (mask[i] & (1u << bit)) changed.emplace_back(uint16_t(i * 32 + bit), fromFixed(values[n++]));
    return changed;
}

}

void X11WindowServer::selectDeviceEvents(xcb_window_t window)
{
    if (!m_xiOpcode) return;
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE |
               XCB_INPUT_XI_EVENT_MASK_MOTION};
    xcb_input_xi_select_events(m_conn, window, 1, &mask.head);
}

void X11WindowServer::handleGeneric(xcb_generic_event_t* event)
{
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (!m_xiOpcode || ge->extension != m_xiOpcode) return;
    switch (ge->event_type) {
    case XCB_INPUT_BUTTON_PRESS:
        handleDeviceButton(*reinterpret_cast<const xcb_input_button_press_event_t*>(event), true);
        return;
    case XCB_INPUT_BUTTON_RELEASE:
        handleDeviceButton(*reinterpret_cast<const xcb_input_button_press_event_t*>(event), false);
        return;
    case XCB_INPUT_MOTION: {
        const auto& motion = *reinterpret_cast<const xcb_input_motion_event_t*>(event);
        // Motion that reaches the root (over no window that takes motion)
        // says where the raw motion before it went: the monitors then need
        // not ask the server. Like a reply, it also shows which of our
        // requests the server had handled (an upload's, mostly).
        // While a press is kept by a grab at the root, the root's motion is
        // the pressed window's gesture and goes on to it.
        if (motion.event == m_root && !(m_pressGrabbed && m_pressWindow)) {
            notePointer(fromFixed(motion.root_x), fromFixed(motion.root_y), coreState(motion));
            if (int32_t(motion.full_sequence - m_answeredSequence) > 0) m_answeredSequence = motion.full_sequence;
            return;
        }
        handleDeviceMotion(motion);
        return;
    }
    case XCB_INPUT_DEVICE_CHANGED: {
        // A switch between the devices behind the pointer changes none of
        // theirs; a device that changed is described again.
        const auto& e = *reinterpret_cast<const xcb_input_device_changed_event_t*>(event);
        if (e.reason == XCB_INPUT_CHANGE_REASON_DEVICE_CHANGE) m_scrollValuators.forget(e.deviceid);
        return;
    }
    case XCB_INPUT_HIERARCHY: m_scrollValuators.forgetAll(); return;
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        // A window manager's resize ends with the button that drove it.
        for (auto& [id, w] : m_windows)
            if (w->liveResizing) {
                w->liveResizing = false;
                client().windowLiveResizeChanged(id, false);
            }
        return;
    case XCB_INPUT_RAW_MOTION:
        // The pointer moved: read once per turn where it went.
        m_rawMotion = true;
        m_pointer.current = false;
        return;
    default: return;
    }
}

void X11WindowServer::handleDeviceButton(const xcb_input_button_press_event_t& e, bool press)
{
    if (e.detail > 255) return;  // beyond what any view takes
    const bool wheel = e.detail >= 4 && e.detail <= 7;
    // The server's wheel buttons for a device that scrolls smoothly: its
    // motion has counted the notch already.
    if (wheel && (e.flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED)) {
        if (!press) return;
        if (!m_scrollValuators.knows(e.sourceid)) describeDevice(e.sourceid);
        if (!m_scrollValuators.countsEmulatedPress(e.sourceid)) return;
    }
    handleButton(coreEvent<xcb_button_press_event_t>(e, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE), press);
    if (press && !wheel && m_pressWindow) m_pressDevice = e.deviceid;
}

void X11WindowServer::handleDeviceMotion(const xcb_input_motion_event_t& e)
{
    if (!m_scrollValuators.knows(e.sourceid)) describeDevice(e.sourceid);
    const X11ScrollValuators::Scroll scroll = m_scrollValuators.motion(e.sourceid, changedValuators(e));
    if (scroll.scrolled) {
        if (X11Window* w = pointerTarget(e.event)) {
            // Down and right are negative deltas, as wheel notches give.
            const NSPoint delta{-scroll.right * kPointsPerNotch, -scroll.down * kPointsPerNotch};
            postScroll(*w, pointFromX(fromFixed(e.root_x), fromFixed(e.root_y)), X11Keyboard::cocoaFlags(coreState(e)),
                       delta, true);
        }
    }
    // Scrolling alone is no move of the pointer.
    if (scroll.onlyScroll) return;
    handleMotion(coreEvent<xcb_motion_notify_event_t>(e, XCB_MOTION_NOTIFY));
}

void X11WindowServer::describeDevice(xcb_input_device_id_t source)
{
    std::vector<X11ScrollValuators::Axis> axes;
    auto r = reply(xcb_input_xi_query_device_reply(m_conn, xcb_input_xi_query_device(m_conn, source), nullptr));
    if (r) {
        for (auto info = xcb_input_xi_query_device_infos_iterator(r.get()); info.rem;
             xcb_input_xi_device_info_next(&info)) {
            if (info.data->deviceid != source) continue;
            for (auto c = xcb_input_xi_device_info_classes_iterator(info.data); c.rem;
                 xcb_input_device_class_next(&c)) {
                if (c.data->type == XCB_INPUT_DEVICE_CLASS_TYPE_SCROLL &&
                    c.data->len * 4 >= sizeof(xcb_input_scroll_class_t)) {
                    const auto* s = reinterpret_cast<const xcb_input_scroll_class_t*>(c.data);
                    axes.push_back(
                        {s->number, s->scroll_type == XCB_INPUT_SCROLL_TYPE_HORIZONTAL, fromFixed(s->increment)});
                }
            }
        }
    }
    // A device the server does not describe scrolls by buttons alone. The
    // axes' values are not taken from the answer: it may already hold
    // scrolling whose events are still to come.
    m_scrollValuators.setAxes(source, std::move(axes));
}
