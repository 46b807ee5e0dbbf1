/*
 * Free functions that filter, search, join, map, copy and compare NSArray elements. Each takes the
 * array as its first argument and builds a new array, set, dictionary or string rather than
 * changing the receiver. Elements are walked in index order, either directly or through a snapshot
 * vector taken once. filtered() is the shared loop behind the key, key-path and class filters. A
 * load-time initializer registers deepMutableCopy as a category action on NSArray, so nested
 * arrays answer that selector and deepMutableCopy recurses into them.
 */
#include "FoundationExtensions/NSArray+ZAKNSArray_Extension.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSNumber.h"
#include "Foundation/UTType.h"

namespace {

// Shared by the category registration and by the respondsToSelector test in deepMutableCopy, so
// the name arrays answer to and the name asked for are the same.
const SEL kDeepMutableCopy = "deepMutableCopy";

// At load time, before any thread can send it.
[[maybe_unused]] const bool g_installed = [] {
    // The action ignores both argument objects; it casts the receiver back to NSArray and forwards
    // to the free function of the same name.
    NSArray::classRecord().addCategoryAction(kDeepMutableCopy, 0, [](NSObject* self, const Id&, const Id&) -> Id {
        return NSArrayFoundationExt::deepMutableCopy(static_cast<NSArray*>(self));
    });
    return true;
}();

// Copies each element for which keep answers true into a new mutable array, in order; an empty
// array gives an empty result.
template <class Keep> Ref<NSMutableArray> filtered(const Ref<NSArray>& array, Keep keep)
{
    auto result = NSMutableArray::array();
    // Walks by index and reads the count again at every step.
    for (Id element : *array)
        if (keep(element)) result->addObject(element);
    return result;
}

// Flattens an array or a set into a vector so callers can iterate over either; any other object
// gives an empty vector and thus no indexes.
std::vector<Id> elementsOf(const Id& collection)
{
    if (auto array = dynamic_ref_cast<NSArray>(collection)) return array->snapshot();
    if (auto set = dynamic_ref_cast<NSSet>(collection)) return set->snapshot();
    return {};
}

// Decimal numbers pass through unchanged, and other NSNumbers are rebuilt from their stringValue,
// so 2.5 becomes the decimal 2.5. Anything else answers nil and is skipped by the sum.
Ref<NSDecimalNumber> asDecimalNumber(const Id& value)
{
    if (auto decimal = dynamic_ref_cast<NSDecimalNumber>(value)) return decimal;
    if (auto number = dynamic_ref_cast<NSNumber>(value))
        return NSDecimalNumber::decimalNumberWithString(number->stringValue());
    return nullptr;
}

}

namespace NSArrayFoundationExt {

Ref<NSMutableArray> arrayFromArrayForKey(const Ref<NSArray>& array, const Ref<NSString>& key, const Id& value)
{
    // The nil check comes first, so a nil value matches no element, even one whose own value is
    // nil.
    return filtered(array, [&](const Id& e) { return value && value->isEqual(e->valueForKey(key).get()); });
}

Ref<NSMutableArray> arrayFromArrayForKeyPath(const Ref<NSArray>& array, const Ref<NSString>& keyPath, const Id& value)
{
    return filtered(array, [&](const Id& e) { return value && value->isEqual(e->valueForKeyPath(keyPath).get()); });
}

Ref<NSMutableArray> arrayFromArrayForKeyPath(const Ref<NSArray>& array, const Ref<NSString>& keyPath)
{
    // An element is kept when its key-path value is non-nil, so a stored NSNumber zero still
    // counts as present.
    return filtered(array, [&](const Id& e) { return static_cast<bool>(e->valueForKeyPath(keyPath)); });
}

Ref<NSMutableArray> arrayWithObjectsOfClass(const Ref<NSArray>& array, const NSClass& cls)
{
    return filtered(array, [&](const Id& e) { return e->isKindOfClass(cls); });
}

Ref<NSMutableArray> arrayFromIndexes(const Ref<NSArray>& array, const Ref<NSIndexSet>& indexes)
{
    return NSMutableArray::arrayWithArray(array->objectsAtIndexes(indexes));
}

Ref<NSMutableIndexSet> indexSetForObjects(const Ref<NSArray>& array, const Id& collection)
{
    auto indexes = NSMutableIndexSet::indexSet();
    for (const Id& object : elementsOf(collection)) {
        // The search is by identity, so an equal but distinct object is not found. Objects absent
        // from the array are dropped, and duplicates collapse into one index.
        NSUInteger index = array->indexOfObjectIdenticalTo(object);
        if (index != static_cast<NSUInteger>(NSNotFound)) indexes->addIndex(index);
    }
    return indexes;
}

NSUInteger indexOfString(const Ref<NSArray>& array, const Ref<NSString>& string, NSStringCompareOptions options)
{
    // The default range spans the whole search string. A nil string gives an empty range, and the
    // overload then answers NSNotFound anyway.
    return indexOfString(array, string, options, NSMakeRange(0, string ? string->length() : 0));
}

NSUInteger indexOfString(const Ref<NSArray>& array, const Ref<NSString>& string, NSStringCompareOptions options,
                         NSRange range)
{
    if (!string) return static_cast<NSUInteger>(NSNotFound);
    NSUInteger index = 0;
    for (Id element : *array) {
        auto candidate = dynamic_ref_cast<NSString>(element);
        // Non-string elements are skipped but still advance the index, so the answer is the
        // element's position in the whole array.
        if (candidate && string->compare(candidate, options, range) == NSOrderedSame) return index;
        ++index;
    }
    return static_cast<NSUInteger>(NSNotFound);
}

Ref<NSString> UTIConformsTo(const Ref<NSArray>& array, const Ref<NSString>& type)
{
    for (Id element : *array) {
        auto candidate = dynamic_ref_cast<NSString>(element);
        // Answers the conforming string itself, which is why containsUTIConformsTo only has to
        // test the result for non-nil.
        if (candidate && UTTypeConformsTo(candidate, type)) return candidate;
    }
    return nullptr;
}

bool containsUTIConformsTo(const Ref<NSArray>& array, const Ref<NSString>& type)
{
    return static_cast<bool>(UTIConformsTo(array, type));
}

bool containsObjectIdenticalTo(const Ref<NSArray>& array, const Id& object)
{
    return array->indexOfObjectIdenticalTo(object) != static_cast<NSUInteger>(NSNotFound);
}

Id firstObject(const Ref<NSArray>& array) { return array->firstObject(); }

// Same as firstObject: the element at index 0, not a random one.
Id anyObject(const Ref<NSArray>& array) { return array->firstObject(); }

Ref<NSString> componentsJoinedByComma(const Ref<NSArray>& array) { return array->componentsJoinedByString(", "_ns); }

Ref<NSString> componentsJoinedByCommaAndAnd(const Ref<NSArray>& array)
{
    const NSUInteger count = array->count();
    if (count == 0) return NSString::string();
    // A single element goes through description, so a number 7 gives "7" without having to be a
    // string.
    if (count == 1) return array->objectAtIndex(0)->description();
    if (count == 2) return NSString::stringWithFormat("%@ and %@", array->objectAtIndex(0), array->objectAtIndex(1));
    Id last = array->lastObject();
    auto lastText = dynamic_ref_cast<NSString>(last);
    // Appending needs a string, as the message to the last element shows.
    if (!lastText) last->doesNotRecognizeSelector("length");
    // For a, b, c the head is "a, b", built from the first count - 1 elements, and the two appends
    // give "a, b, and c".
    Ref<NSString> head = array->subarrayWithRange(NSMakeRange(0, count - 1))->componentsJoinedByString(", "_ns);
    return head->stringByAppendingString(", and "_ns)->stringByAppendingString(lastText);
}

Ref<NSArray> numberedArrayDescribedBySelector(const Ref<NSArray>& array, const SEL& selector)
{
    std::vector<Id> lines;
    NSUInteger index = 0;
    for (Id element : *array)
        lines.push_back(NSString::stringWithFormat("%lu. %@", index++, element->performSelector(selector)));
    return NSArray::arrayWithVector(std::move(lines));
}

Ref<NSDecimalNumber> decimalNumberSumForSelector(const Ref<NSArray>& array, const SEL& selector)
{
    Ref<NSDecimalNumber> sum = NSDecimalNumber::zero();
    const std::vector<Id> elements = array->snapshot();
    // Walks the snapshot backwards, so elements are added from last to first. Answers that are not
    // numbers are skipped, which leaves the sum at zero when none are numbers.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (Ref<NSDecimalNumber> value = asDecimalNumber((*it)->performSelector(selector)))
            sum = sum->decimalNumberByAdding(value);
    return sum;
}

Ref<NSMutableArray> arrayByPerformingSelector(const Ref<NSArray>& array, const SEL& selector, const Id& object)
{
    auto answers = NSMutableArray::array();
    for (Id element : *array)
        if (Id answer = element->performSelector(selector, object)) answers->addObject(answer);
    return answers;
}

Ref<NSSet> setByPerformingSelector(const Ref<NSArray>& array, const SEL& selector)
{
    Ref<NSMutableArray> answers = arrayByPerformingSelector(array, selector);
    if (answers->count() == 0) return NSSet::set();
    Id first = answers->objectAtIndex(0);
    bool allSame = true;
    // Compares by identity: equal but distinct answers make allSame false and fall through to the
    // set built from the array, where set equality merges them.
    for (const Id& answer : *answers) allSame = allSame && answer == first;
    if (allSame) return NSSet::setWithObject(first);
    return NSMutableSet::setWithArray(answers);
}

Ref<NSDictionary> indexBySelector(const Ref<NSArray>& array, const SEL& selector, const Id& object)
{
    auto index = NSMutableDictionary::dictionary();
    for (Id element : *array)
        if (Id answer = element->performSelector(selector, object)) index->setObject(element, answer);
    // Answers a copy cast to NSDictionary instead of the mutable dictionary that was being built.
    return static_ref_cast<NSDictionary>(index->copy());
}

void makeObjectsPerformSelector(const Ref<NSArray>& array, const SEL& selector, const Id& first, const Id& second)
{
    // Iterates over a snapshot, so an element that changes the array while handling the message
    // does not disturb the walk.
    for (const Id& element : array->snapshot()) element->performSelector(selector, first, second);
}

void makeObjectsPerformSelector(const Ref<NSArray>& array, const SEL& selector, bool flag)
{
    // The flag travels boxed as an NSNumber in the first argument slot, and the second slot is
    // nil.
    makeObjectsPerformSelector(array, selector, NSNumber::numberWithBool(flag), nullptr);
}

Ref<NSArray> arrayByRemovingObject(const Ref<NSArray>& array, const Id& object)
{
    // When no element is equal to the object, the filter is skipped and a copy of the receiver is
    // answered.
    if (!array->containsObject(object)) return static_ref_cast<NSArray>(array->copy());
    return array->filteredArrayUsingBlock([&](const Id& e) { return !e->isEqual(object.get()); });
}

Ref<NSArray> arrayByRemovingObjectIdenticalTo(const Ref<NSArray>& array, const Id& object)
{
    if (!array->containsObject(object)) return static_ref_cast<NSArray>(array->copy());
    return array->filteredArrayUsingBlock([&](const Id& e) { return e != object; });
}

Ref<NSMutableArray> reversedArray(const Ref<NSArray>& array)
{
    std::vector<Id> elements = array->snapshot();
    // Builds the reversed vector from reverse iterators over the snapshot, then wraps it in a
    // mutable array; the receiver is left as it was.
    return NSMutableArray::arrayWithArray(NSArray::arrayWithVector({elements.rbegin(), elements.rend()}));
}

Ref<NSMutableArray> deepMutableCopy(const Ref<NSArray>& array)
{
    auto copy = NSMutableArray::array();
    for (Id element : *array) {
        // Nested arrays answer deepMutableCopy through the action registered at load time, so they
        // recurse. Other objects that answer mutableCopy get one level of copying, and everything
        // else is shared rather than copied.
        if (element->respondsToSelector(kDeepMutableCopy)) copy->addObject(element->performSelector(kDeepMutableCopy));
        else if (element->respondsToSelector("mutableCopy")) copy->addObject(element->mutableCopy());
        else copy->addObject(element);
    }
    return copy;
}

Ref<NSArray> deepCopyWithReplacementFunction(const Ref<NSArray>& array, ZAKReplacementFunction function, void* context)
{
    const std::vector<Id> elements = array->snapshot();
    // Made only once a replacement differs from its element.
    std::vector<Id> results;
    bool replaced = false;
    for (size_t i = 0; i < elements.size(); ++i) {
        const Id& element = elements[i];
        // The function may answer nil to ask for the default treatment: nested arrays are recursed
        // into with the same function and context, and other elements are copied.
        Id replacement = function(element, context);
        if (!replacement) {
            if (auto nested = dynamic_ref_cast<NSArray>(element))
                replacement = deepCopyWithReplacementFunction(nested, function, context);
            else replacement = element->copy();
        }
        // On the first replacement that is a different object, results is seeded with the i
        // elements before it, which were all kept as they were. For example, if index 2 is the
        // first change, elements 0 and 1 go in first.
        if (!replaced && replacement != element) {
            replaced = true;
            results.assign(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (replaced) results.push_back(replacement);
    }
    // No element differed, so a copy of the receiver stands in for the identical list that would
    // otherwise have been built.
    if (!replaced) return static_ref_cast<NSArray>(array->copy());
    return NSArray::arrayWithVector(std::move(results));
}

bool isIdenticalToArray(const Ref<NSArray>& array, const Ref<NSArray>& other)
{
    // Nil or a different count fails at once. Otherwise elements are compared by pointer, so equal
    // but distinct objects make the arrays differ.
    if (!other || other->count() != array->count()) return false;
    for (NSUInteger i = 0; i < array->count(); ++i)
        if (array->objectAtIndex(i) != other->objectAtIndex(i)) return false;
    return true;
}

bool containsObjectsInOrder(const Ref<NSArray>& array, const Ref<NSArray>& wanted)
{
    // A nil wanted array counts as empty: the loop never runs and the answer is true.
    const NSUInteger wantedCount = wanted ? wanted->count() : 0;
    NSUInteger found = 0;
    const NSUInteger count = array->count();
    for (NSUInteger i = 0; i < count && found < wantedCount; ++i) {
        // Fewer elements left than are still wanted.
        if (count - i < wantedCount - found) return false;
        // Greedy match: each element identical to the next wanted one advances found, so wanted
        // [b, d] is found in [a, b, c, d].
        if (array->objectAtIndex(i) == wanted->objectAtIndex(found)) ++found;
    }
    return found == wantedCount;
}

}
