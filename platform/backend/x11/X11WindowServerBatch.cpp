#include "backend/x11/X11WindowServer.h"

// Batches of changes shown together: while the server is grabbed, no other
// client's requests are handled, so a compositor paints either none or all
// of the batch's orderings and uploads. Our own requests, round trips
// included, go on as usual.

void X11WindowServer::beginUpdateBatch()
{
    if (m_batchDepth++ > 0 || m_lost) return;
    xcb_grab_server(m_conn);
}

void X11WindowServer::endUpdateBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0 || m_lost) return;
    xcb_ungrab_server(m_conn);
    xcb_flush(m_conn);
}
