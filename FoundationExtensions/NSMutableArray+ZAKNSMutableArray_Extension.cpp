/*
 * Adds pseudo-keys to key-value lookups on mutable arrays and provides helpers that add, insert,
 * remove, replace and reverse elements in place. A load-time initializer installs a hook that
 * first asks valueForPseudoKey. Any other key is handed to the hook that was in place before,
 * which is kept in a heap-allocated global.
 */
#include "FoundationExtensions/NSMutableArray+ZAKNSMutableArray_Extension.h"

#include "Foundation/NSKeyValueCoding.h"
#include "Foundation/NSLog.h"

namespace {

// The array class's own valueForKey:, which the pseudo-keys fall back to.
// Never destroyed: objects may look keys up while the process exits.
MutableArrayValueForKeyHook* g_arrayValueForKey = nullptr;

[[maybe_unused]] const bool g_installed = [] {
    // The storage is allocated before the hook is installed, because the hook reads it on every
    // lookup.
    g_arrayValueForKey = new MutableArrayValueForKeyHook();
    *g_arrayValueForKey = SetMutableArrayValueForKeyHook([](NSMutableArray* array, const Ref<NSString>& key) -> Id {
        // Any pseudo-key answer ends the lookup here, including an empty string for an
        // out-of-range index.
        if (Id value = NSMutableArrayFoundationExt::valueForPseudoKey(array, key)) return value;
        return (*g_arrayValueForKey)(array, key);
    });
    return true;
}();

}

namespace NSMutableArrayFoundationExt {

Id valueForPseudoKey(const Ref<NSArray>& array, const Ref<NSString>& key)
{
    static const Ref<NSString> allValues = "allValues"_ns;
    static const Ref<NSString> objectAtIndex = "objectAtIndex"_ns;
    if (!array || !key) return nullptr;
    // Joins all the elements' descriptions with single spaces.
    if (key->isEqualToString(allValues)) return array->componentsJoinedByString(" "_ns);
    // Only keys that start with the prefix go on. "objectAtIndex3" yields the suffix "3" and so
    // index 3, and a suffix that is not a number reads as 0.
    if (key->rangeOfString(objectAtIndex).location != 0) return nullptr;
    // Sign-extended and compared unsigned, so a negative index is out of range.
    auto index =
        static_cast<NSUInteger>(static_cast<NSInteger>(key->substringFromIndex(objectAtIndex->length())->intValue()));
    // An index at or past the count, including a negative one, answers an empty string rather than
    // nil.
    if (index >= array->count()) return NSString::string();
    return array->objectAtIndex(index);
}

void addObjectIfAbsent(const Ref<NSMutableArray>& array, const Id& object)
{
    // The test is by equality, so an equal but distinct object is not added; nil is ignored.
    if (!object || array->containsObject(object)) return;
    array->addObject(object);
}

void addObjectsFromArrayIfAbsent(const Ref<NSMutableArray>& array, const Ref<NSArray>& objects)
{
    if (!objects) return;
    // Each object is checked against the array as it grows, so an object repeated in objects is
    // added only once.
    for (const Id& object : objects->snapshot()) addObjectIfAbsent(array, object);
}

void insertObjectsFromArray(const Ref<NSMutableArray>& array, const Ref<NSArray>& objects, NSUInteger index)
{
    // An empty range at the index inserts the objects there, ahead of the element that was at that
    // index.
    array->replaceObjectsInRange(NSMakeRange(index, 0), objects);
}

void removeIdenticalObjectsFromArray(const Ref<NSMutableArray>& array, const Ref<NSArray>& objects)
{
    if (!objects) return;
    // A snapshot, so the array may be asked to remove its own elements.
    for (const Id& object : objects->snapshot()) array->removeObjectIdenticalTo(object);
}

void addObjectsFromSet(const Ref<NSMutableArray>& array, const Ref<NSSet>& set)
{
    if (!set) return;
    for (const Id& member : set->snapshot()) array->addObject(member);
}

void replaceObjectsInRange(const Ref<NSMutableArray>& array, NSRange range, const SEL& selector)
{
    auto results = NSMutableArray::array();
    for (NSUInteger i = range.location; i < NSMaxRange(range); ++i) {
        Id result = array->objectAtIndex(i)->performSelector(selector);
        if (!result)
            NSLog("Object at index %ld returned nil from %@", static_cast<NSInteger>(i),
                  NSString::stringWithUTF8String(selector));
        // A nil result raises here, before the array has changed.
        results->addObject(result);
    }
    array->replaceObjectsInRange(range, results);
}

void reverse(const Ref<NSMutableArray>& array)
{
    const NSUInteger count = array->count();
    // Swaps pairs from both ends toward the middle. For 5 elements, 0 swaps with 4 and 1 with 3,
    // and the middle element stays.
    for (NSUInteger i = 0; i < count / 2; ++i) array->exchangeObjectAtIndex(i, count - 1 - i);
}

}
