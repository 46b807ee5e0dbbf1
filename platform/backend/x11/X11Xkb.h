#pragma once
// The XKB requests and events the window server uses, behind plain C
// functions: xcb's XKB header names a struct field "explicit", a C++ keyword,
// so only C code (X11Xkb.c) includes it.
#include <stdint.h>
#include <xcb/xcb.h>

#ifdef __cplusplus
extern "C" {
#endif

// The code of the server's XKB events, or 0 when the server has no XKB.
uint8_t X11XkbFirstEvent(xcb_connection_t* conn);
// Asks for the device's new-keyboard, keymap and state events.
void X11XkbSelectEvents(xcb_connection_t* conn, uint16_t deviceID);
// Makes held keys of the core keyboard repeat presses only.
void X11XkbSetDetectableAutoRepeat(xcb_connection_t* conn);

typedef enum { X11XkbOtherEvent, X11XkbStateEvent, X11XkbKeymapEvent } X11XkbEventKind;

typedef struct {
    uint8_t baseMods, latchedMods, lockedMods;
    int16_t baseGroup, latchedGroup;
    uint8_t lockedGroup;
} X11XkbState;

// What an XKB event reports; a state event fills in the new state.
X11XkbEventKind X11XkbReadEvent(const xcb_generic_event_t* event, X11XkbState* state);

#ifdef __cplusplus
}
#endif
