/*
 * Runs the process's one sd-bus session connection on the main run loop and carries live-link
 * traffic over it. shared() opens the connection once; the constructor subscribes to
 * NameOwnerChanged and registers the descriptor, and dispatch drains every queued message. Servers
 * and links are exported as heap Export records that hold their handlers and are passed to sd-bus
 * as userdata, so the static handle* callbacks find them again; they live in m_exports until
 * unexport or destruction. Outgoing calls block on the connection, and each then calls
 * dispatchSoon so messages read during the wait are handled on a later turn. When the connection
 * closes, busGone stops listening and logs the names in m_ownedNames.
 */
#include "LiveLink/LiveLinkBus.h"

#include <cstdio>
#include <cstring>

#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"

namespace {

// Root of every exported object path; servers sit under "/server/", links under "/link/".
constexpr const char* kBasePath = "/org/plumbline/LiveLink";
constexpr const char* kRefusedError = "org.plumbline.LiveLink.Error.Refused";
// The D-Bus limit on a bus name's length.
constexpr size_t kMaximumBusNameLength = 255;

// ASCII letters and digits only; every other byte, including '_', is escaped, so the escaped form
// cannot be confused with a kept byte.
bool plain(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}

struct LiveLinkBus::Export {
    LiveLinkBus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    ServerHandlers server;
    LinkHandlers link;
};

LiveLinkBus* LiveLinkBus::shared()
{
    // Initialized once per process; when the session bus cannot be opened the null result is kept,
    // so the failure is logged only the first time.
    static LiveLinkBus* bus = []() -> LiveLinkBus* {
        sd_bus* connection = nullptr;
        const int r = sd_bus_open_user(&connection);
        if (r < 0) {
            NSLog("LiveLink: no session bus (%s); servers cannot be published", std::strerror(-r));
            return nullptr;
        }
        return new LiveLinkBus(connection);
    }();
    return bus;
}

LiveLinkBus::LiveLinkBus(sd_bus* bus)
    : m_bus(bus)
{
    const char* unique = nullptr;
    // Left empty when the unique name cannot be read.
    if (sd_bus_get_unique_name(m_bus, &unique) >= 0 && unique) m_uniqueName = unique;
    // Every NameOwnerChanged signal on the bus reaches handleNameOwnerChanged with this object as
    // userdata.
    sd_bus_match_signal(m_bus, &m_ownerSlot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "NameOwnerChanged", handleNameOwnerChanged, this);
    m_source = NSRunLoop::mainRunLoop()->addFileDescriptorSource(sd_bus_get_fd(m_bus), {NSRunLoopCommonModes},
                                                                 [this] { dispatch(); });
    // Handles whatever the connection already queued while opening, which would not wake the
    // descriptor source.
    dispatchSoon();
}

LiveLinkBus::~LiveLinkBus()
{
    // After busGone the source is already removed and must not be removed twice.
    if (!m_gone) NSRunLoop::mainRunLoop()->removeSource(m_source);
    for (auto& [path, e] : m_exports) {
        // The slot is released before its Export is deleted, so sd-bus holds no userdata pointing
        // at freed memory.
        sd_bus_slot_unref(e->slot);
        delete e;
    }
    sd_bus_slot_unref(m_ownerSlot);
    // Writes out anything still queued, then closes the connection.
    sd_bus_flush_close_unref(m_bus);
}

// Example: "com.ex:srv" becomes kNamePrefix + "com_2eex_3asrv", and a leading digit is escaped
// too, so "1a" gives "_31a". The result uses only [A-Za-z0-9_], which also makes it valid as an
// object path element.
std::string LiveLinkBus::busNameFor(const std::string& registeredName)
{
    std::string name = kNamePrefix;
    for (size_t i = 0; i < registeredName.size(); ++i) {
        const auto c = static_cast<unsigned char>(registeredName[i]);
        if (plain(c) && !(i == 0 && c >= '0' && c <= '9')) {
            name += char(c);
        } else {
            // Room for "_", two hex digits and the terminating zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "_%02x", c);
            name += escaped;
        }
    }
    // An empty registered name still yields a non-empty last element.
    if (registeredName.empty()) name += "_";
    // Over 255 bytes yields an empty string instead of a name the bus would reject.
    return name.size() <= kMaximumBusNameLength ? name : std::string();
}

bool LiveLinkBus::requestName(const std::string& busName)
{
    // No queueing and no replacing: a name someone owns stays theirs.
    const int r = sd_bus_request_name(m_bus, busName.c_str(), 0);
    // Kept so busGone can name what was published when the bus disappears.
    if (r >= 0) m_ownedNames.insert(busName);
    // The request waits for the daemon's reply, so other messages may have been read and queued
    // meanwhile.
    dispatchSoon();
    return r >= 0;
}

void LiveLinkBus::releaseName(const std::string& busName)
{
    // Forgotten even when the bus is gone, so the set matches what the caller still believes it
    // owns.
    m_ownedNames.erase(busName);
    if (m_gone) return;
    sd_bus_release_name(m_bus, busName.c_str());
    dispatchSoon();
}

bool LiveLinkBus::nameHasOwner(const std::string& busName)
{
    ++m_ownerQueries;
    sd_bus_error e{};  // SD_BUS_ERROR_NULL, which is a C compound literal
    sd_bus_message* reply = nullptr;
    int has = 0;
    const int r = sd_bus_call_method(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "NameHasOwner", &e, &reply, "s", busName.c_str());
    // The answer is read only from a successful reply; a failed query reports no owner.
    if (r >= 0) sd_bus_message_read(reply, "b", &has);
    sd_bus_error_free(&e);
    sd_bus_message_unref(reply);
    dispatchSoon();
    return r >= 0 && has;
}

void LiveLinkBus::dispatch()
{
    // Cleared first, so a dispatchSoon made while processing schedules a fresh turn.
    m_dispatchScheduled = false;
    if (m_gone) return;
    // sd_bus_process returns a positive value while it handled something; the loop ends when
    // nothing is left or on an error.
    while (sd_bus_process(m_bus, nullptr) > 0) { }
    if (sd_bus_is_open(m_bus) <= 0) busGone();
}

void LiveLinkBus::busGone()
{
    // The connection closed its descriptor: stop listening on it before
    // the run loop polls it again.
    m_gone = true;
    NSRunLoop::mainRunLoop()->removeSource(m_source);
    // One plain line when nothing was published, otherwise one line per lost name.
    if (m_ownedNames.empty()) NSLog("LiveLink: the session bus is gone");
    for (const auto& name : m_ownedNames)
        NSLog("LiveLink: the session bus is gone, and with it the published name %s", name);
}

void LiveLinkBus::dispatchSoon()
{
    // Messages read while a call waited sit in the connection's queue and
    // leave the descriptor quiet: handle them on the next turn.
    if (m_dispatchScheduled) return;
    m_dispatchScheduled = true;
    // The flag coalesces requests, so at most one pending block exists at a time.
    NSRunLoop::mainRunLoop()->performBlock({NSRunLoopCommonModes}, [this] { dispatch(); });
}

// --- Exported objects ---

std::string LiveLinkBus::exportServer(const std::string& busName, ServerHandlers handlers)
{
    // One table for all servers; each export differs only in its path and its Export userdata.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Initiate", "ssso", "o", handleInitiate, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    // busName is expected to start with kNamePrefix; only the escaped part goes into the path,
    // e.g. ".../server/com_2eex_3asrv".
    const std::string path = std::string(kBasePath) + "/server/" + busName.substr(std::string(kNamePrefix).size());
    auto* e = new Export{this, nullptr, std::move(handlers), {}};
    // On failure the Export is freed here and an empty path tells the caller nothing was exported.
    if (sd_bus_add_object_vtable(m_bus, &e->slot, path.c_str(), kInterface, vtable, e) < 0) {
        delete e;
        return {};
    }
    m_exports[path] = e;
    return path;
}

std::string LiveLinkBus::exportLink(LinkHandlers handlers)
{
    // RemoteCloseLink is marked no-reply, matching sendRemoteClose, which sends it without
    // waiting.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RequestEdit", "s", "", handleRequestEdit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("RefreshEdit", "s", "", handleRefreshEdit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("RemoteCloseLink", "", "", handleRemoteClose,
                      SD_BUS_VTABLE_UNPRIVILEGED | SD_BUS_VTABLE_METHOD_NO_REPLY),
        SD_BUS_VTABLE_END,
    };
    // Link paths count up from 1 and this object never hands out the same number twice.
    const std::string path = std::string(kBasePath) + "/link/" + std::to_string(m_nextPath++);
    auto* e = new Export{this, nullptr, {}, std::move(handlers)};
    if (sd_bus_add_object_vtable(m_bus, &e->slot, path.c_str(), kInterface, vtable, e) < 0) {
        delete e;
        return {};
    }
    m_exports[path] = e;
    return path;
}

void LiveLinkBus::unexport(const std::string& path)
{
    auto it = m_exports.find(path);
    // Unknown or already removed paths are ignored.
    if (it == m_exports.end()) return;
    // Releasing the slot unregisters the object, so no later call reaches the Export deleted next.
    sd_bus_slot_unref(it->second->slot);
    delete it->second;
    m_exports.erase(it);
}

int LiveLinkBus::handleInitiate(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
    auto* e = static_cast<Export*>(userdata);
    const char *sourceName = nullptr, *applicationName = nullptr, *itemKey = nullptr, *clientPath = nullptr;
    int r = sd_bus_message_read(m, "ssso", &sourceName, &applicationName, &itemKey, &clientPath);
    // A malformed message is answered with the read's negative result as the failure.
    if (r < 0) return r;
    const char* sender = sd_bus_message_get_sender(m);
    // Without a sender or a handler the call is refused with the LiveLink error name.
    if (!sender || !e->server.initiate) return sd_bus_error_set(error, kRefusedError, "No server");
    // The handler may reach back into the bus; copy everything first.
    const InitiateRequest request{sender, sourceName, applicationName, itemKey, clientPath};
    const std::string serverPath = e->server.initiate(request);
    // The handler's empty answer is a refusal; otherwise the reply carries the server link's path.
    if (serverPath.empty()) return sd_bus_error_set(error, kRefusedError, "The link was refused");
    return sd_bus_reply_method_return(m, "o", serverPath.c_str());
}

int LiveLinkBus::handleEdit(sd_bus_message* m, Export* e, bool refresh, sd_bus_error* error)
{
    const char* name = nullptr;
    int r = sd_bus_message_read(m, "s", &name);
    if (r < 0) return r;
    // One routine serves both edit calls; only the handler chosen differs.
    const auto& handler = refresh ? e->link.refreshEdit : e->link.requestEdit;
    // An empty answer means success and an empty reply; any text becomes the refusal message.
    const std::string refused = handler ? handler(name) : std::string("No link");
    if (!refused.empty()) return sd_bus_error_set(error, kRefusedError, refused.c_str());
    return sd_bus_reply_method_return(m, "");
}

int LiveLinkBus::handleRequestEdit(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
    return handleEdit(m, static_cast<Export*>(userdata), false, error);
}

int LiveLinkBus::handleRefreshEdit(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
    return handleEdit(m, static_cast<Export*>(userdata), true, error);
}

int LiveLinkBus::handleRemoteClose(sd_bus_message*, void* userdata, sd_bus_error*)
{
    auto* e = static_cast<Export*>(userdata);
    // Nothing is replied, since the caller sent it without expecting an answer.
    if (auto close = e->link.remoteClose) close();  // a copy: closing may unexport this object
    return 1;
}

int LiveLinkBus::handleNameOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*)
{
    auto* bus = static_cast<LiveLinkBus*>(userdata);
    const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
    // A signal that cannot be read is ignored.
    if (sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
    // A unique name that loses its owner is a connection that has gone.
    if (name && name[0] == ':' && newOwner && !*newOwner && bus->m_peerGone) bus->m_peerGone(name);
    return 0;
}

// --- Calls ---

bool LiveLinkBus::callInitiate(const std::string& busName, const std::string& sourceName,
                               const std::string& sourceApplicationName, const std::string& itemKey,
                               const std::string& clientPath, std::string& serverOwner, std::string& serverPath,
                               std::string& error)
{
    // Derived exactly as exportServer derives it, so a client reaches the server's object from the
    // bus name alone.
    const std::string objectPath =
        std::string(kBasePath) + "/server/" + busName.substr(std::string(kNamePrefix).size());
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error e{};  // SD_BUS_ERROR_NULL, which is a C compound literal
    // Each step runs only if the previous one succeeded; the call itself waits at most
    // kCallTimeoutUsec.
    bool ok = sd_bus_message_new_method_call(m_bus, &call, busName.c_str(), objectPath.c_str(), kInterface,
                                             "Initiate") >= 0 &&
              sd_bus_message_append(call, "ssso", sourceName.c_str(), sourceApplicationName.c_str(), itemKey.c_str(),
                                    clientPath.c_str()) >= 0 &&
              sd_bus_call(m_bus, call, kCallTimeoutUsec, &e, &reply) >= 0;
    const char* path = nullptr;
    // A reply without an object path counts as a failure.
    if (ok) ok = sd_bus_message_read(reply, "o", &path) >= 0 && path;
    if (ok) {
        serverPath = path;
        // The reply's sender is the server's unique name, which later edit and close calls address
        // directly.
        const char* sender = sd_bus_message_get_sender(reply);
        serverOwner = sender ? sender : "";
        ok = !serverOwner.empty();
    } else {
        // Reached for a failed call or an unreadable reply; sd-bus's own message is preferred over
        // the generic text.
        error = e.message ? e.message : "The server did not answer";
    }
    sd_bus_error_free(&e);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    // Other messages read during the blocking wait are handled on the next turn.
    dispatchSoon();
    return ok;
}

bool LiveLinkBus::callEdit(const std::string& owner, const std::string& path, bool refresh,
                           const std::string& pasteboardName, std::string& error)
{
    sd_bus_error e{};  // SD_BUS_ERROR_NULL, which is a C compound literal
    sd_bus_message* reply = nullptr;
    // Addressed to the owner's unique name and the path it returned, not to the well-known name.
    const int r = sd_bus_call_method(m_bus, owner.c_str(), path.c_str(), kInterface,
                                     refresh ? "RefreshEdit" : "RequestEdit", &e, &reply, "s", pasteboardName.c_str());
    if (r < 0) error = e.message ? e.message : "The peer did not answer";
    sd_bus_error_free(&e);
    sd_bus_message_unref(reply);
    dispatchSoon();
    return r >= 0;
}

void LiveLinkBus::sendRemoteClose(const std::string& owner, const std::string& path)
{
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(m_bus, &call, owner.c_str(), path.c_str(), kInterface, "RemoteCloseLink") >= 0) {
        // Marked as needing no reply, so the peer sends none and nothing waits here.
        sd_bus_message_set_expect_reply(call, 0);
        sd_bus_send(m_bus, call, nullptr);
        // Pushes the message out now instead of leaving it in the outgoing queue.
        sd_bus_flush(m_bus);
    }
    sd_bus_message_unref(call);
}
