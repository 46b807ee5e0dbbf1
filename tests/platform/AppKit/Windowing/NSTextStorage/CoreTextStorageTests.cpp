// Attribute edits made through a base-class reference reach the primitives a
// subclass overrides, and a text storage processes them as one edit.
#include <gtest/gtest.h>

#include "AppKit/NSTextStorage.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"

namespace {

// Records every range that reaches setAttributes before passing it on. It also tracks editing
// nesting itself, without calling the base class's begin and end editing.
class PrimitiveRecorder : public NSMutableAttributedString {
    NS_OBJECT(PrimitiveRecorder, NSMutableAttributedString)
protected:
    PrimitiveRecorder() = default;

public:
    std::vector<NSRange> attributeEdits;
    // Counts only the endEditing calls that bring depth back to zero, so one batched mutator
    // counts once however many primitive calls it makes.
    int outermostEnds = 0;
    int depth = 0;
    void setAttributes(const Ref<NSDictionary>& attributes, NSRange range) override
    {
        attributeEdits.push_back(range);
        NSMutableAttributedString::setAttributes(attributes, range);
    }
    void beginEditing() override { ++depth; }
    void endEditing() override
    {
        if (--depth == 0) ++outermostEnds;
    }
};
NS_CLASS_DEFINE(PrimitiveRecorder)

class StorageObserver : public NSObject, public NSTextStorageDelegate {
    NS_OBJECT(StorageObserver, NSObject)
protected:
    StorageObserver() = default;

public:
    std::vector<std::pair<NSUInteger, NSRange>> processed;  // mask, edited range
    void textStorageDidProcessEditing(const Ref<NSNotification>& n) override
    {
        auto storage = static_ref_cast<NSTextStorage>(n->object());
        processed.push_back({storage->editedMask(), storage->editedRange()});
    }
};
NS_CLASS_DEFINE(StorageObserver)

Ref<NSDictionary> attrs(const char* key, const char* value)
{
    return NSDictionary::dictionaryWithObjectForKey(NSString::stringWithUTF8String(value),
                                                    NSString::stringWithUTF8String(key));
}

}

TEST(CoreTextStorage, AttributeMutatorsGoThroughSetAttributesRunByRun)
{
    auto s = NSObject::alloc<PrimitiveRecorder>();
    // "aaaabbbb": two runs.
    s->replaceCharactersInRange(NSMakeRange(0, 0), NSAttributedString::initWithString("aaaa"_ns, attrs("k", "1")));
    s->replaceCharactersInRange(NSMakeRange(4, 0), NSAttributedString::initWithString("bbbb"_ns, attrs("k", "2")));
    // Calls through the base-class reference still dispatch to the overrides, which is what the
    // test checks.
    Ref<NSMutableAttributedString> base = s;

    // The range 2 to 6 crosses the run boundary at 4, giving two primitive calls, (2, 2) and (4,
    // 2), inside one outermost begin-end pair.
    base->addAttribute("f"_ns, "x"_ns, NSMakeRange(2, 4));
    EXPECT_EQ(s->attributeEdits.size(), 2u);
    EXPECT_EQ(s->outermostEnds, 1);
    // After the first add the runs are 0-2, 2-4, 4-6 and 6-8, so this makes four calls. The
    // removal inside run 2-4 makes one more, giving 2 + 4 + 1 = 7 calls in three outermost pairs.
    base->addAttributes(attrs("g", "y"), NSMakeRange(0, 8));  // over four runs now
    base->removeAttribute("f"_ns, NSMakeRange(3, 1));
    ASSERT_EQ(s->attributeEdits.size(), 7u);
    EXPECT_EQ(s->attributeEdits[0].location, 2u);
    EXPECT_EQ(s->attributeEdits[0].length, 2u);
    EXPECT_EQ(s->attributeEdits[1].location, 4u);
    EXPECT_EQ(s->attributeEdits[1].length, 2u);
    EXPECT_EQ(s->attributeEdits[6].location, 3u);
    EXPECT_EQ(s->attributeEdits[6].length, 1u);
    EXPECT_EQ(s->outermostEnds, 3);

    // The result is what the edits say, whatever path they took.
    EXPECT_TRUE(s->attributeAtIndex("f"_ns, 2, nullptr)->isEqual("x"_ns.get()));
    // Index 3 lost "f" to the removal and index 6 never had it, since the add covered 2 to 6.
    EXPECT_FALSE(s->attributeAtIndex("f"_ns, 3, nullptr));
    EXPECT_TRUE(s->attributeAtIndex("f"_ns, 5, nullptr)->isEqual("x"_ns.get()));
    EXPECT_FALSE(s->attributeAtIndex("f"_ns, 6, nullptr));
    EXPECT_TRUE(s->attributeAtIndex("k"_ns, 7, nullptr)->isEqual("2"_ns.get()));
    EXPECT_TRUE(s->attributeAtIndex("g"_ns, 0, nullptr)->isEqual("y"_ns.get()));

    // Out of range still raises, and an empty range edits nothing.
    EXPECT_THROW(base->addAttribute("f"_ns, "x"_ns, NSMakeRange(6, 3)), NSException);
    EXPECT_THROW(base->removeAttribute("f"_ns, NSMakeRange(9, 0)), NSException);
    // An empty range at the very end is allowed and makes no primitive call, so the count stays 7.
    base->removeAttribute("g"_ns, NSMakeRange(8, 0));
    EXPECT_EQ(s->attributeEdits.size(), 7u);
}

TEST(CoreTextStorage, TextStorageHearsAttributeEditsMadeThroughTheBaseClass)
{
    auto storage = NSTextStorage::initWithString("hello world"_ns, attrs("k", "1"));
    // "world" (6 to 11) now has k = 2, so "hello world" is two runs before the delegate is set.
    storage->addAttribute("k"_ns, "2"_ns, NSMakeRange(6, 5));  // two runs now
    auto observer = NSObject::make<StorageObserver>();
    auto delegate = static_ref_cast<StorageObserver>(observer);
    storage->setDelegate(observer);
    Ref<NSMutableAttributedString> base = storage;

    // Crosses both runs, so it takes two primitive calls, yet the delegate hears one processing
    // with range (3, 6) and an attributes-only mask.
    base->addAttribute("u"_ns, "1"_ns, NSMakeRange(3, 6));
    base->removeAttribute("k"_ns, NSMakeRange(0, 2));
    base->addAttributes(attrs("v", "1"), NSMakeRange(10, 1));
    // One processing per call, covering the whole edited range.
    ASSERT_EQ(delegate->processed.size(), 3u);
    EXPECT_EQ(delegate->processed[0].first, NSUInteger(NSTextStorageEditedAttributes));
    EXPECT_EQ(delegate->processed[0].second.location, 3u);
    EXPECT_EQ(delegate->processed[0].second.length, 6u);
    EXPECT_EQ(delegate->processed[1].second.location, 0u);
    EXPECT_EQ(delegate->processed[1].second.length, 2u);
    EXPECT_EQ(delegate->processed[2].second.location, 10u);
}

TEST(CoreTextStorage, ATextSharesAnImmutableStringUntilItsFirstEditAndNeverChangesIt)
{
    auto text = NSString::stringWithUTF16(u"hello world");
    // Starts empty, so the first replace hands the storage the whole string.
    auto storage = NSTextStorage::initWithString(nullptr);
    storage->replaceCharactersInRange(NSMakeRange(0, 0), text);
    // After that first insert the storage returns the very same string object and UTF-16 buffer it
    // was given.
    EXPECT_EQ(storage->string().get(), text.get());
    EXPECT_EQ(storage->utf16().data(), text->utf16().data());

    // Edits copy first: neither the string handed in nor one handed out changes.
    storage->replaceCharactersInRange(NSMakeRange(5, 0), "!"_ns);
    // Taken after the first edit, so this is the storage's own copy; the next edit must leave it
    // as it was.
    auto handedOut = storage->string();
    storage->replaceCharactersInRange(NSMakeRange(0, 1), "J"_ns);
    EXPECT_EQ(text->utf16(), u"hello world");
    EXPECT_EQ(handedOut->utf16(), u"hello! world");
    EXPECT_EQ(storage->utf16(), u"Jello! world");

    // Copies and a mutable copy of an unedited text share; editing one leaves the rest.
    auto shared = NSAttributedString::initWithString(text, attrs("k", "1"));
    auto copy = static_ref_cast<NSAttributedString>(shared->copy());
    auto whole = shared->attributedSubstringFromRange(NSMakeRange(0, shared->length()));
    auto mutableCopy = static_ref_cast<NSMutableAttributedString>(shared->mutableCopy());
    // A copy and a whole-range substring of an unedited text share the original buffer.
    EXPECT_EQ(copy->utf16().data(), text->utf16().data());
    EXPECT_EQ(whole->utf16().data(), text->utf16().data());
    // Deleting "hello " from the mutable copy changes only that copy; shared and its sharers stay
    // equal.
    mutableCopy->deleteCharactersInRange(NSMakeRange(0, 6));
    EXPECT_EQ(mutableCopy->utf16(), u"world");
    EXPECT_EQ(shared->utf16(), u"hello world");
    EXPECT_TRUE(copy->isEqualToAttributedString(shared));
    EXPECT_TRUE(whole->isEqualToAttributedString(shared));

    // A mutable string is copied: changing it later changes no text.
    auto changing = NSMutableString::stringWithString("abc"_ns);
    auto fromMutable = NSTextStorage::initWithString(changing);
    // Initialising from a mutable string copies it, so the later append leaves the storage at
    // "abc".
    changing->appendString("def"_ns);
    EXPECT_EQ(fromMutable->utf16(), u"abc");
    fromMutable->replaceCharactersInRange(NSMakeRange(0, 3), changing);
    // A replace from a mutable string also copies it, so this append leaves the storage at
    // "abcdef".
    changing->appendString("ghi"_ns);
    EXPECT_EQ(fromMutable->utf16(), u"abcdef");
}
