// Bindings: a record per (bound object, binding name) that owns one key-path
// observation of the observed object and pushes each new value, transformed,
// into the bound object.
#include "Foundation/NSKeyValueBinding.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSException.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSValueTransformer.h"

// Each name maps to one marker that lives for the whole process, so the three markers can be
// compared by identity.
NS_CLASS_DEFINE(NSBindingSelectionMarker)

Ref<NSBindingSelectionMarker> NSBindingSelectionMarker::markerNamed(const char* name)
{
    static std::mutex lock;
    // The map is allocated and never destroyed, so the markers stay valid while other static
    // objects are destroyed at exit.
    static auto* markers = new std::map<std::string, Ref<NSBindingSelectionMarker>>;
    std::lock_guard guard(lock);
    // operator[] inserts an empty Ref the first time a name is seen, and the check below fills it,
    // so repeated calls with the same name return the same marker.
    Ref<NSBindingSelectionMarker>& marker = (*markers)[name];
    if (!marker) {
        marker = alloc<NSBindingSelectionMarker>();
        marker->m_name = NSString::stringWithUTF8String(name);
    }
    return marker;
}

bool NSIsControllerMarker(const Id& object)
{
    // Compares by identity, not isEqual, so only the shared marker objects match; nil gives NO.
    return object &&
           (object == NSNoSelectionMarker || object == NSMultipleValuesMarker || object == NSNotApplicableMarker);
}

namespace {

// Only its address is used, as the observation context; its value is never read.
int g_bindingContext;  // the context of every binding's observation

// Observes the bound key path for one binding and pushes values into the
// bound object. The bound object's record owns it; the observation holds it
// weakly, so dropping the record ends the observation.
class BindingObserver : public NSObject {
    NS_OBJECT(BindingObserver, NSObject)
protected:
    BindingObserver() = default;

public:
    // Weak, so a binding never keeps the bound object alive; push does nothing once it has died.
    Weak<NSObject> bound;
    Ref<NSString> binding;
    Id observedStrong;  // nil when the object is bound to itself
    Weak<NSObject> observed;
    Ref<NSString> keyPath;
    Ref<NSDictionary> options;
    Ref<NSValueTransformer> transformer;
    // Cleared when the record leaves the table, so a push that comes after unbind, rebinding or
    // death changes nothing, even while someone still holds the record.
    std::atomic<bool> active{true};

    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>&, const Id&, const Ref<NSDictionary>& change,
                                                     void*) override
    {
        push(change);
    }

    // bind calls this with no change dictionary, which makes offerOrderedChange decline, so the
    // first push always sets the whole value.
    void push(const Ref<NSDictionary>& change = nullptr)
    {
        if (!active) return;
        Id target = bound.get();
        Id source = observed.get();
        if (!target || !source) return;
        // The value is read again from the source instead of being taken from the change
        // dictionary, so it reflects the current state of the key path.
        Id value = present(source->valueForKeyPath(keyPath));
        if (offerOrderedChange(target, value, change)) return;
        // A scalar property cannot take nil; a missing value reads as 0 / NO.
        if (!value) {
            // Looks up the binding name as a property of the bound object's actual class. For
            // example, a scalar property named "enabled" that receives nil gets NSNumber 0
            // instead.
            const NSClass::Property* p = target->realClass().propertyFor(binding->UTF8String());
            if (p && p->scalar) value = NSNumber::numberWithInteger(0);
        }
        target->setValueForKey(value, binding);
    }

private:
    bool offerOrderedChange(const Id& target, const Id& value, const Ref<NSDictionary>& change) const
    {
        auto* receiver = dynamic_cast<NSBindingChangeReceiver*>(target.get());
        // The change is offered only when the target adopts NSBindingChangeReceiver, a change
        // dictionary exists and no transformer is set.
        if (!receiver || !change || transformer) return false;
        auto kind = dynamic_ref_cast<NSNumber>(change->objectForKey(NSKeyValueChangeKindKey));
        auto indexes = dynamic_ref_cast<NSIndexSet>(change->objectForKey(NSKeyValueChangeIndexesKey));
        // Kinds below insertion, such as a plain setting change, and changes without an index set
        // fall back to setting the whole value.
        if (!kind || !indexes || kind->unsignedIntegerValue() < NSKeyValueChangeInsertion) return false;
        // The receiver's answer decides: false falls through to setValueForKey in push.
        return receiver->takeBoundChange(binding, value, kind->unsignedIntegerValue(), indexes);
    }

    Id present(const Id& raw) const
    {
        // The multiple-values marker becomes the placeholder option, or nil when none is given.
        // Markers are never passed to the transformer.
        if (raw == NSMultipleValuesMarker)
            return options ? options->objectForKey(NSMultipleValuesPlaceholderBindingOption) : nullptr;
        if (NSIsControllerMarker(raw)) return nullptr;
        return transformer ? transformer->transformedValue(raw) : raw;
    }
};

}

NS_CLASS_DEFINE(BindingObserver)

namespace {

struct Exposed {
    std::mutex lock;
    // The binding names registered by exposeBinding, listed for each class in the order they were
    // first exposed.
    std::unordered_map<const NSClass*, std::vector<Ref<NSString>>> byClass;
};

Exposed& exposed()
{
    static auto* e = new Exposed;
    return *e;
}

struct Bindings {
    std::mutex lock;
    // Keyed by the bound object's address. Because bind removes any same-named record before
    // adding, each name has at most one record per object.
    std::unordered_map<const NSObject*, std::vector<Ref<BindingObserver>>> byObject;
};

Bindings& bindings()
{
    static auto* b = new Bindings;  // objects die during process exit too
    return *b;
}

// Live binding records; zero lets every death skip the table.
std::atomic<size_t> g_bindings{0};

Ref<BindingObserver> findRecord(const NSObject* object, const Ref<NSString>& binding)
{
    // When no bindings exist, the check skips the lock and the lookup.
    if (!binding || g_bindings.load(std::memory_order_acquire) == 0) return nullptr;
    Bindings& b = bindings();
    std::lock_guard lock(b.lock);
    auto it = b.byObject.find(object);
    if (it == b.byObject.end()) return nullptr;
    for (const auto& record : it->second)
        if (record->binding->isEqualToString(binding)) return record;
    return nullptr;
}

// Takes the record out of the table; the caller drops it outside the lock,
// which ends its observation.
Ref<BindingObserver> removeRecord(const NSObject* object, const Ref<NSString>& binding)
{
    if (!binding || g_bindings.load(std::memory_order_acquire) == 0) return nullptr;
    Ref<BindingObserver> removed;
    Bindings& b = bindings();
    std::lock_guard lock(b.lock);
    auto it = b.byObject.find(object);
    if (it == b.byObject.end()) return nullptr;
    auto match = std::find_if(it->second.begin(), it->second.end(),
                              [&](const auto& record) { return record->binding->isEqualToString(binding); });
    if (match == it->second.end()) return nullptr;
    removed = *match;
    it->second.erase(match);
    // An object left with no bindings loses its entry, so KeyValueBindingObjectDying finds nothing
    // for it.
    if (it->second.empty()) b.byObject.erase(it);
    // Decrements the count by exactly one, matching the single record that was erased.
    g_bindings.fetch_sub(1, std::memory_order_acq_rel);
    removed->active = false;
    return removed;
}

Ref<NSValueTransformer> transformerFor(const Ref<NSDictionary>& options)
{
    if (!options) return nullptr;
    // A transformer object wins over a name; an unknown name raises instead of binding with no
    // transformer.
    if (auto t = dynamic_ref_cast<NSValueTransformer>(options->objectForKey(NSValueTransformerBindingOption))) return t;
    auto name = dynamic_ref_cast<NSString>(options->objectForKey(NSValueTransformerNameBindingOption));
    if (!name) return nullptr;
    auto t = NSValueTransformer::valueTransformerForName(name);
    if (!t)
        NSException::raise(NSInvalidArgumentException, "Cannot find value transformer with name " + name->UTF8String());
    return t;
}

}

void NSObject::exposeBinding(const NSClass& cls, const Ref<NSString>& binding)
{
    if (!binding) return;
    Exposed& e = exposed();
    std::lock_guard lock(e.lock);
    auto& names = e.byClass[&cls];
    // Names already present, compared by string equality, are ignored. A copy of the name is
    // stored.
    if (std::none_of(names.begin(), names.end(), [&](const Ref<NSString>& n) { return n->isEqualToString(binding); }))
        names.push_back(static_ref_cast<NSString>(binding->copy()));
}

Ref<NSArray> NSObject::exposedBindings() const
{
    std::vector<const NSClass*> chain;
    // Collects the chain from the real class up to the root. It is walked in reverse below, so a
    // name exposed by both a base class and a subclass appears once, at the base class's position.
    // For example, base ["value"] plus subclass ["value","enabled"] gives ["value","enabled"].
    for (const NSClass* c = &realClass(); c; c = c->superclass()) chain.push_back(c);
    std::vector<Id> names;
    Exposed& e = exposed();
    std::lock_guard lock(e.lock);
    // Superclasses' bindings first.
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
        auto it = e.byClass.find(*c);
        if (it == e.byClass.end()) continue;
        for (const Ref<NSString>& name : it->second)
            if (std::none_of(names.begin(), names.end(), [&](const Id& n) { return n->isEqual(name.get()); }))
                names.push_back(name);
    }
    return NSArray::arrayWithVector(std::move(names));
}

void NSBindingHoldsObservedWeakly(const Id& bound, const Ref<NSString>& binding)
{
    if (!bound) return;
    // Declared before the guard, so it is destroyed after the mutex is unlocked. Dropping the
    // observed object can run KeyValueBindingObjectDying, which takes the same lock.
    Id released;  // dropped outside the lock
    Bindings& b = bindings();
    std::lock_guard lock(b.lock);
    auto it = b.byObject.find(bound.get());
    if (it == b.byObject.end()) return;
    for (const auto& record : it->second)
        if (record->binding->isEqualToString(binding)) released = std::move(record->observedStrong);
}

const NSClass* NSObject::valueClassForBinding(const Ref<NSString>&) const { return nullptr; }

void NSObject::bind(const Ref<NSString>& binding, const Id& observable, const Ref<NSString>& keyPath,
                    const Ref<NSDictionary>& options)
{
    if (!binding || !observable || !keyPath)
        NSException::raise(NSInvalidArgumentException,
                           "-[" + realClass().name() +
                               " bind:toObject:withKeyPath:options:]: binding, object and key path must not be nil");
    auto record = alloc<BindingObserver>();
    record->bound = this;
    record->binding = static_ref_cast<NSString>(binding->copy());
    record->observed = observable;
    // An object bound to itself is not retained by its own record, because that would keep it
    // alive.
    if (observable.get() != this) record->observedStrong = observable;
    record->keyPath = static_ref_cast<NSString>(keyPath->copy());
    record->options = options ? static_ref_cast<NSDictionary>(options->copy()) : NSDictionary::dictionary();
    record->transformer = transformerFor(options);

    // Any earlier binding with this name is taken out first. It is held in replaced and dropped
    // when bind returns, outside the lock.
    Ref<BindingObserver> replaced = removeRecord(this, binding);
    // With options 0 the notification carries no old or new value; push reads the value itself.
    observable->addObserver(record, record->keyPath, 0, &g_bindingContext);
    {
        Bindings& b = bindings();
        std::lock_guard lock(b.lock);
        b.byObject[this].push_back(record);
        // The count rises under the same lock that adds the record, so findRecord and removeRecord
        // never see it at zero while the record is present.
        g_bindings.fetch_add(1, std::memory_order_acq_rel);
    }
    try {
        record->push();
    } catch (...) {
        // A failed first push removes the new record and rethrows, so the object is left with no
        // binding of this name; a replaced earlier binding is not restored.
        removeRecord(this, binding);
        throw;
    }
}

// The returned record is dropped immediately, outside the lock, which ends its observation.
// Nothing happens when no such binding exists.
void NSObject::unbind(const Ref<NSString>& binding) { removeRecord(this, binding); }

Ref<NSDictionary> NSObject::infoForBinding(const Ref<NSString>& binding) const
{
    Ref<BindingObserver> record = findRecord(this, binding);
    if (!record) return nullptr;
    Id observed = record->observed.get();
    // When the binding holds its observed object weakly and that object has died, the binding
    // reports no information.
    if (!observed) return nullptr;
    return NSDictionary::dictionaryWithEntries(
        {{NSObservedObjectKey, observed}, {NSObservedKeyPathKey, record->keyPath}, {NSOptionsKey, record->options}});
}

void KeyValueBindingObjectDying(NSObject* object)
{
    // Only records whose bound object is dying are found here. A record whose observed object dies
    // stops on its own, because push then sees nil.
    if (g_bindings.load(std::memory_order_acquire) == 0) return;
    std::vector<Ref<BindingObserver>> ended;
    {
        Bindings& b = bindings();
        std::lock_guard lock(b.lock);
        auto it = b.byObject.find(object);
        if (it == b.byObject.end()) return;
        ended = std::move(it->second);
        b.byObject.erase(it);
        g_bindings.fetch_sub(ended.size(), std::memory_order_acq_rel);
    }
    // Records are deactivated after the lock is released and dropped when the vector goes out of
    // scope, still outside the lock.
    for (const auto& record : ended) record->active = false;
}
