/*
 * Derives refresh rates from RandR mode lines. ScreenModes queries the screen's current resources
 * once, keeping each mode's rate by id along with the configuration timestamp. ofOutputs then goes
 * from output to CRTC to mode, with one round trip per step, and answers the first known rate.
 */
#include "backend/x11/X11RefreshRate.h"

#include "backend/x11/X11Reply.h"

namespace X11RefreshRate {

double ofMode(uint32_t dotClock, uint16_t htotal, uint16_t vtotal, uint32_t modeFlags)
{
    double lines = vtotal;
    // For example a 148500000 Hz clock with htotal 2200 and vtotal 1125 gives 148500000 / (2200 x
    // 1125) = 60 frames per second.
    if (modeFlags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN) lines *= 2;
    if (modeFlags & XCB_RANDR_MODE_FLAG_INTERLACE) lines /= 2;
    // Tested after the flags so any zero factor returns 0 instead of dividing by zero.
    if (dotClock == 0 || htotal == 0 || lines == 0) return 0;
    return double(dotClock) / (double(htotal) * lines);
}

ScreenModes::ScreenModes(xcb_connection_t* connection, xcb_window_t root)
    : m_connection(connection)
{
    auto resources = reply(xcb_randr_get_screen_resources_current_reply(
        connection, xcb_randr_get_screen_resources_current(connection, root), nullptr));
    // A failed query leaves no rates, so every ofOutputs call answers 0.
    if (!resources) return;
    m_configTimestamp = resources->config_timestamp;
    const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
    const int count = xcb_randr_get_screen_resources_current_modes_length(resources.get());
    for (int i = 0; i < count; ++i)
        m_rates[modes[i].id] = ofMode(modes[i].dot_clock, modes[i].htotal, modes[i].vtotal, modes[i].mode_flags);
}

double ScreenModes::ofOutputs(const xcb_randr_output_t* outputs, int count) const
{
    for (int i = 0; i < count; ++i) {
        auto output = reply(xcb_randr_get_output_info_reply(
            m_connection, xcb_randr_get_output_info(m_connection, outputs[i], m_configTimestamp), nullptr));
        // An output without a CRTC is off and gives no rate.
        if (!output || output->crtc == XCB_NONE) continue;
        auto crtc = reply(xcb_randr_get_crtc_info_reply(
            m_connection, xcb_randr_get_crtc_info(m_connection, output->crtc, m_configTimestamp), nullptr));
        if (!crtc || crtc->mode == XCB_NONE) continue;
        // A mode with an unknown rate of 0 lets the next output be tried.
        if (auto it = m_rates.find(crtc->mode); it != m_rates.end() && it->second > 0) return it->second;
    }
    return 0;
}

}
