#pragma once
// The bell as XKB reports it to a test's own connection, behind plain C
// functions: xcb's XKB header is C only (a field is named "explicit").
#include <stdbool.h>
#include <stdint.h>
#include <xcb/xcb.h>

#ifdef __cplusplus
extern "C" {
#endif

// Asks for the core keyboard's bell events; the code of XKB events, or 0
// when the server has no XKB.
uint8_t XkbBellSelect(xcb_connection_t* conn);
// Whether the event is a bell of the XKB events numbered from xkbEvent.
bool XkbBellIsBell(const xcb_generic_event_t* event, uint8_t xkbEvent);

#ifdef __cplusplus
}
#endif
