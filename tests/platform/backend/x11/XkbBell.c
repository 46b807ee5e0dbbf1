#include "XkbBell.h"

#include <stdlib.h>
#include <xcb/xkb.h>

uint8_t XkbBellSelect(xcb_connection_t* conn)
{
    xcb_xkb_use_extension_reply_t* xkb = xcb_xkb_use_extension_reply(conn, xcb_xkb_use_extension(conn, 1, 0), NULL);
    const bool supported = xkb && xkb->supported;
    free(xkb);
    if (!supported) return 0;
    xcb_xkb_select_events(conn, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0,
                          XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0, 0, NULL);
    return xcb_get_extension_data(conn, &xcb_xkb_id)->first_event;
}

bool XkbBellIsBell(const xcb_generic_event_t* event, uint8_t xkbEvent)
{
    return (event->response_type & 0x7f) == xkbEvent &&
           ((const xcb_xkb_bell_notify_event_t*)event)->xkbType == XCB_XKB_BELL_NOTIFY;
}
