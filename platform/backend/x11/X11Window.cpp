#include "backend/x11/X11Window.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shape.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A window on the X server: made when first shown, named and hinted by role,
// given the pixels that changed since the last upload.

namespace {

const char* typeName(WSWindowType type)
{
    switch (type) {
    case WSWindowType::dialog: return "DIALOG";
    case WSWindowType::utility: return "UTILITY";
    case WSWindowType::overlay: return "NOTIFICATION";
    case WSWindowType::dock: return "DOCK";
    case WSWindowType::popUpMenu: return "POPUP_MENU";
    case WSWindowType::normal:
    case WSWindowType::automatic: break;
    }
    return "NORMAL";
}

// Motif hint bits: which part of the structure is set, and the window
// manager functions a titled window offers.
constexpr uint32_t kMotifFunctions = 1, kMotifDecorations = 2;
constexpr uint32_t kMotifResize = 2, kMotifMove = 4, kMotifMinimize = 8, kMotifMaximize = 16, kMotifClose = 32;

// WM_SIZE_HINTS flags.
constexpr uint32_t kUSPosition = 1, kUSSize = 2, kPPosition = 4, kPSize = 8, kPMinSize = 16, kPMaxSize = 32,
                   kPWinGravity = 512;
constexpr uint32_t kStaticGravity = 10;

uint32_t premultiply(uint32_t p, uint32_t a256)
{
    if (a256 >= 256) return p;
    const uint32_t a = ((p >> 24) * a256) >> 8, r = (((p >> 16) & 0xFF) * a256) >> 8,
                   g = (((p >> 8) & 0xFF) * a256) >> 8, b = ((p & 0xFF) * a256) >> 8;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The first pixel in [from, to) where the rows differ (to when none does),
// and the end of the last one (from when none does): four at a time, since a
// change is often a short stretch in a long row.
size_t firstDifference(const uint32_t* a, const uint32_t* b, size_t from, size_t to)
{
#if defined(__SSE2__)
    for (; from + 4 <= to; from += 4) {
        const int same =
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + from)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + from))));
        if (same != 0xFFFF) return from + size_t(__builtin_ctz(~same & 0xFFFF) / 4);
    }
#endif
    while (from < to && a[from] == b[from]) ++from;
    return from;
}

size_t lastDifferenceEnd(const uint32_t* a, const uint32_t* b, size_t from, size_t to)
{
#if defined(__SSE2__)
    for (; to >= from + 4; to -= 4) {
        const int same =
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + to - 4)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + to - 4))));
        if (same != 0xFFFF) return to - 4 + size_t((31 - __builtin_clz(unsigned(~same & 0xFFFF))) / 4) + 1;
    }
#endif
    while (to > from && a[to - 1] == b[to - 1]) --to;
    return to;
}

// What putting up one stretch of a row changed.
struct StretchChange {
    bool shown = false;  // a pixel shown differs from before
    bool shape = false;  // a pixel went from clear to painted or back
};

// Premultiplies n surface pixels into the shown ones, keeping the surface's
// in `was` when given. A stretch that changed is dense with changes (a moved
// marker, a new label): one pass over all of it, four pixels at a time,
// costs less than testing each pixel first.
StretchChange showStretch(const uint32_t* src, uint32_t* dst, uint32_t* was, size_t n, uint32_t a256)
{
    StretchChange change;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), alphaBits = _mm_set1_epi32(int(0xFF000000u));
    const __m128i factor = _mm_set1_epi16(short(a256 < 256 ? a256 : 0));
    __m128i differs = zero, shapes = zero;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        if (was) _mm_storeu_si128(reinterpret_cast<__m128i*>(was + i), p);
        __m128i v = p;
        if (a256 < 256) {
            // Each byte moved to the top of its 16 bits, times a256, keeps
            // the top 16 bits of the product: (byte * a256) >> 8.
            const __m128i low = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, p), factor);
            const __m128i high = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, p), factor);
            v = _mm_packus_epi16(low, high);
        }
        differs = _mm_or_si128(differs, _mm_xor_si128(v, old));
        shapes = _mm_or_si128(shapes, _mm_xor_si128(_mm_cmpeq_epi32(_mm_and_si128(v, alphaBits), zero),
                                                    _mm_cmpeq_epi32(_mm_and_si128(old, alphaBits), zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
    }
    change.shown = _mm_movemask_epi8(_mm_cmpeq_epi8(differs, zero)) != 0xFFFF;
    change.shape = _mm_movemask_epi8(shapes) != 0;
#endif
    for (; i < n; ++i) {
        const uint32_t p = src[i];
        if (was) was[i] = p;
        const uint32_t v = premultiply(p, a256);
        if (v == dst[i]) continue;
        change.shown = true;
        if ((v >> 24 == 0) != (dst[i] >> 24 == 0)) change.shape = true;
        dst[i] = v;
    }
    return change;
}

}

bool X11Window::isBorderless() const
{
    return !(m_server.client().windowStyleMask(info.windowID) & NSTitledWindowMask);
}

WSWindowType X11Window::effectiveType() const
{
    if (info.sheetParent) return WSWindowType::dialog;
    if (info.type != WSWindowType::automatic) return info.type;
    if (const WSWindowType kind = m_server.client().windowKind(info.windowID); kind != WSWindowType::automatic)
        return kind;
    return isBorderless() && info.level > 0 ? WSWindowType::overlay : WSWindowType::normal;
}

bool X11Window::wantsARGB() const
{
    return m_server.m_argbVisual && (!info.opaque || (info.alpha < 1 && !decoratedByManager()));
}

bool X11Window::decoratedByManager() const { return m_server.m_wmRunning && !isBorderless(); }

void X11Window::applyOpacity()
{
    if (!xid) return;
    const xcb_atom_t opacity = m_server.atom("_NET_WM_WINDOW_OPACITY");
    if (!decoratedByManager() || info.alpha >= 1) {
        xcb_delete_property(m_conn, xid, opacity);
        return;
    }
    const auto value = uint32_t(std::lround(std::clamp<CGFloat>(info.alpha, 0, 1) * 0xFFFFFFFFu));
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, opacity, XCB_ATOM_CARDINAL, 32, 1, &value);
}

void X11Window::realize()
{
    if (xid) return;
    const XRect r = m_server.rectToX(info.frame);
    argb = wantsARGB();
    depth = argb ? 32 : m_server.m_screen->root_depth;
    // Overlays keep out of the way of a window manager that starts later
    // only when none runs now; under one they are managed with EWMH hints.
    overrideRedirect = !m_server.m_wmRunning && info.level > 0 && isBorderless();
    takesFocus = m_server.client().windowTakesFocus(info.windowID);
    xid = xcb_generate_id(m_conn);
    const uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                            XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE |
                            XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (argb) {
        const uint32_t values[] = {0, 0, overrideRedirect, events, m_server.m_argbColormap};
        xcb_create_window(m_conn, 32, xid, m_server.m_root, r.x, r.y, r.width, r.height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_server.m_argbVisual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                              XCB_CW_COLORMAP,
                          values);
    } else {
        const uint32_t values[] = {overrideRedirect, events};
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, xid, m_server.m_root, r.x, r.y, r.width, r.height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_server.m_screen->root_visual,
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    }
    m_server.selectDeviceEvents(xid);
    gc = xcb_generate_id(m_conn);
    xcb_create_gc(m_conn, gc, xid, 0, nullptr);
    applyNames();
    applyHints();
    allocateBuffer();
    shapeDirty = true;
}

void X11Window::unrealize()
{
    if (!xid) return;
    if (gc) xcb_free_gc(m_conn, gc);
    xcb_destroy_window(m_conn, xid);
    xid = 0;
    gc = 0;
    mapped = false;
}

void X11Window::applyNames()
{
    if (!xid) return;
    // A window without a title goes by its role, else by the program's name
    // (an alert), never nameless.
    std::string name = info.title;
    if (name.empty()) name = info.role;
    if (name.empty()) name = X11WindowServer::programName();
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(name.size()),
                        name.data());
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, m_server.atom("_NET_WM_NAME"), m_server.atom("UTF8_STRING"),
                        8, uint32_t(name.size()), name.data());
    // Instance the role (tools find windows by it), class the program.
    const std::string instance = info.role.empty() ? std::string(program_invocation_short_name) : info.role;
    std::string wmClass = instance + '\0' + X11WindowServer::programName() + '\0';
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(wmClass.size()), wmClass.data());
}

void X11Window::applyHints()
{
    // WM_HINTS: input and initial state.
    const uint32_t wmHints[9] = {1 | 2, takesFocus ? 1u : 0u, 1, 0, 0, 0, 0, 0, 0};
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, wmHints);
    applySizeHints();
    const xcb_atom_t protocols[] = {m_server.atom("WM_DELETE_WINDOW")};
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, m_server.atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                        protocols);
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, m_server.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);

    const std::string type = typeName(effectiveType());
    const xcb_atom_t typeAtom = m_server.atom(("_NET_WM_WINDOW_TYPE_" + type).c_str());
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, m_server.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &typeAtom);
    applyStates();
    applyStrut();
    applyFunctions();
    applyTransientFor();
    applyOpacity();
}

void X11Window::applyStates()
{
    if (!xid) return;
    std::vector<xcb_atom_t> states;
    if (info.level > 0) states.push_back(m_server.atom("_NET_WM_STATE_ABOVE"));
    if (isBorderless() && info.level > 0) states.push_back(m_server.atom("_NET_WM_STATE_STICKY"));
    if (isUnlisted()) {
        states.push_back(m_server.atom("_NET_WM_STATE_SKIP_TASKBAR"));
        states.push_back(m_server.atom("_NET_WM_STATE_SKIP_PAGER"));
    }
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, m_server.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
}

void X11Window::applyFunctions()
{
    if (!xid) return;
    // Borderless windows get no decorations. Titled ones get the window
    // manager's (the layer then draws no title bar), offering only what the
    // window allows: one that cannot close shows no close button, one whose
    // zoom button is disabled no maximise button.
    uint32_t motif[5] = {kMotifDecorations, 0, 0, 0, 0};
    if (info.sheetParent) motif[0] |= kMotifFunctions;
    else if (!isBorderless()) {
        const WindowServerClient& client = m_server.client();
        const NSUInteger style = client.windowStyleMask(info.windowID);
        motif[0] = kMotifFunctions;
        motif[1] = kMotifMove | (style & NSClosableWindowMask ? kMotifClose : 0) |
                   (style & NSResizableWindowMask ? kMotifResize : 0) |
                   (client.windowZoomable(info.windowID) ? kMotifMaximize : 0) |
                   (style & NSMiniaturizableWindowMask ? kMotifMinimize : 0);
    }
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, m_server.atom("_MOTIF_WM_HINTS"),
                        m_server.atom("_MOTIF_WM_HINTS"), 32, 5, motif);
}

void X11Window::applyTransientFor()
{
    if (!xid) return;
    // A sheet belongs to the window it hangs from, a child window to its
    // parent, a dialog to the window the client names: the manager keeps
    // each above that window.
    WSWindowID owner = info.sheetParent ? info.sheetParent : info.parent;
    if (!owner) owner = m_server.client().windowTransientParent(info.windowID);
    X11Window* parent = owner && owner != info.windowID ? m_server.find(owner) : nullptr;
    // A parent not shown yet gets its X window now (unmapped), so that the
    // dialog can name it.
    if (parent && !parent->xid) parent->realize();
    if (!parent || !parent->xid) {
        xcb_delete_property(m_conn, xid, XCB_ATOM_WM_TRANSIENT_FOR);
        return;
    }
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &parent->xid);
}

bool X11Window::isUnlisted() const
{
    // Overlays are never listed; an accessory application lists no window.
    return effectiveType() == WSWindowType::overlay || m_server.activationPolicy() == WSActivationPolicy::accessory;
}

void X11Window::applyStrut()
{
    // The menu bar keeps its strip at the top of the screen for itself.
    if (!xid || info.type != WSWindowType::dock) return;
    const XRect r = m_server.rectToX(info.frame);
    const uint32_t bottom = uint32_t(r.y + r.height);
    const uint32_t strut[12] = {0, 0, bottom, 0, 0, 0, 0, 0, uint32_t(r.x), uint32_t(r.x + r.width - 1), 0, 0};
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, m_server.atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL,
                        32, 12, strut);
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, m_server.atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                        strut);
}

void X11Window::applySizeHints()
{
    if (!xid) return;
    // The program places its windows itself and remembers where: static
    // gravity keeps the client where asked, the decorations around it, so a
    // saved place comes back unchanged.
    const XRect r = m_server.rectToX(info.frame);
    uint32_t hints[18] = {kUSPosition | kUSSize | kPPosition | kPSize | kPWinGravity, uint32_t(r.x), uint32_t(r.y),
                          r.width, r.height};
    hints[17] = kStaticGravity;
    // A titled window keeps to its sizes under the window manager too: its
    // own when it does not resize, its limits when it does.
    const NSUInteger style = m_server.client().windowStyleMask(info.windowID);
    if (style & NSTitledWindowMask) {
        hints[0] |= kPMinSize | kPMaxSize;
        hints[5] = hints[7] = r.width;
        hints[6] = hints[8] = r.height;
        if (style & NSResizableWindowMask) {
            const WSSizeLimits limits = m_server.client().windowSizeLimits(info.windowID);
            const XRect least = m_server.rectToX({{0, 0}, limits.minimum});
            const XRect most = m_server.rectToX({{0, 0}, limits.maximum});
            hints[5] = least.width;
            hints[6] = least.height;
            hints[7] = std::max(most.width, least.width);
            hints[8] = std::max(most.height, least.height);
        }
    }
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
}

void X11Window::sendWMState(bool add, xcb_atom_t state)
{
    sendToRoot(m_server.atom("_NET_WM_STATE"), add ? 1 : 0, state, 0, 1);
}

void X11Window::sendListing()
{
    sendToRoot(m_server.atom("_NET_WM_STATE"), isUnlisted() ? 1 : 0, m_server.atom("_NET_WM_STATE_SKIP_TASKBAR"),
               m_server.atom("_NET_WM_STATE_SKIP_PAGER"), 1);
}

void X11Window::sendToRoot(xcb_atom_t type, uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3) const
{
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = xid;
    m.type = type;
    m.data.data32[0] = d0;
    m.data.data32[1] = d1;
    m.data.data32[2] = d2;
    m.data.data32[3] = d3;
    xcb_send_event(m_conn, 0, m_server.m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
}

void X11Window::remakeIfVisualChanged()
{
    // The visual is fixed when the X window is made: a window that turns
    // translucent needs a new one.
    if (!xid || argb == wantsARGB()) return;
    const bool wasMapped = mapped;
    // A press held in the window keeps its gesture when its X window goes.
    if (info.windowID == m_server.m_pressWindow) m_server.keepPress();
    unrealize();
    releaseBuffer();
    if (!wasMapped) return;
    realize();
    setFocusOnMap(info.windowID == m_server.m_key);
    xcb_map_window(m_conn, xid);
    mapped = true;
    m_server.flushWindow(info.windowID);
    upload(0, 0, int(shownWidth), int(shownHeight));
    updateShape();
    m_server.applyStacking(info.windowID);
    if (info.windowID == m_server.m_key) giveFocus();
}

void X11Window::restackUnderManager() const
{
    // Just below the window in front of it at its level, or on top of its
    // layer. Asked as a pager would: a window manager may refuse a plain
    // configure request (or stack a new window below the focused one) when
    // the window does not take the focus, but it honours a pager.
    xcb_window_t sibling = XCB_NONE;
    uint32_t detail = XCB_STACK_MODE_ABOVE;
    auto it = std::find(m_server.m_order.begin(), m_server.m_order.end(), info.windowID);
    if (it != m_server.m_order.end() && it != m_server.m_order.begin()) {
        const X11Window* front = m_server.find(*(it - 1));
        if (front && front->mapped && front->info.level == info.level) {
            sibling = front->xid;
            detail = XCB_STACK_MODE_BELOW;
        }
    }
    constexpr uint32_t kFromPager = 2;
    sendToRoot(m_server.atom("_NET_RESTACK_WINDOW"), kFromPager, sibling, detail);
}

void X11Window::giveFocus()
{
    if (!mapped || !takesFocus) return;
    if (!m_server.m_wmRunning) {
        // Nobody else gives our windows the keyboard.
        xcb_set_input_focus(m_conn, XCB_INPUT_FOCUS_PARENT, xid, XCB_CURRENT_TIME);
        return;
    }
    // A window manager decides; the time of the user's last press tells it
    // the request answers the user.
    constexpr uint32_t kFromApplication = 1;
    sendToRoot(m_server.atom("_NET_ACTIVE_WINDOW"), kFromApplication, m_server.m_userTime, 0);
}

void X11Window::setFocusOnMap(bool focus)
{
    // A user time of 0 asks for a window that does not take the focus when
    // it maps (one ordered front without being made key, which a manager
    // would otherwise focus as a new window); the key window carries the
    // time of the user's last press, or nothing before the first one.
    const xcb_atom_t userTime = m_server.atom("_NET_WM_USER_TIME");
    const uint32_t time = focus ? m_server.m_userTime : 0;
    if (focus && !time) {
        xcb_delete_property(m_conn, xid, userTime);
        return;
    }
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xid, userTime, XCB_ATOM_CARDINAL, 32, 1, &time);
}

void X11Window::allocateBuffer()
{
    shownWidth = surface ? surface->width() : 1;
    shownHeight = surface ? surface->height() : 1;
    shownAlpha = 256;
    std::vector<uint32_t>().swap(shownSource);
    const size_t bytes = shownWidth * shownHeight * 4;
    if (m_server.m_hasShm) {
        shmID = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shmID >= 0) {
            void* address = shmat(shmID, nullptr, 0);
            if (address != reinterpret_cast<void*>(-1)) {
                segment = xcb_generate_id(m_conn);
                auto cookie = xcb_shm_attach_checked(m_conn, segment, uint32_t(shmID), 0);
                xcb_generic_error_t* error = xcb_request_check(m_conn, cookie);
                // Marked for removal now: it goes away with the last detach.
                shmctl(shmID, IPC_RMID, nullptr);
                if (!error) {
                    shown = static_cast<uint32_t*>(address);
                    std::memset(shown, 0, bytes);
                    return;
                }
                std::free(error);
                // A remote server cannot share memory: upload through requests.
                m_server.m_hasShm = false;
                shmdt(address);
                segment = 0;
            } else {
                shmctl(shmID, IPC_RMID, nullptr);
            }
            shmID = -1;
        }
    }
    ownBuffer.assign(shownWidth * shownHeight, 0);
    shown = ownBuffer.data();
}

void X11Window::releaseBuffer()
{
    if (segment) {
        xcb_shm_detach(m_conn, segment);
        // The server detaches in order; make sure it did before we do.
        std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
        shmdt(shown);
        segment = 0;
        shmID = -1;
    }
    ownBuffer.clear();
    ownBuffer.shrink_to_fit();
    std::vector<uint32_t>().swap(shownSource);
    shownAlpha = 256;
    shown = nullptr;
    uploadPending = false;
}

void X11Window::upload(int x, int y, int width, int height)
{
    // Exposures follow the X window's size, which a window manager or
    // another client may have made larger than the pixels we hold.
    const int right = std::min(x + width, int(shownWidth)), bottom = std::min(y + height, int(shownHeight));
    x = std::max(x, 0);
    y = std::max(y, 0);
    width = right - x;
    height = bottom - y;
    if (!xid || !shown || width <= 0 || height <= 0) return;
    m_server.m_uploadedPixels += uint64_t(width) * uint64_t(height);
    if (segment) {
        uploadSequence = xcb_shm_put_image(m_conn, xid, gc, uint16_t(shownWidth), uint16_t(shownHeight), uint16_t(x),
                                           uint16_t(y), uint16_t(width), uint16_t(height), int16_t(x), int16_t(y),
                                           depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0)
                             .sequence;
        uploadPending = true;
        return;
    }
    // Requests are bounded in size: send bands of rows.
    const size_t maxBytes = size_t(xcb_get_maximum_request_length(m_conn)) * 4 - 64;
    const int rowsPer = std::max(1, int(maxBytes / (size_t(width) * 4)));
    std::vector<uint32_t> band;
    for (int top = y; top < y + height; top += rowsPer) {
        const int rows = std::min(rowsPer, y + height - top);
        band.resize(size_t(width) * rows);
        for (int r = 0; r < rows; ++r)
            std::memcpy(&band[size_t(r) * width], &shown[size_t(top + r) * shownWidth + x], size_t(width) * 4);
        xcb_put_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, xid, gc, uint16_t(width), uint16_t(rows), int16_t(x),
                      int16_t(top), 0, depth, uint32_t(band.size() * 4), reinterpret_cast<const uint8_t*>(band.data()));
    }
}

void X11Window::updateShown(size_t left, size_t top, size_t right, size_t bottom)
{
    const size_t stride = surface->bytesPerRow();
    const uint8_t* data = surface->data();
    const uint32_t a256 = decoratedByManager() ? 256 : uint32_t(std::lround(info.alpha * 256));
    // After a change of alpha every pixel shown is premultiplied by the old
    // one: the whole window is premultiplied and compared afresh.
    if (!CGAffineTransformIsIdentity(info.transform)) return updateShownTransformed(a256);
    const bool afresh = a256 != shownAlpha;
    const bool keepsSource = a256 < 256;
    if (afresh) {
        shownAlpha = a256;
        left = top = 0;
        right = std::min(shownWidth, surface->width());
        bottom = std::min(shownHeight, surface->height());
        if (keepsSource) shownSource.assign(shownWidth * shownHeight, 0);
        else std::vector<uint32_t>().swap(shownSource);
    }
    // What the surface held at the last flush (`shown` itself at full alpha).
    uint32_t* const source = keepsSource ? shownSource.data() : shown;
    // Compare band by band; what changed in a band goes up as one rectangle.
    constexpr size_t kBand = 32;
    for (size_t bandTop = top; bandTop < bottom; bandTop += kBand) {
        size_t minX = right, maxX = 0, minY = bottom, maxY = 0;
        const size_t bandBottom = std::min(bottom, bandTop + kBand);
        for (size_t row = bandTop; row < bandBottom; ++row) {
            const auto* src = reinterpret_cast<const uint32_t*>(data + row * stride);
            uint32_t* dst = shown + row * shownWidth;
            uint32_t* was = source + row * shownWidth;
            size_t from = left, to = right;
            if (!afresh) {
                // Most rows of a redrawn area come out as they were.
                if (std::memcmp(src + from, was + from, (to - from) * 4) == 0) continue;
                from = firstDifference(src, was, from, to);
                to = lastDifferenceEnd(src, was, from, to);
            }
            const StretchChange change =
                showStretch(src + from, dst + from, keepsSource ? was + from : nullptr, to - from, a256);
            if (change.shape) shapeDirty = true;
            if (!change.shown) continue;
            minX = std::min(minX, from);
            maxX = std::max(maxX, to - 1);
            minY = std::min(minY, row);
            maxY = row;
        }
        if (minX <= maxX && mapped) upload(int(minX), int(minY), int(maxX - minX + 1), int(maxY - minY + 1));
    }
}

void X11Window::updateShownTransformed(uint32_t a256)
{
    // Each shown pixel takes the surface pixel its screen point maps to
    // (nearest); a point outside the surface shows nothing.
    const auto screens = m_server.screens();
    const CGFloat screenHeight = screens.empty() ? NSMaxY(info.frame) : NSMaxY(screens.front().frame);
    const CGFloat left = info.frame.origin.x, top = screenHeight - NSMaxY(info.frame);
    const size_t stride = surface->bytesPerRow();
    const uint8_t* data = surface->data();
    const auto width = std::min(shownWidth, surface->width()), height = std::min(shownHeight, surface->height());
    for (size_t row = 0; row < height; ++row) {
        uint32_t* dst = shown + row * shownWidth;
        for (size_t col = 0; col < width; ++col) {
            const CGPoint p = CGPointApplyAffineTransform(
                CGPointMake(left + CGFloat(col) + 0.5, top + CGFloat(row) + 0.5), info.transform);
            uint32_t v = 0;
            if (p.x >= 0 && p.y >= 0 && p.x < CGFloat(surface->width()) && p.y < CGFloat(surface->height()))
                v = premultiply(reinterpret_cast<const uint32_t*>(data + size_t(p.y) * stride)[size_t(p.x)], a256);
            if ((v >> 24 == 0) != (dst[col] >> 24 == 0)) shapeDirty = true;
            dst[col] = v;
        }
    }
    // Back at the identity, everything is shown afresh.
    shownAlpha = ~0u;
    if (mapped) upload(0, 0, int(width), int(height));
}

void X11Window::updateShape()
{
    if (!m_server.m_hasShape || !xid || !shown) return;
    shapeDirty = false;
    std::vector<xcb_rectangle_t> painted;
    if (!info.opaque) painted = paintedRectangles();
    // Without a compositor clear pixels would show black: the window's shape
    // then leaves them out too.
    if (argb && !info.opaque && !m_server.hasCompositor())
        xcb_shape_rectangles(m_conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, xid, 0, 0,
                             uint32_t(painted.size()), painted.data());
    else xcb_shape_mask(m_conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, xid, 0, 0, XCB_NONE);
    if (info.ignoresMouse) {
        xcb_shape_rectangles(m_conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, xid, 0, 0, 0,
                             nullptr);
        return;
    }
    if (info.opaque) {
        xcb_shape_mask(m_conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, xid, 0, 0, XCB_NONE);
        return;
    }
    xcb_shape_rectangles(m_conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, xid, 0, 0,
                         uint32_t(painted.size()), painted.data());
}

std::vector<xcb_rectangle_t> X11Window::paintedRectangles() const
{
    // Runs of painted pixels, joined with the identical run of the rows above.
    std::vector<xcb_rectangle_t> done, open, next;
    for (size_t row = 0; row < shownHeight; ++row) {
        next.clear();
        const uint32_t* line = shown + row * shownWidth;
        size_t col = 0;
        while (col < shownWidth) {
            while (col < shownWidth && !(line[col] >> 24)) ++col;
            if (col == shownWidth) break;
            const size_t start = col;
            while (col < shownWidth && (line[col] >> 24)) ++col;
            auto match = std::find_if(open.begin(), open.end(), [&](const xcb_rectangle_t& r) {
                return size_t(r.x) == start && size_t(r.width) == col - start;
            });
            if (match != open.end()) {
                ++match->height;
                next.push_back(*match);
                open.erase(match);
            } else {
                next.push_back({int16_t(start), int16_t(row), uint16_t(col - start), 1});
            }
        }
        done.insert(done.end(), open.begin(), open.end());
        open.swap(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}
