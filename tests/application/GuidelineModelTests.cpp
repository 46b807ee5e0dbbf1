// The guideline model: free positions, set removal and the stored archive.
#include <gtest/gtest.h>

#include "Foundation/NSArchiver.h"
#include "Foundation/NSNotificationCenter.h"
#include "GuidelineStore.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The pairs are added in the order given, which matters to freePosForType's single pass.
Ref<GuidelineSet> setWith(std::initializer_list<std::pair<int, float>> lines)
{
    auto set = GuidelineSet::create("S"_ns);
    for (auto [type, value] : lines) set->addGuideline(Guidelines::create(type, value));
    return set;
}

// The lines found by position are those a walk of the whole list finds, as
// lines move past others, leave, and join, also through the list itself.
TEST(GuidelineModel, LinesFoundByPositionFollowMovesRemovalsAndAdditions)
{
    auto set = GuidelineSet::create("S"_ns);
    std::vector<Ref<Guidelines>> lines;
    for (int i = 0; i < 200; ++i) {
        // Since 37 and 100 share no factor, i and i + 100 give the same value and the same type.
        // For example, 1 and 101 both give 37 with type 1, so every value appears twice.
        lines.push_back(Guidelines::create(i % 2, static_cast<float>((i * 37) % 100)));
        set->addGuideline(lines.back());
    }
    auto check = [&](const char* step) {
        for (int type : {0, 1})
            for (float low = -5; low < 110; low += 7.5f) {
                std::vector<NSUInteger> found, walked;
                set->linesOfTypeBetween(static_cast<int8_t>(type), low, low + 9, found);
                // The lookup's order is not fixed, so it is sorted before being compared with the
                // walk, which yields positions in ascending order.
                std::sort(found.begin(), found.end());
                NSUInteger place = 0;
                for (const Id& o : *set->getLinesArray()) {
                    auto line = dynamic_ref_cast<Guidelines>(o);
                    if (line->type() == type && line->value() >= low && line->value() <= low + 9)
                        walked.push_back(place);
                    ++place;
                }
                EXPECT_EQ(found, walked) << step << " type " << type << " from " << low;
            }
    };
    check("built");
    // Every third line among the first 120 moves by +61 or -47, so values cross each other and
    // leave the 0 to 99 range.
    for (int i = 0; i < 40; ++i)
        lines[static_cast<size_t>(i * 3)]->setValue(lines[static_cast<size_t>(i * 3)]->value() +
                                                    static_cast<float>(i % 2 ? 61 : -47));
    // Every comparison with NaN is false, so this line must fall in no window.
    lines[5]->setValue(NAN);
    check("moved");
    for (int i = 0; i < 30; ++i) set->removeGuideline(lines[static_cast<size_t>(i * 5)]);
    lines[0]->setValue(50);  // no longer in the set
    check("removed");
    // Adding through the array bypasses addGuideline. The lookup must still find the new line.
    set->getLinesArray()->addObject(Guidelines::create(1, 42));
    // lines[5] was removed, so moving it to 42 must not show up next to the added line.
    lines[5]->setValue(42);
    check("added");
}

// A drawing keeps what it made of the other lines while one line moves:
// the set says which line keeps moving and whether anything else changed.
TEST(GuidelineModel, TheMovingLineIsKnownUntilAnythingElseChanges)
{
    auto set = setWith({{0, 10}, {1, 20}, {0, 30}});
    auto line = [&](NSUInteger i) { return dynamic_ref_cast<Guidelines>(set->getLinesArray()->objectAtIndex(i)); };
    // The generation marks what a drawing of the still lines was made from. It changes whenever
    // those lines change.
    const uint64_t start = set->stillGeneration();
    EXPECT_EQ(set->movingLine(), nullptr);
    line(0)->setValue(11);
    line(0)->setValue(12);
    EXPECT_EQ(set->movingLine(), line(0).get());
    EXPECT_EQ(set->movesInARow(), 2);
    const uint64_t moving = set->stillGeneration();
    // The generation changes once when a line starts moving, since that line leaves the still set.
    EXPECT_NE(moving, start);
    line(0)->setValue(40);  // past the others
    // Crossing other lines does not change the still lines, so the generation stays.
    EXPECT_EQ(set->stillGeneration(), moving);
    EXPECT_EQ(set->movesInARow(), 3);

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"another line moves", [&] { line(1)->setValue(21); }},
        {"a line is added", [&] { set->addGuideline(Guidelines::create(1, 5)); }},
        {"a line is removed", [&] { set->removeGuideline(line(1)); }},
        {"the list is changed in place", [&] { set->getLinesArray()->addObject(Guidelines::create(0, 7)); }},
    };
    for (const auto& [name, change] : changes) {
        line(0)->setValue(line(0)->value() + 1);
        line(0)->setValue(line(0)->value() + 1);
        const uint64_t before = set->stillGeneration();
        change();
        EXPECT_NE(set->stillGeneration(), before) << name;
        EXPECT_NE(set->movingLine(), line(0).get()) << name;
    }
}

TEST(GuidelineModel, FreePositionIsFoundInOnePass)
{
    struct Case {
        std::initializer_list<std::pair<int, float>> lines;
        int type;
        float expected;
    };
    // The candidate starts at 80 and is raised to a line's value plus 14 when that line is in its
    // way. A line at 86.9 gives 100.9. With 80 then 94 the candidate goes to 94 and then 108. In
    // the reverse order, 94 is passed while the candidate is still 80.
    const Case cases[] = {
        {{}, 0, 80.0f},
        {{}, 1, 80.0f},
        {{{0, 80}, {0, 94}}, 0, 108.0f},
        {{{0, 94}, {0, 80}}, 0, 94.0f},  // the pass has gone past 94
        {{{1, 80}}, 0, 80.0f},           // other types do not count
        {{{0, 86.9f}}, 0, 100.9f},
        {{{0, 87}}, 0, 80.0f},  // 87 - 7 is not below 80
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(setWith(c.lines)->freePosForType(c.type), c.expected);
}

// Each test starts from a fresh shared store holding sets A, B and C, and counts its "SetActived"
// notifications.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuidelineStore::resetShared();
        store = GuidelineStore::getSharedGuidelineStore();
        for (const char* name : {"A", "B", "C"})
            store->addGuidelineSet(GuidelineSet::create(NSString::stringWithUTF8String(name)));
        observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            "SetActived"_ns, nullptr, nullptr, [this](const Ref<NSNotification>&) { ++posted; });
    }
    void TearDown() override
    {
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
        // The store is reset again so no later test sees these sets.
        GuidelineStore::resetShared();
    }
    Ref<GuidelineStore> store;
    Id observer;
    int posted = 0;
};

TEST_F(StoreTest, RemovingSetsKeepsOrMovesTheCurrentSet)
{
    store->activedSet(store->getSetAtIndex(2));  // C
    store->removeGuidelineSet(store->getSetAtIndex(0));
    EXPECT_EQ(store->getCurrentSet()->name()->UTF8String(), "C");
    // Removing A, which is before the current set, shifts C from index 2 to 1.
    EXPECT_EQ(store->currentSetIndex(), 1);
    store->removeGuidelineSet(store->getCurrentSet());
    // Removing the current set makes B current.
    EXPECT_EQ(store->getCurrentSet()->name()->UTF8String(), "B");
    const int before = posted;
    // Removing the only remaining set does nothing and posts nothing.
    store->removeGuidelineSet(store->getCurrentSet());  // the last set stays
    EXPECT_EQ(store->nsets(), 1);
    EXPECT_EQ(posted, before);
    // Three notifications were posted in total, all before the last removal was refused.
    EXPECT_EQ(posted, 3);
    EXPECT_EQ(NSObject::make<GuidelineStore>().get(), store.get());
}

TEST_F(StoreTest, ArchiveKeepsNamesOrderTypesAndPositionsExactly)
{
    store->getSetAtIndex(0)->addGuideline(Guidelines::create(0, 80.1f));
    store->getSetAtIndex(0)->addGuideline(Guidelines::create(1, -3.25e-3f));
    store->getSetAtIndex(2)->addGuideline(Guidelines::create(257, 1e30f));  // low 8 bits: 1
    auto sets = GuidelineStore::setsFromData(store->guidelineSetsAsNSData());
    ASSERT_TRUE(sets);
    ASSERT_EQ(sets->count(), 3u);
    auto a = dynamic_ref_cast<GuidelineSet>(sets->objectAtIndex(0));
    EXPECT_EQ(a->name()->UTF8String(), "A");
    ASSERT_EQ(a->getLinesArray()->count(), 2u);
    auto l0 = dynamic_ref_cast<Guidelines>(a->getLinesArray()->objectAtIndex(0));
    auto l1 = dynamic_ref_cast<Guidelines>(a->getLinesArray()->objectAtIndex(1));
    EXPECT_EQ(l0->type(), 0);
    // Values are compared exactly, so the archive has to keep full float precision.
    EXPECT_EQ(l0->value(), 80.1f);
    EXPECT_EQ(l1->type(), 1);
    EXPECT_EQ(l1->value(), -3.25e-3f);
    auto c = dynamic_ref_cast<GuidelineSet>(sets->objectAtIndex(2));
    EXPECT_EQ(dynamic_ref_cast<Guidelines>(c->getLinesArray()->objectAtIndex(0))->type(), 1);
}

TEST(GuidelineModel, DamagedOrForeignArchivesAreRefused)
{
    GuidelineStore::resetShared();
    auto store = GuidelineStore::getSharedGuidelineStore();
    store->setDefaultData();
    auto good = store->guidelineSetsAsNSData();
    // Cutting the last 3 bytes truncates the archive.
    auto truncated = NSData::dataWithBytes(good->bytes(), good->length() - 3);
    // A list of strings is a valid archive but not a list of sets.
    auto foreign = NSArchiver::archivedDataWithRootObject(NSArray::arrayWithObjects({"x"_ns}));
    auto bad = setWith({{0, 80}});
    bad->getLinesArray()->addObject("not a line"_ns);
    auto wrongLine = NSArchiver::archivedDataWithRootObject(NSArray::arrayWithObjects({bad}));
    // A NaN position is refused like a damaged archive.
    auto nan = setWith({{0, std::numeric_limits<float>::quiet_NaN()}});
    auto nanData = NSArchiver::archivedDataWithRootObject(NSArray::arrayWithObjects({nan}));
    // Null data is refused as well. Each refusal must fill in the problem text.
    for (const auto& data : {truncated, foreign, wrongLine, nanData, Ref<NSData>()}) {
        std::string problem;
        EXPECT_FALSE(GuidelineStore::setsFromData(data, &problem));
        EXPECT_FALSE(problem.empty());
    }
    // The intact archive still loads, so the refusals above come from the damage alone.
    EXPECT_TRUE(GuidelineStore::setsFromData(good));
    // Resets the shared store this test filled.
    GuidelineStore::resetShared();
}

}  // namespace
