#include "Foundation/NSCache.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(NSCache)

std::list<NSCache::Entry>::iterator NSCache::find(const Id& key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->key == key || (it->key && it->key->isEqual(key.get()))) return it;
    return m_entries.end();
}

Id NSCache::objectForKey(const Id& key)
{
    if (!key) return nullptr;
    Id object, dropped;
    {
        std::lock_guard lock(m_mutex);
        auto it = find(key);
        if (it == m_entries.end()) return nullptr;
        auto* discardable = dynamic_cast<NSDiscardableContent*>(it->object.get());
        if (m_evictsDiscarded && discardable && discardable->isContentDiscarded()) {
            m_totalCost -= it->cost;
            dropped = it->object;  // released outside the lock
            m_entries.erase(it);
            return nullptr;
        }
        m_entries.splice(m_entries.begin(), m_entries, it);
        object = it->object;
    }
    return object;
}

void NSCache::trimLocked(std::list<Entry>& gone)
{
    while (!m_entries.empty() &&
           ((m_countLimit && m_entries.size() > m_countLimit) || (m_costLimit && m_totalCost > m_costLimit))) {
        m_totalCost -= m_entries.back().cost;
        gone.splice(gone.end(), m_entries, std::prev(m_entries.end()));
    }
}

void NSCache::setObjectForKey(const Id& object, const Id& key, NSUInteger cost)
{
    if (!key) return;
    if (!object) {
        removeObjectForKey(key);
        return;
    }
    std::list<Entry> gone;  // released after the lock
    std::lock_guard lock(m_mutex);
    auto it = find(key);
    if (it != m_entries.end()) {
        m_totalCost -= it->cost;
        gone.splice(gone.end(), m_entries, it);
    }
    m_entries.push_front({key, object, cost});
    m_totalCost += cost;
    trimLocked(gone);
}

void NSCache::removeObjectForKey(const Id& key)
{
    std::list<Entry> gone;
    std::lock_guard lock(m_mutex);
    auto it = find(key);
    if (it == m_entries.end()) return;
    m_totalCost -= it->cost;
    gone.splice(gone.end(), m_entries, it);
}

void NSCache::removeAllObjects()
{
    std::list<Entry> gone;
    std::lock_guard lock(m_mutex);
    gone.swap(m_entries);
    m_totalCost = 0;
}

NSUInteger NSCache::countLimit() const
{
    std::lock_guard lock(m_mutex);
    return m_countLimit;
}

void NSCache::setCountLimit(NSUInteger limit)
{
    std::list<Entry> gone;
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
    std::list<Entry> gone;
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
