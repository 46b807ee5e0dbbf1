/*
 * A thread-safe least-recently-used cache: m_entries is a list kept in order of use (newest
 * first), and m_index maps each key's hash to list iterators so a look-up need not walk the list.
 * A hit moves its entry to the front, an insert pushes to the front, and trimLocked drops from the
 * back until the count and cost limits hold. Public methods take m_mutex, and removed entries are
 * spliced into a local `gone` list that is destroyed after the lock is released, so the removed
 * keys and objects are let go outside the mutex.
 */
#include "Foundation/NSCache.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(NSCache)

NSCache::Entries::iterator NSCache::find(const Id& key)
{
    // The caller holds m_mutex and passes a non-null key. Only entries stored under the key's hash
    // are compared, and a pointer match is tried before isEqual.
    auto [first, last] = m_index.equal_range(key->hash());
    for (auto at = first; at != last; ++at) {
        auto it = at->second;
        if (it->key == key || (it->key && it->key->isEqual(key.get()))) return it;
    }
    return m_entries.end();
}

void NSCache::dropLocked(Entries::iterator entry, Entries& gone)
{
    auto [first, last] = m_index.equal_range(entry->hash);
    // Several entries can share one hash, so only the index item that points at this exact list
    // node is erased.
    for (auto at = first; at != last; ++at)
        if (at->second == entry) {
            m_index.erase(at);
            break;
        }
    m_totalCost -= entry->cost;
    // splice moves the node without copying it; the entry lives on in `gone` until the caller's
    // list is destroyed.
    gone.splice(gone.end(), m_entries, entry);
}

Id NSCache::objectForKey(const Id& key)
{
    if (!key) return nullptr;
    Id object;
    Entries gone;  // released outside the lock
    {
        std::lock_guard lock(m_mutex);
        auto it = find(key);
        if (it == m_entries.end()) return nullptr;
        auto* discardable = dynamic_cast<NSDiscardableContent*>(it->object.get());
        // A discarded object is dropped and reported as missing, as if it had been evicted.
        if (m_evictsDiscarded && discardable && discardable->isContentDiscarded()) {
            dropLocked(it, gone);
            return nullptr;
        }
        // splice keeps iterators valid, so m_index still points at the moved node.
        m_entries.splice(m_entries.begin(), m_entries, it);
        object = it->object;
    }
    return object;
}

void NSCache::trimLocked(Entries& gone)
{
    // A limit of 0 never triggers. With countLimit 2 and entries A, B, C (A newest), C is dropped.
    while (!m_entries.empty() &&
           ((m_countLimit && m_entries.size() > m_countLimit) || (m_costLimit && m_totalCost > m_costLimit)))
        dropLocked(std::prev(m_entries.end()), gone);
}

void NSCache::setObjectForKey(const Id& object, const Id& key, NSUInteger cost)
{
    if (!key) return;
    if (!object) {
        // A nil object is treated as a removal.
        removeObjectForKey(key);
        return;
    }
    Entries gone;  // released after the lock
    std::lock_guard lock(m_mutex);
    auto it = find(key);
    // The old entry for an equal key goes first, so a key never has two entries.
    if (it != m_entries.end()) dropLocked(it, gone);
    m_entries.push_front({key, object, cost, key->hash()});
    m_index.emplace(m_entries.front().hash, m_entries.begin());
    m_totalCost += cost;
    // The trim can drop the new entry too: with totalCostLimit 10, inserting a cost of 15 empties
    // the cache.
    trimLocked(gone);
}

void NSCache::removeObjectForKey(const Id& key)
{
    if (!key) return;
    Entries gone;
    std::lock_guard lock(m_mutex);
    auto it = find(key);
    if (it != m_entries.end()) dropLocked(it, gone);
}

void NSCache::removeAllObjects()
{
    Entries gone;
    std::lock_guard lock(m_mutex);
    // The index is cleared because its iterators now point into `gone`.
    gone.swap(m_entries);
    m_index.clear();
    m_totalCost = 0;
}

NSUInteger NSCache::countLimit() const
{
    std::lock_guard lock(m_mutex);
    return m_countLimit;
}

void NSCache::setCountLimit(NSUInteger limit)
{
    Entries gone;
    std::lock_guard lock(m_mutex);
    m_countLimit = limit;
    trimLocked(gone);
}

NSUInteger NSCache::totalCostLimit() const
{
    std::lock_guard lock(m_mutex);
    return m_costLimit;
}

void NSCache::setTotalCostLimit(NSUInteger limit)
{
    Entries gone;
    std::lock_guard lock(m_mutex);
    m_costLimit = limit;
    trimLocked(gone);
}

bool NSCache::evictsObjectsWithDiscardedContent() const
{
    std::lock_guard lock(m_mutex);
    return m_evictsDiscarded;
}

void NSCache::setEvictsObjectsWithDiscardedContent(bool flag)
{
    std::lock_guard lock(m_mutex);
    m_evictsDiscarded = flag;
}

Ref<NSString> NSCache::name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void NSCache::setName(const Ref<NSString>& name)
{
    std::lock_guard lock(m_mutex);
    m_name = name ? name : ""_ns;
}

NSUInteger NSCache::count() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}
