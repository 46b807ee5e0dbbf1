/*
 * A process-wide registry maps names to class records under a shared_mutex: registration writes
 * exclusively and lookups read shared. NS_CLASS_DEFINE registers a record from a static
 * initializer. NSClassCollectRegistrations wraps a library load so that new names and clashing
 * names during it are collected instead of raising. The file also walks the superclass chain to
 * find actions, properties and outlets, and runs class initialisation once.
 */
#include "Foundation/NSClass.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "Foundation/NSClassLoading.h"
#include "Foundation/NSException.h"
#include "Foundation/NSString.h"
#include "Foundation/URLLoadingAvailability.h"

namespace {
struct Registry {
    std::shared_mutex lock;
    std::unordered_map<std::string, NSClass*> byName;
};
Registry& registry()
{
    // The registry is created on first use, so a static initializer in any file can reach it. It
    // is never deleted, so it outlives static destruction.
    static auto* r = new Registry;
    return *r;
}

// The collection of the load in progress, if any; loads hold loadLock.
std::recursive_mutex& loadLock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}
NSClassRegistrations* g_collecting = nullptr;
}

void NSClass::registerClass(NSClass& cls)
{
    Registry& r = registry();
    std::unique_lock lock(r.lock);
    auto [it, inserted] = r.byName.emplace(cls.name(), &cls);
    // Registering the same record twice does nothing. Only a different record under a taken name
    // is a clash.
    if (!inserted && it->second != &cls) {
        // Raising here would unwind through the dynamic loader.
        if (g_collecting) return g_collecting->refused.push_back(cls.name());
        NSException::raise(NSInternalInconsistencyException, "class " + cls.name() + " already exists");
    }
    // Only names added during this load are reported as registered.
    if (inserted && g_collecting) g_collecting->registered.push_back(&cls);
}

NSClassRegistrations NSClassCollectRegistrations(const std::function<void()>& load)
{
    std::lock_guard guard(loadLock());
    NSClassRegistrations collected;
    // Saving the outer pointer lets a nested load on the same thread (the mutex is recursive) hand
    // collection back to the enclosing one.
    NSClassRegistrations* outer = g_collecting;
    g_collecting = &collected;
    try {
        load();
    } catch (...) {
        // The pointer is restored before rethrowing, so later registrations never write into the
        // destroyed local.
        g_collecting = outer;
        throw;
    }
    g_collecting = outer;
    return collected;
}

const NSClass* NSClass::named(const std::string& name)
{
    Registry& r = registry();
    std::shared_lock lock(r.lock);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

bool NSClass::isSubclassOf(const NSClass& other) const
{
    // The chain starts at this class, so a class counts as a subclass of itself.
    for (const NSClass* c = this; c; c = c->m_superclass)
        if (c == &other) return true;
    return false;
}

void NSClass::initializeOnce() const
{
    std::call_once(m_initOnce, [this] {
        // ensureInitialized on the superclass runs its own chain first, so initialisation goes
        // from the root down.
        if (m_superclass) m_superclass->ensureInitialized();
        if (m_initialize) m_initialize();
    });
    // This release pairs with the acquire load in ensureInitialized. The flag is set only after
    // call_once returns; if initialize throws, call_once lets a later call try again.
    m_initialized.store(true, std::memory_order_release);
}

Id NSClass::allocInstance() const
{
    // A class without an allocator yields nil and is not initialised.
    if (!m_alloc) return nullptr;
    ensureInitialized();
    return m_alloc();
}

Id NSClass::newInstance() const
{
    Id object = allocInstance();
    return object ? object->init() : nullptr;
}

const NSClass::Action* NSClass::actionFor(const SEL& selector) const
{
    for (const NSClass* c = this; c; c = c->m_superclass) {
        auto it = c->m_actions.find(selector);
        if (it == c->m_actions.end()) continue;
        // An entry without a method withdraws what the superclasses offer:
        // instances of the class do not respond to the selector.
        return it->second.invoke ? &it->second : nullptr;
    }
    return nullptr;
}

void NSClass::addCategoryAction(const SEL& selector, int arity,
                                std::function<Id(NSObject*, const Id&, const Id&)> invoke)
{
    // operator[] replaces this class's own entry for the selector; superclass entries stay but are
    // shadowed.
    m_actions[selector] = {arity, std::move(invoke)};
}

void NSClass::addCategoryProperty(const std::string& key, Property property)
{
    m_properties[key] = std::move(property);
}

const NSClass::Property* NSClass::propertyFor(const std::string& key) const
{
    for (const NSClass* c = this; c; c = c->m_superclass) {
        auto it = c->m_properties.find(key);
        if (it != c->m_properties.end()) return &it->second;
    }
    return nullptr;
}

const NSClass::OutletSetter* NSClass::outletFor(const std::string& name) const
{
    for (const NSClass* c = this; c; c = c->m_superclass) {
        auto it = c->m_outlets.find(name);
        if (it != c->m_outlets.end()) return &it->second;
    }
    return nullptr;
}

std::vector<std::string> NSClass::propertyNames() const
{
    std::vector<std::string> names;
    // This class's keys come first, then each superclass's keys in map order. A key defined at two
    // levels appears twice.
    for (const NSClass* c = this; c; c = c->m_superclass)
        for (auto& [key, _] : c->m_properties) names.push_back(key);
    return names;
}

const NSClass* NSClassFromString(const Ref<NSString>& name)
{
    if (!name) return nullptr;
    std::string text = name->UTF8String();
    // Tests can make the URL loading classes look absent.
    if (URLLoadingHidesClassNamed(text)) return nullptr;
    return NSClass::named(text);
}

Ref<NSString> NSStringFromClass(const NSClass& cls) { return NSString::stringWithUTF8String(cls.name()); }
