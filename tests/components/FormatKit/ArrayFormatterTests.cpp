// Lists as running text with delimiter, separator and conjunction, the
// ranges of the elements, and text split back into pieces.
#include "FormatKit/FMTArrayFormatter.h"
#include "FormatKitFixture.h"
#include "Foundation/NSValue.h"

namespace {

// Builds an array of strings; an empty initializer list gives an empty array.
Ref<NSArray> letters(std::initializer_list<const char*> items)
{
    auto array = NSMutableArray::array();
    for (const char* item : items) array->addObject(NSString::stringWithUTF8String(item));
    return array;
}

}  // namespace

TEST_F(FormatKitTest, ArraysWriteAsSentencesOrPlainLists)
{
    struct Case {
        const char* name;
        std::function<void(FMTArrayFormatter&)> setup;
        Ref<NSArray> array;
        const char* expected;
    };
    auto none = [](FMTArrayFormatter&) {};
    // The default formatter writes a sentence with a serial comma before "and"; two elements get
    // "and" alone with no comma.
    const Case cases[] = {
        {"empty", none, letters({}), ""},
        {"one", none, letters({"a"}), "a"},
        {"two", none, letters({"a", "b"}), "a and b"},
        {"three", none, letters({"a", "b", "c"}), "a, b, and c"},
        {"four", none, letters({"a", "b", "c", "d"}), "a, b, c, and d"},
        {"no serial delimiter", [](FMTArrayFormatter& f) { f.setUsesSerialDelimiter(false); }, letters({"a", "b", "c"}),
         "a, b and c"},
        {"plain", [](FMTArrayFormatter& f) { f.setArrayStyle(FMTArrayPlainStyle); }, letters({"a", "b", "c"}),
         "a, b, c"},
        {"abbreviated", [](FMTArrayFormatter& f) { f.setUsesAbbreviatedConjunction(true); }, letters({"a", "b", "c"}),
         "a, b, & c"},
        {"no conjunction", [](FMTArrayFormatter& f) { f.setConjunction(nullptr); }, letters({"a", "b", "c"}),
         "a, b, c"},
        // Without a delimiter only two elements get a separator: kept as the rule says.
        {"no delimiter, two", [](FMTArrayFormatter& f) { f.setDelimiter(nullptr); }, letters({"a", "b"}), "a and b"},
        {"no delimiter, three", [](FMTArrayFormatter& f) { f.setDelimiter(nullptr); }, letters({"a", "b", "c"}),
         "aband c"},
        {"numbers", none, NSArray::arrayWithObjects({NSNumber::numberWithInteger(1), NSNumber::numberWithDouble(2.5)}),
         "1 and 2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = NSObject::make<FMTArrayFormatter>();
        // Each case changes one setting on a fresh formatter, so no setting carries over into
        // later cases.
        c.setup(*f);
        EXPECT_EQ(utf8(f->stringFromArray(c.array)), c.expected);
        // For arrays, the formatter's stringForObjectValue must write the same text as
        // stringFromArray.
        EXPECT_EQ(utf8(f->stringForObjectValue(c.array)), c.expected);
    }
    EXPECT_EQ(utf8(FMTArrayFormatter::localizedStringFromArray(letters({"x", "y", "z"}), FMTArrayPlainStyle)),
              "x, y, z");
    // An object that is not an array is written as "<nil>".
    EXPECT_EQ(utf8(NSObject::make<FMTArrayFormatter>()->stringForObjectValue("a"_ns)), "<nil>");
}

TEST_F(FormatKitTest, ArrayRangesSayWhereEachElementLanded)
{
    auto f = NSObject::make<FMTArrayFormatter>();
    Ref<NSArray> ranges;
    // The out parameter receives one range per element, each pointing into the written text.
    EXPECT_EQ(utf8(f->stringFromArray(letters({"a", "b", "c"}), &ranges)), "a, b, and c");
    ASSERT_EQ(ranges->count(), 3u);
    // In "a, b, and c", "a" starts at 0, "b" at 3 after ", ", and "c" at 10 after ", and ".
    const NSUInteger starts[] = {0, 3, 10};
    for (NSUInteger i = 0; i < 3; ++i) {
        auto range = dynamic_ref_cast<NSValue>(ranges->objectAtIndex(i))->rangeValue();
        EXPECT_EQ(range.location, starts[i]);
        EXPECT_EQ(range.length, 1u);
    }
    f->stringFromArray(letters({"one", "three"}), &ranges);
    // In "one and three", the word "three" starts at 8: three letters plus " and ".
    EXPECT_EQ(dynamic_ref_cast<NSValue>(ranges->objectAtIndex(1))->rangeValue().location, 8u);
}

TEST_F(FormatKitTest, ArraysReadBackFromText)
{
    auto f = NSObject::make<FMTArrayFormatter>();
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    // Splitting accepts text with or without the serial comma and a comma with no space, and takes
    // "and" only as a whole word.
    const Case cases[] = {
        {"a and b", {"a", "b"}},
        {"a, b, and c", {"a", "b", "c"}},
        {"a, b and c", {"a", "b", "c"}},
        {"solo", {"solo"}},
        {"a,b", {"a", "b"}},
        // An "and" inside a word is no conjunction.
        {"sand, band", {"sand", "band"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto array = f->arrayFromString(NSString::stringWithUTF8String(c.text));
        ASSERT_TRUE(array);
        std::vector<std::string> pieces;
        for (NSUInteger i = 0; i < array->count(); ++i) pieces.push_back(utf8(array->objectAtIndex(i)->description()));
        EXPECT_EQ(pieces, c.pieces);
    }
    Id value;
    // Null text gives no value, and no error pointer is needed.
    EXPECT_FALSE(f->getObjectValue(&value, nullptr, nullptr));
    f->setDelimiter(nullptr);
    Ref<NSString> error;
    // With the delimiter cleared, "a and b" is refused and the error text below is returned.
    EXPECT_FALSE(f->getObjectValue(&value, "a and b"_ns, &error));
    EXPECT_EQ(utf8(error), "The text cannot be split into a list.");
}

TEST_F(FormatKitTest, ListsWrittenReadBackAsTheSameText)
{
    // Serial and plain sentences, the abbreviated conjunction, a plain list.
    auto serial = NSObject::make<FMTArrayFormatter>();
    auto plain = NSObject::make<FMTArrayFormatter>();
    plain->setUsesSerialDelimiter(false);
    auto abbreviated = NSObject::make<FMTArrayFormatter>();
    abbreviated->setUsesAbbreviatedConjunction(true);
    auto list = NSObject::make<FMTArrayFormatter>();
    list->setArrayStyle(FMTArrayPlainStyle);
    // Empty elements and words that contain "and" must come back exactly as they were written.
    const std::vector<std::vector<std::string>> lists = {
        {"a"}, {"a", "b"}, {"a", "b", "c"}, {"one", "two", "three", "four"}, {"", "x", ""}, {"sand", "band"}};
    // Each formatter must read each list back into the same pieces, and writing those pieces again
    // must give the same text.
    for (auto* f : {serial.get(), plain.get(), abbreviated.get(), list.get()}) {
        for (const auto& elements : lists) {
            auto array0 = NSMutableArray::array();
            for (const auto& element : elements) array0->addObject(NSString::stringWithUTF8String(element));
            Ref<NSString> text = f->stringFromArray(array0);
            SCOPED_TRACE(utf8(text));
            auto array = f->arrayFromString(text);
            ASSERT_TRUE(array);
            std::vector<std::string> pieces;
            for (NSUInteger i = 0; i < array->count(); ++i)
                pieces.push_back(utf8(array->objectAtIndex(i)->description()));
            EXPECT_EQ(pieces, elements);
            EXPECT_EQ(utf8(f->stringFromArray(array)), utf8(text));
        }
    }
}
