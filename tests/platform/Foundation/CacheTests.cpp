#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Foundation/NSCache.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNumber.h"

namespace {

class Discardable : public NSObject, public NSDiscardableContent {
    NS_OBJECT(Discardable, NSObject)
protected:
    Discardable() = default;

public:
    bool discarded = false;
    bool isContentDiscarded() const override { return discarded; }
};
NS_CLASS_DEFINE(Discardable)

Id key(int i) { return NSNumber::numberWithInt(i); }

}

TEST(Cache, LimitsEvictTheLeastRecentlyUsedFirst)
{
    auto cache = NSObject::make<NSCache>();
    cache->setCountLimit(2);
    cache->setObjectForKey("a"_ns, key(1));
    cache->setObjectForKey("b"_ns, key(2));
    EXPECT_TRUE(cache->objectForKey(key(1)));  // 1 is now the most recent
    cache->setObjectForKey("c"_ns, key(3));
    EXPECT_TRUE(cache->objectForKey(key(1)));
    EXPECT_FALSE(cache->objectForKey(key(2)));
    EXPECT_EQ(cache->count(), 2u);

    cache->setCountLimit(0);
    cache->setTotalCostLimit(10);
    cache->setObjectForKey("d"_ns, key(4), 6);
    cache->setObjectForKey("e"_ns, key(5), 6);  // 12 > 10: the oldest go
    EXPECT_TRUE(cache->objectForKey(key(5)));
    EXPECT_FALSE(cache->objectForKey(key(4)));
    cache->setObjectForKey(nullptr, key(5));  // nil removes
    EXPECT_FALSE(cache->objectForKey(key(5)));
}

TEST(Cache, DiscardedContentIsEvictedWhenAskedTo)
{
    auto cache = NSObject::make<NSCache>();
    auto object = NSObject::make<Discardable>();
    for (const bool evicts : {false, true}) {
        cache->setEvictsObjectsWithDiscardedContent(evicts);
        object->discarded = false;
        cache->setObjectForKey(object, key(1));
        object->discarded = true;
        EXPECT_EQ(cache->objectForKey(key(1)) != nullptr, !evicts);
    }
}

// Keys are found by equality among many, whatever object stands for them;
// replaced, removed and evicted entries are gone for good.
TEST(Cache, EqualKeysFindTheirEntryAmongMany)
{
    auto cache = NSObject::make<NSCache>();
    const auto name = [](int i) { return NSString::stringWithFormat("picture %d", i); };
    const auto holds = [](const Id& found, const Id& expected) { return found && found->isEqual(expected.get()); };
    for (int i = 0; i < 2000; ++i) cache->setObjectForKey(key(i), name(i));
    EXPECT_EQ(cache->count(), 2000u);
    // Another string of the same text, and a number of another kind.
    EXPECT_TRUE(holds(cache->objectForKey(name(1234)), key(1234)));
    cache->setObjectForKey("double"_ns, NSNumber::numberWithDouble(7));
    EXPECT_TRUE(holds(cache->objectForKey(NSNumber::numberWithInt(7)), Id("double"_ns)));

    cache->setObjectForKey(key(-1), name(5));
    EXPECT_TRUE(holds(cache->objectForKey(name(5)), key(-1)));
    cache->removeObjectForKey(name(6));
    EXPECT_FALSE(cache->objectForKey(name(6)));
    EXPECT_EQ(cache->count(), 2000u);
    // The limit keeps the most recently used: the three just used and the
    // last seven set.
    cache->setCountLimit(10);
    EXPECT_EQ(cache->count(), 10u);
    EXPECT_FALSE(cache->objectForKey(name(0)));
    EXPECT_FALSE(cache->objectForKey(name(1992)));
    EXPECT_TRUE(holds(cache->objectForKey(name(1234)), key(1234)));
    EXPECT_TRUE(holds(cache->objectForKey(name(1993)), key(1993)));
    cache->setObjectForKey(key(0), name(0));
    EXPECT_TRUE(holds(cache->objectForKey(name(0)), key(0)));
    cache->removeAllObjects();
    EXPECT_FALSE(cache->objectForKey(name(0)));
    cache->setObjectForKey(key(1), name(0));
    EXPECT_EQ(cache->count(), 1u);
}

TEST(Cache, ThreadsShareOneCache)
{
    auto cache = NSObject::make<NSCache>();
    cache->setCountLimit(50);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                cache->setObjectForKey(key(i), key(t * 1000 + i));
                cache->objectForKey(key(t * 1000 + i / 2));
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(cache->count(), 50u);
}
