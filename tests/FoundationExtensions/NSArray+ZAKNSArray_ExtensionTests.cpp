// The array helpers: filtering, searching, joining, mapping, copying and
// comparing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNumber.h"
#include "Foundation/UTType.h"
#include "FoundationExtensions/NSArray+ZAKNSArray_Extension.h"

namespace {

// Wraps a C string as an immutable NSString.
Ref<NSString> str(const char* s) { return NSString::stringWithUTF8String(s); }
// Each call makes a separate mutable string, so two calls with the same text give equal but not
// identical objects.
Ref<NSMutableString> mstr(const char* s) { return NSMutableString::stringWithString(str(s)); }
// Answers "nil" for a null value, so a missing answer is visible in a comparison.
std::string text(const Id& value) { return value ? value->description()->UTF8String() : "nil"; }

std::string contents(const Ref<NSArray>& array)
{
    // Joins the elements' descriptions with commas, placing one only once some text has been
    // written.
    std::string out;
    for (const Id& element : array->snapshot()) out += (out.empty() ? "" : ",") + text(element);
    return out;
}

// An element with a name, a price and actions of every arity the helpers send.
class Ware : public NSObject {
    NS_OBJECT(Ware, NSObject)
protected:
    Ware() = default;

public:
    // A null name leaves m_name nil, which the actions and filters below treat as a missing
    // answer; the price string is parsed as a decimal number.
    static Ref<Ware> named(const char* name, const char* price = "0", const Id& owner = nullptr)
    {
        auto ware = make<Ware>();
        ware->m_name = name ? str(name) : nullptr;
        ware->m_price = NSDecimalNumber::decimalNumberWithString(str(price));
        ware->m_owner = owner;
        return ware;
    }
    // Actions are registered under selector names, so the helpers can send them by name; "name" is
    // both a property and an action.
    static void describeClass(NSClassMembers<Ware>& m)
    {
        m.property("name", &Ware::name);
        m.property("owner", &Ware::owner);
        m.action("name", &Ware::nameAction);
        m.action("price", &Ware::priceAction);
        m.action("shared", &Ware::shared);
        m.action("labelWith:", &Ware::labelWith);
        m.action("setMarked:", &Ware::setMarked);
        m.action("takeFirst:second:", &Ware::takeFirst);
    }
    Ref<NSString> name() const { return m_name; }
    Id owner() const { return m_owner; }
    Id nameAction() { return m_name; }
    // An unnamed ware answers nil for its price, so a sum that skips nil answers leaves its price
    // out.
    Id priceAction() { return m_name ? Id(m_price) : nullptr; }
    // Answers one static object on every call, so a set of these answers collapses to a single
    // member.
    Id shared()
    {
        static const Ref<NSString> one = "the same"_ns;
        return one;
    }
    // Formats the name and the argument as "name-suffix", so "apple" with "1" gives "apple-1".
    Id labelWith(const Id& suffix) { return NSString::stringWithFormat("%@-%@", m_name, suffix); }
    void setMarked(bool marked) { m_marked = marked; }
    void takeFirst(const Id& first, const Id& second) { m_taken = {first, second}; }
    // Falls back to "unnamed" so a ware without a name still prints.
    Ref<NSString> description() const override { return m_name ? m_name : "unnamed"_ns; }

    Ref<NSString> m_name;
    Ref<NSDecimalNumber> m_price;
    Id m_owner;
    bool m_marked = false;
    std::vector<Id> m_taken;
};
NS_CLASS_DEFINE(Ware)

}

TEST(ArrayHelpers, FilterByKeyKeyPathClassAndIndexes)
{
    auto alice = Ware::named("alice");
    auto apple = Ware::named("apple", "1", alice);
    auto pear = Ware::named("pear", "2", Ware::named("bob"));
    auto plum = Ware::named(nullptr);
    auto wares = NSArray::arrayWithObjects({apple, pear, plum, apple});

    // Both occurrences of apple pass the filter, so duplicates in the receiver are kept.
    EXPECT_EQ(contents(NSArrayFoundationExt::arrayFromArrayForKey(wares, "name"_ns, "apple"_ns)), "apple,apple");
    // A nil value matches no element, even plum, whose name is nil.
    EXPECT_EQ(contents(NSArrayFoundationExt::arrayFromArrayForKey(wares, "name"_ns, nullptr)), "");
    EXPECT_EQ(contents(NSArrayFoundationExt::arrayFromArrayForKeyPath(wares, "owner.name"_ns, "bob"_ns)), "pear");
    // Without a value, elements whose key path answers nil are dropped: plum has no owner, so only
    // apple, pear and apple remain.
    EXPECT_EQ(contents(NSArrayFoundationExt::arrayFromArrayForKeyPath(wares, "owner.name"_ns)), "apple,pear,apple");
    EXPECT_EQ(contents(NSArrayFoundationExt::arrayFromArrayForKeyPath(wares, "name"_ns)), "apple,pear,apple");

    auto mixed = NSArray::arrayWithObjects({str("a"), mstr("b"), NSNumber::numberWithInt(3), apple});
    // The class test accepts subclasses, so the mutable "b" counts as an NSString while only "b"
    // counts as an NSMutableString.
    EXPECT_EQ(contents(NSArrayFoundationExt::arrayWithObjectsOfClass(mixed, NSString::staticClass())), "a,b");
    EXPECT_EQ(contents(NSArrayFoundationExt::arrayWithObjectsOfClass(mixed, NSMutableString::staticClass())), "b");
    EXPECT_EQ(contents(NSArrayFoundationExt::arrayWithObjectsOfClass(mixed, NSObject::staticClass())), "a,b,3,apple");

    auto indexes = NSMutableIndexSet::indexSet();
    indexes->addIndex(3);
    indexes->addIndex(1);
    // The result lists elements in ascending index order, 1 then 3, whatever order the indexes
    // were added in.
    Ref<NSMutableArray> picked = NSArrayFoundationExt::arrayFromIndexes(wares, indexes);
    EXPECT_EQ(contents(picked), "pear,apple");
    picked->addObject(pear);  // mutable
    indexes->addIndex(9);
    // Index 9 lies past the end of a four-element array, so the lookup raises.
    EXPECT_THROW(NSArrayFoundationExt::arrayFromIndexes(wares, indexes), NSException);
}

TEST(ArrayHelpers, IdentityLookupsTellEqualFromIdentical)
{
    auto a = mstr("a");
    auto b = mstr("b");
    auto equalToA = mstr("a");
    auto array = NSArray::arrayWithObjects({a, b, a});

    auto indexesOf = [](const Ref<NSIndexSet>& set) {
        std::vector<NSUInteger> out;
        set->enumerateIndexesUsingBlock([&](NSUInteger i, bool*) { out.push_back(i); });
        return out;
    };
    // Each object found by identity adds the index of its first occurrence: b gives 1 and a gives
    // 0, while equalToA gives nothing, so index 2 is not reported.
    EXPECT_EQ(indexesOf(NSArrayFoundationExt::indexSetForObjects(array, NSArray::arrayWithObjects({b, equalToA, a}))),
              (std::vector<NSUInteger>{0, 1}));
    // The objects to look up may come from a set as well as an array.
    EXPECT_EQ(indexesOf(NSArrayFoundationExt::indexSetForObjects(array, NSSet::setWithObjects({b}))),
              (std::vector<NSUInteger>{1}));
    EXPECT_TRUE(NSArrayFoundationExt::containsObjectIdenticalTo(array, b));
    EXPECT_FALSE(NSArrayFoundationExt::containsObjectIdenticalTo(array, equalToA));

    // Identity of arrays needs the same count and the same object at each position; an equal
    // string or a shorter array fails.
    EXPECT_TRUE(NSArrayFoundationExt::isIdenticalToArray(array, NSArray::arrayWithObjects({a, b, a})));
    EXPECT_FALSE(NSArrayFoundationExt::isIdenticalToArray(array, NSArray::arrayWithObjects({equalToA, b, a})));
    EXPECT_FALSE(NSArrayFoundationExt::isIdenticalToArray(array, NSArray::arrayWithObjects({a, b})));

    auto empty = NSArray::array();
    // anyObject answers the first element here, and both answer nil for an empty array.
    EXPECT_EQ(NSArrayFoundationExt::firstObject(array), Id(a));
    EXPECT_EQ(NSArrayFoundationExt::anyObject(array), Id(a));
    EXPECT_EQ(NSArrayFoundationExt::firstObject(empty), nullptr);
    EXPECT_EQ(NSArrayFoundationExt::anyObject(empty), nullptr);
}

TEST(ArrayHelpers, ContainsObjectsInOrderByIdentity)
{
    Id one = mstr("1"), two = mstr("2"), three = mstr("3"), otherTwo = mstr("2");
    auto receiver = NSArray::arrayWithObjects({one, two, three});
    struct Case {
        std::vector<Id> wanted;
        bool expected;
    };
    // Matching goes by identity and uses each receiver position at most once: {three, three} fails
    // because there is only one three, and otherwise equal but distinct strings do not match; an
    // empty wanted list always matches.
    const Case cases[] = {
        {{}, true},
        {{one, three}, true},
        {{one, two, three}, true},
        {{two, one}, false},
        {{one, otherTwo}, false},
        {{three, three}, false},
        {{one, two, three, one}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NSArrayFoundationExt::containsObjectsInOrder(receiver, NSArray::arrayWithVector(c.wanted)),
                  c.expected)
            << contents(NSArray::arrayWithVector(c.wanted));
    // An empty receiver contains no non-empty list.
    EXPECT_FALSE(NSArrayFoundationExt::containsObjectsInOrder(NSArray::array(), NSArray::arrayWithObject(one)));
}

TEST(ArrayHelpers, IndexOfStringComparesWithOptionsAndSkipsOtherElements)
{
    auto array = NSArray::arrayWithObjects({NSNumber::numberWithInt(1), str("Alpha"), str("beta"), str("alpha")});
    struct Case {
        const char* wanted;
        NSStringCompareOptions options;
        // The NSNotFound location marks the cases that call the overload without a range.
        NSRange range;  // {NSNotFound, 0}: the whole string
        NSUInteger expected;
    };
    const NSUInteger notFound = static_cast<NSUInteger>(NSNotFound);
    // Options 0 compare case-sensitively, so "alpha" matches index 3, not "Alpha" at 1; the number
    // 1 is skipped rather than matched by "1"; range {1,4} takes "beta" out of "xbeta", which
    // matches the element at index 2.
    const Case cases[] = {
        {"alpha", 0, {notFound, 0}, 3},
        {"ALPHA", NSCaseInsensitiveSearch, {notFound, 0}, 1},
        {"ALPHA", 0, {notFound, 0}, notFound},
        {"1", 0, {notFound, 0}, notFound},
        {"xbeta", 0, {1, 4}, 2},
        {"gamma", NSCaseInsensitiveSearch, {notFound, 0}, notFound},
    };
    for (const Case& c : cases) {
        NSUInteger index = c.range.location == notFound
                               ? NSArrayFoundationExt::indexOfString(array, str(c.wanted), c.options)
                               : NSArrayFoundationExt::indexOfString(array, str(c.wanted), c.options, c.range);
        EXPECT_EQ(index, c.expected) << c.wanted;
    }
    // The overload without options compares case-sensitively, like options 0.
    EXPECT_EQ(NSArrayFoundationExt::indexOfString(array, "alpha"_ns), 3u);
}

TEST(ArrayHelpers, FindsTheFirstTypeThatConforms)
{
    auto types = NSArray::arrayWithObjects(
        {NSNumber::numberWithInt(7), kUTTypeFolder(), kUTTypePNG(), kUTTypePlainText(), kUTTypeJPEG()});
    // The number and the folder type do not conform to image, so the first match is the PNG type.
    EXPECT_EQ(text(NSArrayFoundationExt::UTIConformsTo(types, kUTTypeImage())), "public.png");
    EXPECT_EQ(text(NSArrayFoundationExt::UTIConformsTo(types, kUTTypeText())), "public.plain-text");
    EXPECT_EQ(text(NSArrayFoundationExt::UTIConformsTo(types, kUTTypeMovie())), "nil");
    // True because at least one listed type conforms to the data type; no listed type conforms to
    // audio.
    EXPECT_TRUE(NSArrayFoundationExt::containsUTIConformsTo(types, kUTTypeData()));
    EXPECT_FALSE(NSArrayFoundationExt::containsUTIConformsTo(types, kUTTypeAudio()));
}

TEST(ArrayHelpers, JoinsWithCommasAndAnd)
{
    struct Case {
        std::vector<const char*> words;
        const char* comma;
        const char* commaAndAnd;
    };
    // Two elements are joined by " and " with no comma, while three or more get a comma before the
    // final "and".
    const Case cases[] = {
        {{}, "", ""},
        {{"red"}, "red", "red"},
        {{"red", "green"}, "red, green", "red and green"},
        {{"red", "green", "blue"}, "red, green, blue", "red, green, and blue"},
        {{"a", "b", "c", "d"}, "a, b, c, d", "a, b, c, and d"},
    };
    for (const Case& c : cases) {
        std::vector<Id> words;
        for (const char* w : c.words) words.push_back(str(w));
        auto array = NSArray::arrayWithVector(words);
        EXPECT_EQ(text(NSArrayFoundationExt::componentsJoinedByComma(array)), c.comma);
        EXPECT_EQ(text(NSArrayFoundationExt::componentsJoinedByCommaAndAnd(array)), c.commaAndAnd);
    }
    auto number = NSNumber::numberWithInt(4);
    // With one or two elements a number is allowed and printed by its description, as "4 and x"
    // shows.
    EXPECT_EQ(text(NSArrayFoundationExt::componentsJoinedByCommaAndAnd(NSArray::arrayWithObjects({number}))), "4");
    EXPECT_EQ(text(NSArrayFoundationExt::componentsJoinedByCommaAndAnd(NSArray::arrayWithObjects({number, str("x")}))),
              "4 and x");
    // With three or more, the last element must be a string.
    try {
        // With three elements the number sits last, where the join sends it a string-only message.
        NSArrayFoundationExt::componentsJoinedByCommaAndAnd(NSArray::arrayWithObjects({str("a"), str("b"), number}));
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(text(e.name()), NSInvalidArgumentException);
        EXPECT_NE(text(e.reason()).find("unrecognized selector"), std::string::npos) << text(e.reason());
    }
}

TEST(ArrayHelpers, NumbersDescriptionsAndSumsDecimalAnswers)
{
    Ref<NSArray> lines = NSArrayFoundationExt::numberedArrayDescribedBySelector(
        NSArray::arrayWithObjects({str("a"), str("b")}), "description");
    // Each line is the zero-based index, a dot and a space, then the element's answer to the
    // selector; the result is immutable.
    EXPECT_EQ(contents(lines), "0. a,1. b");
    EXPECT_FALSE(lines->isKindOfClass(NSMutableArray::staticClass()));

    auto wares = NSArray::arrayWithObjects(
        {Ware::named("x", "0.1"), Ware::named(nullptr, "5"), Ware::named("y", "0.2"), Ware::named("z", "-1.25")});
    // Nil answers are skipped, so the unnamed ware's 5 is left out: 0.1 + 0.2 - 1.25 = -0.95.
    EXPECT_EQ(text(NSArrayFoundationExt::decimalNumberSumForSelector(wares, "price")), "-0.95");
    // An empty array sums to zero, and a selector the elements do not know raises.
    EXPECT_EQ(text(NSArrayFoundationExt::decimalNumberSumForSelector(NSArray::array(), "price")), "0");
    EXPECT_THROW(NSArrayFoundationExt::decimalNumberSumForSelector(wares, "unknown"), NSException);
}

TEST(ArrayHelpers, MapsAnswersIntoArraysSetsAndIndexes)
{
    auto apple = Ware::named("apple");
    auto pear = Ware::named("pear");
    auto unnamed = Ware::named(nullptr);
    auto secondApple = Ware::named("apple");
    auto wares = NSArray::arrayWithObjects({apple, unnamed, pear, secondApple});

    // Nil answers are dropped and duplicates kept, so the unnamed ware vanishes while "apple"
    // appears twice.
    Ref<NSMutableArray> names = NSArrayFoundationExt::arrayByPerformingSelector(wares, "name");
    EXPECT_EQ(contents(names), "apple,pear,apple");
    EXPECT_EQ(contents(NSArrayFoundationExt::arrayByPerformingSelector(NSArray::arrayWithObjects({apple, pear}),
                                                                       "labelWith:", "1"_ns)),
              "apple-1,pear-1");

    Ref<NSSet> none = NSArrayFoundationExt::setByPerformingSelector(NSArray::arrayWithObject(unnamed), "name");
    // When every answer is nil the set is empty.
    EXPECT_EQ(none->count(), 0u);
    Ref<NSSet> one =
        NSArrayFoundationExt::setByPerformingSelector(NSArray::arrayWithObjects({apple, pear, unnamed}), "shared");
    EXPECT_EQ(one->count(), 1u);
    // A single distinct answer comes back as an immutable set, while several answers come back in
    // a mutable set.
    EXPECT_FALSE(one->isKindOfClass(NSMutableSet::staticClass()));
    Ref<NSSet> several = NSArrayFoundationExt::setByPerformingSelector(wares, "name");
    EXPECT_EQ(several->count(), 2u);
    EXPECT_TRUE(several->isKindOfClass(NSMutableSet::staticClass()));

    Ref<NSDictionary> index = NSArrayFoundationExt::indexBySelector(wares, "name");
    EXPECT_EQ(index->count(), 2u);
    // When two elements give the same answer, the later element is the one indexed, so "apple"
    // maps to secondApple; the unnamed ware's nil answer adds no entry.
    EXPECT_EQ(index->objectForKey("apple"_ns), Id(secondApple));
    EXPECT_EQ(index->objectForKey("pear"_ns), Id(pear));
    EXPECT_FALSE(index->isKindOfClass(NSMutableDictionary::staticClass()));
    EXPECT_EQ(NSArrayFoundationExt::indexBySelector(wares, "labelWith:", "2"_ns)->objectForKey("pear-2"_ns), Id(pear));

    // The bool argument is passed on to each element, including the unnamed one.
    NSArrayFoundationExt::makeObjectsPerformSelector(wares, "setMarked:", true);
    EXPECT_TRUE(apple->m_marked && pear->m_marked && unnamed->m_marked);
    NSArrayFoundationExt::makeObjectsPerformSelector(wares, "setMarked:", false);
    EXPECT_FALSE(apple->m_marked);
    // With two arguments, each element receives them in order as first and second.
    NSArrayFoundationExt::makeObjectsPerformSelector(wares, "takeFirst:second:", "one"_ns, "two"_ns);
    EXPECT_EQ(contents(NSArray::arrayWithVector(pear->m_taken)), "one,two");
}

TEST(ArrayHelpers, RemovingAndReversingMakeCopies)
{
    auto a = mstr("a");
    auto equalToA = mstr("a");
    auto b = mstr("b");
    auto array = NSArray::arrayWithObjects({a, b, a});

    // Removal by equality drops both occurrences of a, since equalToA is equal to them, and the
    // result is immutable.
    Ref<NSArray> withoutA = NSArrayFoundationExt::arrayByRemovingObject(array, equalToA);
    EXPECT_EQ(contents(withoutA), "b");
    EXPECT_FALSE(withoutA->isKindOfClass(NSMutableArray::staticClass()));
    // Nothing equal: the immutable receiver's copy is the receiver.
    EXPECT_EQ(NSArrayFoundationExt::arrayByRemovingObject(array, "z"_ns), Id(array));

    // Removal by identity drops both occurrences of a, while equalToA removes nothing.
    EXPECT_EQ(contents(NSArrayFoundationExt::arrayByRemovingObjectIdenticalTo(array, a)), "b");
    Ref<NSArray> unchanged = NSArrayFoundationExt::arrayByRemovingObjectIdenticalTo(array, equalToA);
    EXPECT_TRUE(NSArrayFoundationExt::isIdenticalToArray(unchanged, array));
    auto mutableArray = NSMutableArray::arrayWithArray(array);
    // A mutable receiver with nothing to remove still yields a new immutable array, not the
    // receiver itself.
    Ref<NSArray> copied = NSArrayFoundationExt::arrayByRemovingObjectIdenticalTo(mutableArray, "z"_ns);
    EXPECT_NE(copied, Id(mutableArray));
    EXPECT_FALSE(copied->isKindOfClass(NSMutableArray::staticClass()));

    // The reversed result is mutable, and an empty array reverses to an empty one.
    Ref<NSMutableArray> reversed = NSArrayFoundationExt::reversedArray(NSArray::arrayWithObjects({a, b, str("c")}));
    EXPECT_EQ(contents(reversed), "c,b,a");
    EXPECT_EQ(contents(NSArrayFoundationExt::reversedArray(NSArray::array())), "");
}

TEST(ArrayHelpers, DeepMutableCopyCopiesWhatCanBeCopied)
{
    auto number = NSNumber::numberWithInt(5);
    auto ware = Ware::named("w");
    auto inner = NSArray::arrayWithObjects({str("x"), NSArray::arrayWithObject(str("y"))});
    auto dictionary = NSDictionary::dictionaryWithObjectForKey(str("v"), str("k"));
    auto array = NSArray::arrayWithObjects({str("s"), number, ware, inner, dictionary});

    // These checks set up the copy's rules: strings answer mutableCopy, while the number and the
    // ware do not.
    EXPECT_TRUE(array->respondsToSelector("deepMutableCopy"));
    EXPECT_TRUE(str("s")->respondsToSelector("mutableCopy"));
    EXPECT_FALSE(number->respondsToSelector("mutableCopy"));
    EXPECT_FALSE(ware->respondsToSelector("mutableCopy"));

    // Strings become mutable strings, nested arrays and dictionaries become mutable copies, and
    // elements without mutableCopy are kept as the same objects.
    Ref<NSMutableArray> copy = NSArrayFoundationExt::deepMutableCopy(array);
    ASSERT_EQ(copy->count(), 5u);
    EXPECT_TRUE(copy->objectAtIndex(0)->isKindOfClass(NSMutableString::staticClass()));
    EXPECT_EQ(copy->objectAtIndex(1), Id(number));
    EXPECT_EQ(copy->objectAtIndex(2), Id(ware));
    auto innerCopy = dynamic_ref_cast<NSMutableArray>(copy->objectAtIndex(3));
    ASSERT_TRUE(innerCopy);
    EXPECT_NE(innerCopy, Id(inner));
    EXPECT_TRUE(innerCopy->objectAtIndex(0)->isKindOfClass(NSMutableString::staticClass()));
    EXPECT_TRUE(innerCopy->objectAtIndex(1)->isKindOfClass(NSMutableArray::staticClass()));
    EXPECT_TRUE(copy->objectAtIndex(4)->isKindOfClass(NSMutableDictionary::staticClass()));
    // The deep copy is still equal to the original element by element.
    EXPECT_TRUE(copy->isEqual(array.get()));
    // Sent by name, as a caller that only knows the selector does.
    EXPECT_TRUE(inner->performSelector("deepMutableCopy")->isKindOfClass(NSMutableArray::staticClass()));
}

TEST(ArrayHelpers, DeepCopyReplacesOnlyWhatTheFunctionOrCopiesChange)
{
    auto keep = str("keep");
    auto swap = mstr("swap");
    auto nested = NSArray::arrayWithObjects({keep, swap});
    auto array = NSArray::arrayWithObjects({keep, nested, keep});

    // Nothing replaced, strings copy to themselves: the receiver's copy.
    auto noReplacement = [](const Id&, void*) -> Id { return nullptr; };
    auto identity = NSArray::arrayWithObjects({keep, NSArray::arrayWithObject(keep)});
    // With no replacements and nothing that copies to a new object, the result is the receiver
    // itself.
    EXPECT_EQ(NSArrayFoundationExt::deepCopyWithReplacementFunction(identity, noReplacement, nullptr), Id(identity));

    // The mutable string copies to a new immutable string, and the function
    // replaces one element inside the nested array.
    int calls = 0;
    // Counts its calls through the context pointer and replaces only strings equal to "swap".
    auto replaceSwap = [](const Id& element, void* context) -> Id {
        ++*static_cast<int*>(context);
        auto text = dynamic_ref_cast<NSString>(element);
        return text && text->isEqualToString("swap"_ns) ? Id("swapped"_ns) : nullptr;
    };
    Ref<NSArray> copy = NSArrayFoundationExt::deepCopyWithReplacementFunction(array, replaceSwap, &calls);
    // Five calls: the three top-level elements, the nested array among them, plus the two inside
    // the nested array.
    EXPECT_EQ(calls, 5);
    // The nested array prints with its own description format, which spans several lines with
    // indentation.
    EXPECT_EQ(contents(copy), "keep,(\n    keep,\n    swapped\n),keep");
    EXPECT_FALSE(copy->isKindOfClass(NSMutableArray::staticClass()));
    // Elements that are neither replaced nor changed by copying stay the same objects, at the top
    // level and inside the nested copy.
    EXPECT_EQ(copy->objectAtIndex(0), Id(keep));
    EXPECT_EQ(dynamic_ref_cast<NSArray>(copy->objectAtIndex(1))->objectAtIndex(0), Id(keep));

    Ref<NSArray> copied = NSArrayFoundationExt::deepCopyWithReplacementFunction(nested, noReplacement, nullptr);
    EXPECT_NE(copied, Id(nested));
    // The mutable "swap" copies to an immutable string, so the nested copy differs from the
    // original even with no replacement.
    EXPECT_FALSE(copied->objectAtIndex(1)->isKindOfClass(NSMutableString::staticClass()));
}
