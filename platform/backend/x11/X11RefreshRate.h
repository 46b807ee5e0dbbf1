#pragma once
// The refresh rate of the screens from RandR: a monitor's outputs show their
// CRTC's mode, whose rate is its dot clock over the pixels of a whole frame
// (htotal x vtotal, as xrandr counts them for double-scan and interlaced
// modes). A server that knows no timing (Xvfb's modes have a dot clock of 0)
// gives 0, which stands for unknown.
#include <xcb/randr.h>

#include <map>

namespace X11RefreshRate {

// Frames per second of a mode line; 0 when its clock or totals are 0.
double ofMode(uint32_t dotClock, uint16_t htotal, uint16_t vtotal, uint32_t modeFlags);

// The modes of a screen, read once for all its monitors.
class ScreenModes {
public:
    ScreenModes(xcb_connection_t* connection, xcb_window_t root);
    // The rate of the first output of the list that shows a mode; 0 when
    // none does or its rate is unknown.
    double ofOutputs(const xcb_randr_output_t* outputs, int count) const;

private:
    xcb_connection_t* m_connection;
    xcb_timestamp_t m_configTimestamp = XCB_CURRENT_TIME;
    std::map<xcb_randr_mode_t, double> m_rates;
};

}
