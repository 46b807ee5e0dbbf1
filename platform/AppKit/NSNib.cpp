/*
 * Builds live objects from a JSON interface file and wires them together. The Loader indexes each
 * entry of "objects" by id. It hands entries with "keys" to a keyed unarchiver whose placeholders
 * call back into the loader, and makes each object once, on demand, so references may point
 * forward or back. Once all objects exist it places views, sets outlets, actions and bindings,
 * awakens objects, shows visible windows and collects the top-level objects. Any problem throws
 * Malformed, which loadFile catches along with other exceptions, logging one line and answering
 * NO.
 */
#include "AppKit/NSNib.h"

#include <map>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "AppKit/NSApplication.h"
#include "AppKit/NSBundleNibLoading.h"
#include "AppKit/NSNibAwaking.h"
#include "AppKit/NSScrollView.h"
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/FileSupport.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSException.h"
#include "Foundation/NSKeyValueBinding.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NestingDepth.h"

NS_CLASS_DEFINE(NSNib)

namespace {

using json = nlohmann::ordered_json;

// What loadNibNamed:owner: leaves alive for its owners.
std::vector<Id>& retainedTopLevelObjects()
{
    // Allocated once and never freed, so it survives static destruction; objects appended here
    // stay alive for the rest of the process.
    static auto* objects = new std::vector<Id>;
    return *objects;
}

// A problem in the file; reported in the single log line of a failed load.
struct Malformed {
    std::string what;
};

// Unwinds out of whatever Loader step is running straight to loadFile, which logs the message;
// nothing after the throw runs.
[[noreturn]] void malformed(const std::string& what) { throw Malformed{what}; }

// Chosen in readEntries by which member an entry has: "placeholder", else "window", then "view",
// then "keys", else plain (a class alone, made with init).
enum class Kind { placeholder, window, view, coded, plain };

// body points into the parsed document, which must outlive the Loader. made and making let
// objectFor return a finished object and notice an entry reached again while it is still being
// made.
struct Entry {
    const json* body = nullptr;
    Kind kind = Kind::plain;
    std::string className;
    bool made = false;
    bool making = false;
    Id object;
};

class Loader {
public:
    Loader(const json& document, const Id& owner)
        : m_document(document)
        , m_owner(owner)
    { }

    Ref<NSArray> load()
    {
        // The order matters: entries must be indexed before the unarchiver is built, the
        // unarchiver must exist before any coded object is made, views and connections need every
        // object, and awakeFromNib runs only once outlets are set, before any window is shown.
        readEntries();
        prepareUnarchiver();
        // Makes every entry in file order; an entry referenced earlier was already made on demand
        // and is just looked up.
        for (auto id : m_order) objectFor(id);
        placeViews();
        connect();
        awake();
        showWindows();
        return topLevelObjects();
    }

private:
    const json& m_document;
    Id m_owner;
    std::map<int64_t, Entry> m_entries;
    std::vector<int64_t> m_order;
    Ref<NSKeyedUnarchiver> m_unarchiver;

    static const json* member(const json& object, const char* name)
    {
        auto it = object.find(name);
        return it == object.end() ? nullptr : &*it;
    }

    void readEntries()
    {
        if (!m_document.is_object()) malformed("the document is not an object");
        const json* objects = member(m_document, "objects");
        if (!objects || !objects->is_array()) malformed("\"objects\" is missing or not an array");
        for (const json& e : *objects) {
            if (!e.is_object()) malformed("an object entry is not an object");
            const json* id = member(e, "id");
            // An id must be a nonzero integer; 0 and non-integers such as 2.5 are rejected.
            if (!id || !id->is_number_integer() || id->get<int64_t>() == 0)
                malformed("an object entry without a usable \"id\"");
            int64_t n = id->get<int64_t>();
            Entry entry;
            entry.body = &e;
            if (const json* p = member(e, "placeholder")) {
                if (!p->is_string()) malformed("object " + std::to_string(n) + ": the placeholder is not a string");
                entry.kind = Kind::placeholder;
                entry.className = p->get<std::string>();
                // Only these three placeholder names are accepted; make turns them into the owner,
                // NSApp and nil.
                if (entry.className != "owner" && entry.className != "firstResponder" &&
                    entry.className != "application")
                    malformed("object " + std::to_string(n) + ": unknown placeholder '" + entry.className + "'");
            } else {
                const json* cls = member(e, "class");
                if (!cls || !cls->is_string()) malformed("object " + std::to_string(n) + " has no class");
                entry.className = cls->get<std::string>();
                // The first member found decides the kind, so an entry with both "view" and "keys"
                // is made as a view and its keys are ignored.
                if (member(e, "window")) entry.kind = Kind::window;
                else if (member(e, "view")) entry.kind = Kind::view;
                else if (member(e, "keys")) entry.kind = Kind::coded;
                else entry.kind = Kind::plain;
            }
            // A repeated id is fatal rather than overwriting the earlier entry, so each id names
            // exactly one object.
            if (!m_entries.emplace(n, std::move(entry)).second)
                malformed("object id " + std::to_string(n) + " appears twice");
            m_order.push_back(n);
        }
    }

    // The unarchiver decodes the coded entries; every other entry reaches it
    // as a placeholder that this loader resolves, so a coded object may refer
    // to a window, a custom view or the owner.
    void prepareUnarchiver()
    {
        json doc = json::object();
        doc["objects"] = json::array();
        for (auto id : m_order) {
            const Entry& e = m_entries[id];
            if (e.kind == Kind::coded) {
                json copy = json::object();
                copy["id"] = id;
                copy["class"] = e.className;
                copy["keys"] = (*e.body)["keys"];
                doc["objects"].push_back(std::move(copy));
            } else {
                // Each non-coded entry becomes a placeholder named "#" plus its id; the resolver
                // below strips the "#" and makes it, so object 7 resolves through "#7" to
                // objectFor(7).
                doc["objects"].push_back(json{{"id", id}, {"placeholder", "#" + std::to_string(id)}});
            }
        }
        m_unarchiver = NSKeyedUnarchiver::unarchiverForReadingWithJSON(std::move(doc));
        m_unarchiver->setPlaceholderResolver(
            [this](const std::string& name) -> Id { return objectFor(std::stoll(name.substr(1))); });
    }

    Id objectFor(int64_t id)
    {
        auto it = m_entries.find(id);
        if (it == m_entries.end()) malformed("no object has id " + std::to_string(id));
        Entry& e = it->second;
        if (e.made) return e.object;
        // A coded entry re-entered while it is made is handed to the unarchiver again instead of
        // being rejected; any other re-entry is treated as a self-reference and fails.
        if (e.making && e.kind != Kind::coded)
            malformed("object " + std::to_string(id) + " refers to itself while it is made");
        // making is never cleared; that is harmless because made is checked first on every later
        // call.
        e.making = true;
        e.object = make(id, e);
        e.made = true;
        return e.object;
    }

    Id make(int64_t id, const Entry& e)
    {
        if (e.kind == Kind::placeholder) {
            if (e.className == "owner") return m_owner;
            if (e.className == "application") return Id(NSApp);
            return nullptr;  // the first responder: a nil target
        }
        if (e.kind == Kind::coded) {
            // The unarchiver decodes the entry's keys, resolving any "#id" placeholder through
            // objectFor; a nil result is fatal.
            Id object = m_unarchiver->objectWithID(id);
            if (!object) malformed("object " + std::to_string(id) + " decoded as nil");
            return object;
        }
        const NSClass* cls = NSClass::named(e.className);
        if (!cls) malformed("object " + std::to_string(id) + ": unknown class '" + e.className + "'");
        // Windows and views are only allocated here and then initialized by their own designated
        // initializers; every other class gets plain init.
        Id instance = cls->allocInstance();
        if (!instance) malformed("object " + std::to_string(id) + ": class '" + e.className + "' cannot be made");
        if (e.kind == Kind::window) return makeWindow(id, instance, (*e.body)["window"]);
        if (e.kind == Kind::view) return makeView(id, instance, (*e.body)["view"]);
        Id object = instance->init();
        if (!object) malformed("object " + std::to_string(id) + ": init answered nil");
        return object;
    }

    // Reads {"$rect": [x, y, w, h]} with exactly four numbers: {"$rect": [0, 0, 480, 360]} gives a
    // rect at the origin, 480 wide and 360 high.
    static NSRect rectValue(const json* v, const std::string& what)
    {
        const json* r = v && v->is_object() ? member(*v, "$rect") : nullptr;
        if (!r || !r->is_array() || r->size() != 4) malformed(what + " is not a {\"$rect\": [x, y, w, h]}");
        for (auto& n : *r)
            if (!n.is_number()) malformed(what + " has a non-number");
        return NSMakeRect((*r)[0].get<double>(), (*r)[1].get<double>(), (*r)[2].get<double>(), (*r)[3].get<double>());
    }

    // Answers the fallback only when the member is absent; a member of the wrong type is fatal,
    // never silently replaced. Any T other than bool and std::string must be an integer in the
    // file.
    template <class T> static T valueOr(const json& object, const char* name, T fallback)
    {
        const json* v = member(object, name);
        if (!v) return fallback;
        if constexpr (std::is_same_v<T, bool>) {
            if (!v->is_boolean()) malformed(std::string("\"") + name + "\" is not a boolean");
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!v->is_string()) malformed(std::string("\"") + name + "\" is not a string");
        } else {
            if (!v->is_number_integer()) malformed(std::string("\"") + name + "\" is not an integer");
        }
        return v->get<T>();
    }

    Id makeWindow(int64_t id, const Id& instance, const json& spec)
    {
        auto* window = dynamic_cast<NSWindow*>(instance.get());
        if (!window || !spec.is_object()) malformed("object " + std::to_string(id) + " is not a window");
        NSRect rect = rectValue(member(spec, "contentRect"), "object " + std::to_string(id) + "'s contentRect");
        // Missing members default to a titled, buffered, deferred window.
        auto style = NSUInteger(valueOr<int64_t>(spec, "styleMask", NSTitledWindowMask));
        auto backing = NSBackingStoreType(valueOr<int64_t>(spec, "backing", NSBackingStoreBuffered));
        bool defer = valueOr<bool>(spec, "defer", true);
        Ref<NSWindow> made = window->initWithContentRect(rect, style, backing, defer);
        if (!made) malformed("object " + std::to_string(id) + ": the window's init answered nil");
        // The title is set only when the file names one, leaving the window's own default
        // otherwise.
        if (member(spec, "title"))
            made->setTitle(NSString::stringWithUTF8String(valueOr<std::string>(spec, "title", "")));
        // A titled window goes where a desktop puts new windows unless a
        // saved frame or the program says otherwise.
        if (made->styleMask() & NSTitledWindowMask) made->setPlacesItselfWhenShown(true);
        // The frame the user left the window at wins over the file's.
        if (member(spec, "frameAutosaveName"))
            made->setFrameAutosaveName(
                NSString::stringWithUTF8String(valueOr<std::string>(spec, "frameAutosaveName", "")));
        return made;
    }

    Id makeView(int64_t id, const Id& instance, const json& spec)
    {
        auto* view = dynamic_cast<NSView*>(instance.get());
        if (!view || !spec.is_object()) malformed("object " + std::to_string(id) + " is not a view");
        Ref<NSView> made =
            view->initWithFrame(rectValue(member(spec, "frame"), "object " + std::to_string(id) + "'s frame"));
        if (!made) malformed("object " + std::to_string(id) + ": initWithFrame answered nil");
        // autoresizingMask is applied only when present; hidden defaults to false, so views show
        // unless the file says otherwise.
        if (member(spec, "autoresizingMask"))
            made->setAutoresizingMask(NSUInteger(valueOr<int64_t>(spec, "autoresizingMask", 0)));
        if (valueOr<bool>(spec, "hidden", false)) made->setHidden(true);
        return made;
    }

    // Reads {"$ref": id} and makes the referenced object if needed; a reference to the
    // firstResponder placeholder answers nil.
    Id reference(const json* v, const std::string& what)
    {
        const json* r = v && v->is_object() ? member(*v, "$ref") : nullptr;
        if (!r || !r->is_number_integer()) malformed(what + " is not a {\"$ref\": id}");
        return objectFor(r->get<int64_t>());
    }

    Ref<NSView> viewReference(const json* v, const std::string& what)
    {
        // A nil reference fails the cast too, so a content view or subview can never be the
        // firstResponder placeholder.
        auto view = dynamic_ref_cast<NSView>(reference(v, what));
        if (!view) malformed(what + " is not a view");
        return view;
    }

    void placeViews()
    {
        for (auto id : m_order) {
            Entry& e = m_entries[id];
            std::string name = "object " + std::to_string(id);
            // A window's or view's settings live under its "window" or "view" member; other
            // entries keep theirs, such as "subviews", at the top of the entry.
            const json* spec = e.kind == Kind::window ? member(*e.body, "window")
                               : e.kind == Kind::view ? member(*e.body, "view")
                                                      : e.body;
            // Windows take only a content view here; a "subviews" member of a window spec is
            // ignored.
            if (e.kind == Kind::window) {
                if (const json* content = member(*spec, "contentView"))
                    static_ref_cast<NSWindow>(e.object)->setContentView(
                        viewReference(content, name + "'s contentView"));
                continue;
            }
            const json* subviews = e.kind == Kind::placeholder ? nullptr : member(*spec, "subviews");
            if (!subviews) continue;
            auto parent = dynamic_ref_cast<NSView>(e.object);
            if (!parent || !subviews->is_array()) malformed(name + ": subviews need a view and an array");
            for (const json& s : *subviews) parent->addSubview(viewReference(&s, name + "'s subview"));
        }
    }

    // Only outlets the class table names: a property of the same name is not
    // one, so a file cannot set what its class does not offer to files.
    static void setOutlet(const Id& source, const std::string& outlet, const Id& destination)
    {
        // An unknown outlet name is fatal, stopping the load rather than skipping the connection.
        const auto* setter = source->realClass().outletFor(outlet);
        if (!setter) malformed("the class " + source->realClass().name() + " has no outlet \"" + outlet + "\"");
        (*setter)(source.get(), destination);
    }

    // Integers are tested before other numbers, so 3 becomes an integer NSNumber and 3.5 a double;
    // null answers nil, which connect then leaves out of the options.
    static Id optionValue(const json& v)
    {
        if (v.is_string()) return NSString::stringWithUTF8String(v.get<std::string>());
        if (v.is_boolean()) return NSNumber::numberWithBool(v.get<bool>());
        if (v.is_number_integer()) return NSNumber::numberWithInteger(v.get<int64_t>());
        if (v.is_number()) return NSNumber::numberWithDouble(v.get<double>());
        if (v.is_null()) return nullptr;
        malformed("a binding option is not a string, number, boolean or null");
    }

    // Each connection is classified by the first of "outlet", "action" and "binding" it contains;
    // members of the other kinds are then ignored.
    void connect()
    {
        const json* connections = member(m_document, "connections");
        if (!connections) return;
        if (!connections->is_array()) malformed("\"connections\" is not an array");
        for (const json& c : *connections) {
            if (!c.is_object()) malformed("a connection is not an object");
            Id source = reference(member(c, "source"), "a connection's source");
            // A source resolving to nil, such as the firstResponder placeholder, cannot receive
            // anything and is fatal.
            if (!source) malformed("a connection's source is nil");
            if (member(c, "outlet")) {
                setOutlet(source, valueOr<std::string>(c, "outlet", ""),
                          reference(member(c, "destination"), "an outlet's destination"));
            } else if (member(c, "action")) {
                // The target may resolve to nil through the firstResponder placeholder; target and
                // action are then set by key-value coding, the action as a string.
                Id target = reference(member(c, "target"), "an action's target");
                source->setValueForKey(target, "target"_ns);
                source->setValueForKey(NSString::stringWithUTF8String(valueOr<std::string>(c, "action", "")),
                                       "action"_ns);
            } else if (member(c, "binding")) {
                auto options = NSMutableDictionary::make<NSMutableDictionary>();
                if (const json* o = member(c, "options")) {
                    if (!o->is_object()) malformed("binding options are not an object");
                    for (auto& [key, value] : o->items())
                        if (Id v = optionValue(value)) options->setObject(v, NSString::stringWithUTF8String(key));
                }
                auto binding = NSString::stringWithUTF8String(valueOr<std::string>(c, "binding", ""));
                Id observed = reference(member(c, "to"), "a binding's object");
                source->bind(binding, observed, NSString::stringWithUTF8String(valueOr<std::string>(c, "keyPath", "")),
                             options);
                // The owner keeps what the file made: a strong reference back
                // from a binding would keep both alive for ever.
                if (observed && observed == m_owner) NSBindingHoldsObservedWeakly(source, binding);
            } else {
                malformed("a connection is neither an outlet, an action nor a binding");
            }
        }
    }

    // Tries NSResponder, then NSNibAwaking, then a dynamic awakeFromNib selector, calling at most
    // one of them per object.
    static void awaken(const Id& object)
    {
        if (auto* responder = dynamic_cast<NSResponder*>(object.get())) return responder->awakeFromNib();
        if (auto* awaking = dynamic_cast<NSNibAwaking*>(object.get())) return awaking->awakeFromNib();
        if (object->respondsToSelector("awakeFromNib")) object->performSelector("awakeFromNib");
    }

    void awake()
    {
        // The set keeps an object that several entries resolve to from being awakened twice; the
        // owner is appended last so it wakes after everything the file made.
        std::set<NSObject*> done;
        std::vector<Id> objects;
        for (auto id : m_order) {
            const Entry& e = m_entries[id];
            // Placeholders are skipped here, so the owner is awakened only through the append
            // below and NSApp not at all.
            if (e.kind != Kind::placeholder && e.object) objects.push_back(e.object);
        }
        if (m_owner) objects.push_back(m_owner);
        for (auto& object : objects)
            if (done.insert(object.get()).second) awaken(object);
    }

    void showWindows()
    {
        for (auto id : m_order) {
            const Entry& e = m_entries[id];
            // Only windows whose spec sets visibleAtLaunch to true are shown; it defaults to
            // false.
            if (e.kind != Kind::window || !valueOr<bool>((*e.body)["window"], "visibleAtLaunch", false)) continue;
            auto window = static_ref_cast<NSWindow>(e.object);
            // A window that cannot become key is still ordered front, just without taking key
            // status.
            if (window->canBecomeKeyWindow()) window->makeKeyAndOrderFront(nullptr);
            else window->orderFront(nullptr);
        }
    }

    Ref<NSArray> topLevelObjects()
    {
        std::vector<Id> objects;
        // An explicit "topLevelObjects" list wins, and references resolving to nil are dropped
        // from it; without one, windows and plain objects count, but views and coded objects do
        // not.
        if (const json* top = member(m_document, "topLevelObjects")) {
            if (!top->is_array()) malformed("\"topLevelObjects\" is not an array");
            for (const json& r : *top)
                if (Id o = reference(&r, "a top-level object")) objects.push_back(o);
        } else {
            for (auto id : m_order) {
                const Entry& e = m_entries[id];
                if (e.kind == Kind::window || e.kind == Kind::plain) objects.push_back(e.object);
            }
        }
        return NSArray::arrayWithVector(std::move(objects));
    }
};

bool loadFile(const Ref<NSString>& path, const Id& owner, Ref<NSArray>* topLevelObjects)
{
    std::string file = path ? path->UTF8String() : std::string();
    std::vector<uint8_t> bytes;
    // A nonzero result is an error code, turned into text by errnoText for the log line.
    if (int error = FileSupport::readFile(file, bytes)) {
        NSLog("Could not read the interface file %s: %s", file.c_str(), FileSupport::errnoText(error).c_str());
        return false;
    }
    // Copying and walking the document recurse; a deeper file is damaged.
    const std::string content(bytes.begin(), bytes.end());
    if (NestingDepth::jsonExceeds(content)) {
        NSLog("The interface file %s is malformed: its values are nested more than %d deep", file.c_str(),
              static_cast<int>(NestingDepth::maximum));
        return false;
    }
    // Parsing with exceptions turned off yields a discarded value on bad JSON instead of throwing.
    json document = json::parse(content, nullptr, false);
    if (document.is_discarded()) {
        NSLog("The interface file %s is not valid JSON", file.c_str());
        return false;
    }
    try {
        Loader loader(document, owner);
        Ref<NSArray> top = loader.load();
        // With a caller array the caller holds the top-level objects; without one they go to the
        // process-wide list so they are not released when the loader goes away.
        if (topLevelObjects) *topLevelObjects = top;
        else
            for (auto& o : top->objects()) retainedTopLevelObjects().push_back(o);
        return true;
    } catch (const Malformed& m) {
        NSLog("The interface file %s is malformed: %s", file.c_str(), m.what.c_str());
    } catch (const NSException& e) {
        NSLog("The interface file %s could not be loaded: %@", file.c_str(), e.reason());
    } catch (const std::exception& e) {
        NSLog("The interface file %s could not be loaded: %s", file.c_str(), e.what());
    }
    return false;
}

}

Ref<NSString> NSNib::pathForNibNamed(const Ref<NSString>& name, const Ref<NSBundle>& bundle)
{
    // A nil bundle means the main bundle; a nil or empty name answers nil before any lookup.
    Ref<NSBundle> b = bundle ? bundle : NSBundle::mainBundle();
    if (!b || !name || name->length() == 0) return nullptr;
    // The Interface subdirectory is searched first, then the bundle's top level: "MainMenu" finds
    // Interface/MainMenu.json before MainMenu.json.
    if (auto path = b->pathForResource(name, "json"_ns, "Interface"_ns)) return path;
    return b->pathForResource(name, "json"_ns);
}

Ref<NSNib> NSNib::initWithNibNamed(const Ref<NSString>& name, const Ref<NSBundle>& bundle)
{
    m_path = pathForNibNamed(name, bundle);
    // A missing file is reported here, at init, and answers nil.
    if (!m_path) {
        NSLog("No interface file named %@", name ? name : ""_ns);
        return nullptr;
    }
    return Ref<NSNib>(this);
}

Ref<NSNib> NSNib::initWithContentsOfFile(const Ref<NSString>& path)
{
    // The path is not checked here; a missing or unreadable file only shows when
    // instantiateWithOwner reads it.
    m_path = path;
    return m_path ? Ref<NSNib>(this) : nullptr;
}

bool NSNib::instantiateWithOwner(const Id& owner, Ref<NSArray>* topLevelObjects)
{
    // Each call rereads and reparses the file and makes a fresh set of objects.
    return loadFile(m_path, owner, topLevelObjects);
}

namespace {

std::mutex g_testLoaderLock;

NSBundleExt::NibLoaderForTesting& testLoader()
{
    static auto* loader = new NSBundleExt::NibLoaderForTesting;
    return *loader;
}

}

void NSBundleExt::setNibLoaderForTesting(NibLoaderForTesting loader)
{
    std::lock_guard guard(g_testLoaderLock);
    testLoader() = std::move(loader);
}

bool NSBundleExt::loadNibNamed(const Ref<NSString>& name, const Id& owner)
{
    // The loader is copied under the lock and called after releasing it, so a loader that itself
    // calls setNibLoaderForTesting cannot deadlock.
    NibLoaderForTesting standIn;
    {
        std::lock_guard guard(g_testLoaderLock);
        standIn = testLoader();
    }
    // When a test loader is set it replaces the file load entirely; a nil name answers NO without
    // calling it.
    if (standIn) return name && standIn(name, owner);
    auto nib = NSObject::alloc<NSNib>()->initWithNibNamed(name, nullptr);
    // The owner gets no array, so the top-level objects go to the process-wide list.
    return nib && nib->instantiateWithOwner(owner, nullptr);
}
