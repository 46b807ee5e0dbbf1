#pragma once
// Smooth scrolling as XInput 2 reports it: a device's scroll classes name
// the valuators that scroll and how far one wheel notch moves them; motion
// events carry their new values, and the change since the last value seen
// is the scroll. Keyed by the source device, since each keeps its own values.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class X11ScrollValuators {
public:
    struct Axis {
        uint16_t number = 0;  // the valuator's index in the device's events
        bool horizontal = false;
        // The change of one notch down (or right); negative when inverted.
        double increment = 1;
    };
    // A device's scroll axes as the server described them (none: it
    // scrolls by buttons alone). Their first values set where they start.
    void setAxes(uint16_t source, std::vector<Axis> axes);
    bool knows(uint16_t source) const { return m_devices.count(source) != 0; }
    bool scrollsSmoothly(uint16_t source) const;
    // The device changed or went: it is described again when next seen.
    void forget(uint16_t source) { m_devices.erase(source); }
    void forgetAll() { m_devices.clear(); }
    // The values may have changed unseen (the pointer was over another
    // client's window): each axis's next value only sets where it starts.
    void resetValues();

    struct Scroll {
        double right = 0, down = 0;  // in notches, fractions included
        bool scrolled = false;
        // The event changed no valuator but the scroll axes.
        bool onlyScroll = false;
    };
    // The scroll a motion event carries, from its changed valuators (index,
    // value).
    Scroll motion(uint16_t source, const std::vector<std::pair<uint16_t, double>>& changed);
    // The server follows smooth scrolling with emulated wheel buttons for
    // older clients: they are counted only when the motion before them
    // could not be (it set where an axis starts), so a notch counts once.
    bool countsEmulatedPress(uint16_t source);

private:
    struct Device {
        std::vector<Axis> axes;
        std::map<uint16_t, double> values;
        bool uncounted = false;  // the last scroll motion only set a start
    };
    std::map<uint16_t, Device> m_devices;
};
