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
