/*
 * Wraps the xcb XKB calls the window server needs. One call finds the code of the server's XKB
 * events, one chooses the events a device reports, and one turns on detectable auto-repeat for the
 * core keyboard. X11XkbReadEvent sorts a received XKB event into state, keymap or other, and
 * copies the new modifier and group state out of a state notice.
 */
#include "backend/x11/X11Xkb.h"

#include <stdlib.h>
#include <xcb/xkb.h>

uint8_t X11XkbFirstEvent(xcb_connection_t* conn)
{
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(conn, &xcb_xkb_id);
    // A missing or absent extension gives 0. Callers read that as "no XKB".
    return xkb && xkb->present ? xkb->first_event : 0;
}

void X11XkbSelectEvents(xcb_connection_t* conn, uint16_t deviceID)
{
    const uint16_t events =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    // The same parts go in as both the affected and the selected map parts, so a change to any of
    // them sends a map notice.
    const uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
                              XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
                              XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events_details_t details = {0};
    // Of new-keyboard notices, only keycode changes are asked for.
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
                          XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
                          XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    // Every state part that is affected is also selected, so a change to any of them sends a state
    // notice.
    details.stateDetails = details.affectState;
    xcb_xkb_select_events_aux(conn, (xcb_xkb_device_spec_t)deviceID, events, 0, 0, mapParts, mapParts, &details);
}

void X11XkbSetDetectableAutoRepeat(xcb_connection_t* conn)
{
    const uint32_t autoRepeat = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    // Waiting for the reply means the server has set the flag before this returns. The reply
    // itself is freed unread.
    free(xcb_xkb_per_client_flags_reply(
        conn, xcb_xkb_per_client_flags(conn, XCB_XKB_ID_USE_CORE_KBD, autoRepeat, autoRepeat, 0, 0, 0), NULL));
}

X11XkbEventKind X11XkbReadEvent(const xcb_generic_event_t* event, X11XkbState* state)
{
    // XKB events share one type; the second byte tells which.
    const uint8_t xkbType = ((const uint8_t*)event)[1];
    if (xkbType == XCB_XKB_STATE_NOTIFY) {
        const xcb_xkb_state_notify_event_t* s = (const xcb_xkb_state_notify_event_t*)event;
        // Only the base, latched and locked parts are copied. Other fields of the notice are left
        // out.
        state->baseMods = s->baseMods;
        state->latchedMods = s->latchedMods;
        state->lockedMods = s->lockedMods;
        state->baseGroup = s->baseGroup;
        state->latchedGroup = s->latchedGroup;
        state->lockedGroup = s->lockedGroup;
        return X11XkbStateEvent;
    }
    if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) return X11XkbKeymapEvent;
    return X11XkbOtherEvent;
}
