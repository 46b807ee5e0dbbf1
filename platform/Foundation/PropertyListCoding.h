#pragma once
// What the readers and writers of XML and binary property lists share: the
// objects a reader makes, mutable or not as the caller asked, and the bound
// on how deep containers nest.
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"
#include "Foundation/NestingDepth.h"

namespace PropertyListCoding {

// Seconds between the reference date (2001-01-01T00:00:00Z) and the epoch.
inline constexpr int64_t kSecondsFrom1970To2001 = 978307200;

inline Id makeString(std::u16string chars, NSUInteger options)
{
    auto s = NSString::stringWithUTF16(std::move(chars));
    if (options == NSPropertyListMutableContainersAndLeaves) return s->mutableCopy();
    return s;
}

inline Id makeData(std::vector<uint8_t> bytes, NSUInteger options)
{
    auto data = NSData::dataWithVector(std::move(bytes));
    if (options == NSPropertyListMutableContainersAndLeaves) return data->mutableCopy();
    return data;
}

inline Id makeArray(std::vector<Id> elements, NSUInteger options)
{
    auto array = NSArray::arrayWithVector(std::move(elements));
    if (options != NSPropertyListImmutable) return NSMutableArray::arrayWithArray(array);
    return array;
}

inline Id makeDictionary(const Ref<NSMutableDictionary>& entries, NSUInteger options)
{
    if (options != NSPropertyListImmutable) return entries;
    return NSDictionary::dictionaryWithDictionary(entries);
}

// Counts one container level for as long as it lives; past the maximum the
// reader refuses the input, so that no input runs the stack out.
class Level {
public:
    explicit Level(size_t& depth)
        : m_depth(++depth)
    { }
    ~Level() { --m_depth; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    bool tooDeep() const { return m_depth > NestingDepth::maximum; }

private:
    size_t& m_depth;
};

inline std::string tooDeepReason()
{
    return "its containers are nested more than " + std::to_string(NestingDepth::maximum) + " deep";
}

}
