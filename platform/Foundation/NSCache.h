#pragma once
// A cache of objects by key (keys compared with isEqual:, found by their
// hash, not copied; a key must not change while it is in the cache): beyond
// its count or total-cost limit (0: none) the least recently used entries go
// first. With evictsObjectsWithDiscardedContent, objects that
// adopt NSDiscardableContent and report their content discarded are removed
// when they are next looked up. Safe to use from several threads.
#include <list>
#include <mutex>
#include <unordered_map>

#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"

class NSDiscardableContent {
public:
    virtual ~NSDiscardableContent() = default;
    virtual bool isContentDiscarded() const = 0;
};

class NSCache : public NSObject {
    NS_OBJECT(NSCache, NSObject)
protected:
    NSCache() = default;

public:
    Id objectForKey(const Id& key);
    void setObjectForKey(const Id& object, const Id& key, NSUInteger cost = 0);
    void removeObjectForKey(const Id& key);
    void removeAllObjects();

    NSUInteger countLimit() const;
    void setCountLimit(NSUInteger limit);
    NSUInteger totalCostLimit() const;
    void setTotalCostLimit(NSUInteger limit);
    bool evictsObjectsWithDiscardedContent() const;
    void setEvictsObjectsWithDiscardedContent(bool flag);
    Ref<NSString> name() const;
    void setName(const Ref<NSString>& name);
    // Entries held now.
    NSUInteger count() const;

private:
    struct Entry {
        Id key, object;
        NSUInteger cost = 0;
        NSUInteger hash = 0;
    };
    using Entries = std::list<Entry>;
    Entries::iterator find(const Id& key);
    // Moves an entry out into `gone`, forgetting it.
    void dropLocked(Entries::iterator entry, Entries& gone);
    // Drops least recently used entries beyond the limits into `gone`.
    void trimLocked(Entries& gone);

    mutable std::mutex m_mutex;
    Entries m_entries;  // most recently used first
    // The entries by their key's hash, so that a look-up does not walk them.
    std::unordered_multimap<NSUInteger, Entries::iterator> m_index;
    NSUInteger m_countLimit = 0, m_costLimit = 0, m_totalCost = 0;
    bool m_evictsDiscarded = true;
    Ref<NSString> m_name = ""_ns;
};
