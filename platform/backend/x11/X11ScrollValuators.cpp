/*
 * Turns XInput2 valuator changes into scroll amounts. setAxes records each source device's scroll
 * axes and their increments, and motion compares each new axis value with the last one seen,
 * giving notches as the difference over the increment. countsEmulatedPress says whether an
 * emulated button press should be counted, which holds when the last scroll motion only set
 * starting values. resetValues forgets every last value, so each device's next motion only sets a
 * new start.
 */
#include "backend/x11/X11ScrollValuators.h"

#include <algorithm>
#include <cmath>
#include <utility>

void X11ScrollValuators::setAxes(uint16_t source, std::vector<Axis> axes)
{
    // An increment of zero (or not a number) would divide by nothing: such
    // an axis is no scroll axis.
    std::erase_if(axes, [](const Axis& a) { return !std::isfinite(a.increment) || a.increment == 0; });
    // A new description also forgets the device's last values and its pending uncounted flag.
    m_devices[source] = {std::move(axes), {}, false};
}

bool X11ScrollValuators::scrollsSmoothly(uint16_t source) const
{
    auto it = m_devices.find(source);
    return it != m_devices.end() && !it->second.axes.empty();
}

void X11ScrollValuators::resetValues()
{
    for (auto& [source, d] : m_devices) d.values.clear();
}

X11ScrollValuators::Scroll X11ScrollValuators::motion(uint16_t source,
                                                      const std::vector<std::pair<uint16_t, double>>& changed)
{
    Scroll scroll;
    auto it = m_devices.find(source);
    // An unknown device or an empty change list scrolls nothing and is not marked as only
    // scrolling.
    if (it == m_devices.end() || changed.empty()) return scroll;
    Device& d = it->second;
    bool sawScrollAxis = false, sawOther = false, setStart = false;
    for (const auto& change : changed) {
        const uint16_t number = change.first;
        const double value = change.second;
        auto axis = std::find_if(d.axes.begin(), d.axes.end(), [number](const Axis& a) { return a.number == number; });
        if (axis == d.axes.end()) {
            sawOther = true;
            continue;
        }
        sawScrollAxis = true;
        if (!std::isfinite(value)) continue;
        auto last = d.values.find(number);
        // The first value of an axis has nothing to compare with, so it only becomes the start.
        if (last == d.values.end()) {
            setStart = true;
            d.values[number] = value;
            continue;
        }
        // With an increment of 120, going from 240 to 360 adds 1 notch, and from 360 to 300 adds
        // -0.5.
        const double notches = (value - last->second) / axis->increment;
        last->second = value;
        if (notches == 0) continue;
        (axis->horizontal ? scroll.right : scroll.down) += notches;
        scroll.scrolled = true;
    }
    // True only when every changed valuator is a scroll axis of this device.
    scroll.onlyScroll = sawScrollAxis && !sawOther;
    // Set when this motion only set starts without scrolling; motions touching no scroll axis keep
    // the earlier flag.
    if (sawScrollAxis) d.uncounted = setStart && !scroll.scrolled;
    return scroll;
}

bool X11ScrollValuators::countsEmulatedPress(uint16_t source)
{
    auto it = m_devices.find(source);
    // A device not described, or without scroll axes, has no motion that
    // counted the notch.
    if (it == m_devices.end() || it->second.axes.empty()) return true;
    // The flag is returned and cleared together, so one uncounted motion allows one counted press.
    return std::exchange(it->second.uncounted, false);
}
