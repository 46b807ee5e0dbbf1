// Pasteboards: typed data on the first item, owners that promise data,
// items kept as live objects, text from outside, and pasteboards shared
// between processes through their folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "AppKit/NSPasteboard.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "TemporaryFolder.h"

namespace {

// Owner that counts how often it is asked for data and how often it loses the pasteboard; it keeps
// each promise by setting "promised" for the type asked.
class PromisingOwner : public NSObject, public NSPasteboardOwner {
    NS_OBJECT(PromisingOwner, NSObject)
protected:
    PromisingOwner() = default;

public:
    int asked = 0;
    int lost = 0;
    void pasteboardProvideDataForType(const Ref<NSPasteboard>& board, const Ref<NSString>& type) override
    {
        ++asked;
        // Setting data from inside the callback is what answers the read that caused it.
        board->setString("promised"_ns, type);
    }
    // Called when a later declaration takes the pasteboard from this owner.
    void pasteboardChangedOwner(const Ref<NSPasteboard>&) override { ++lost; }
};

// Adds nothing to NSPasteboardItem, so `readObjectsForClasses` can pick it out by class alone.
class TabItem : public NSPasteboardItem {
    NS_OBJECT(TabItem, NSPasteboardItem)
protected:
    TabItem() = default;

public:
};

Ref<NSArray> typesOf(std::initializer_list<Ref<NSString>> types)
{
    std::vector<Id> list(types.begin(), types.end());
    return NSArray::arrayWithVector(std::move(list));
}

}

NS_CLASS_DEFINE(PromisingOwner)
NS_CLASS_DEFINE(TabItem)

class PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable is set before the reset, so pasteboards made afterwards keep their shared
        // folders under this test's own runtime folder.
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        NSPasteboard::resetForTesting();
    }
    void TearDown() override { NSPasteboard::resetForTesting(); }
    TemporaryFolder runtime;
};

TEST_F(PasteboardTest, DeclaredTypesTakeStringsDataAndPropertyLists)
{
    auto board = NSPasteboard::generalPasteboard();
    EXPECT_EQ(board, NSPasteboard::pasteboardWithName(NSGeneralPboard));
    NSInteger before = board->changeCount();
    NSInteger count = board->declareTypes(typesOf({NSStringPboardType, "LiveLinkData"_ns}), nullptr);
    EXPECT_GT(count, before);
    // "héllo" is six bytes in UTF-8 because "é" takes two, which is the length checked below.
    EXPECT_TRUE(board->setString("héllo"_ns, NSStringPboardType));
    auto plist = NSDictionary::dictionaryWithEntries({{"version"_ns, NSNumber::numberWithInteger(2)}});
    EXPECT_TRUE(board->setPropertyList(plist, "LiveLinkData"_ns));
    // Only declared types take data.
    EXPECT_FALSE(board->setString("x"_ns, "other"_ns));

    EXPECT_EQ(board->types()->count(), 2u);
    EXPECT_EQ(board->stringForType(NSPasteboardTypeString)->UTF8String(), "héllo");
    EXPECT_TRUE(board->propertyListForType("LiveLinkData"_ns)->isEqual(plist.get()));
    EXPECT_EQ(board->dataForType(NSStringPboardType)->length(), 6u);
    // The first type of the given array that the pasteboard has is returned, and nullptr if it has
    // none of them.
    EXPECT_EQ(board->availableTypeFromArray(typesOf({"nope"_ns, "LiveLinkData"_ns}))->UTF8String(), "LiveLinkData");
    EXPECT_EQ(board->availableTypeFromArray(typesOf({"nope"_ns})), nullptr);
    // Setting data does not change the count; only the declaration raised it.
    EXPECT_EQ(board->changeCount(), count);

    board->clearContents();
    EXPECT_EQ(board->types()->count(), 0u);
    EXPECT_EQ(board->stringForType(NSStringPboardType), nullptr);
}

TEST_F(PasteboardTest, TheOwnerGivesDataOnFirstReadAndHearsWhenItLosesThePasteboard)
{
    auto board = NSPasteboard::pasteboardWithName(NSDragPboard);
    auto owner = NSObject::make<PromisingOwner>();
    board->declareTypes(typesOf({"public.text"_ns}), owner);
    EXPECT_EQ(owner->asked, 0);
    EXPECT_EQ(board->stringForType("public.text"_ns)->UTF8String(), "promised");
    // The second read uses the data already given, so the owner is asked just once.
    EXPECT_EQ(board->stringForType("public.text"_ns)->UTF8String(), "promised");
    EXPECT_EQ(owner->asked, 1);

    // Adding types with the same owner does not count as losing the pasteboard.
    board->addTypes(typesOf({"second"_ns}), owner);
    EXPECT_EQ(board->types()->count(), 2u);
    EXPECT_EQ(owner->lost, 0);
    // A new declaration with no owner takes the pasteboard from the old owner. "public.text" is
    // declared again without data, so it reads as nullptr.
    board->declareTypes(typesOf({"public.text"_ns}), nullptr);
    EXPECT_EQ(owner->lost, 1);
    EXPECT_EQ(board->stringForType("public.text"_ns), nullptr);
}

TEST_F(PasteboardTest, WrittenItemsComeBackAsTheSameObjects)
{
    auto board = NSPasteboard::pasteboardWithName(NSDragPboard);
    board->clearContents();
    auto item = NSObject::make<TabItem>();
    item->setStringForType("tab"_ns, "TBCTabBarControlItemPBType"_ns);
    // One item is the TabItem and one is made from the plain string, which gives the two items
    // counted next.
    ASSERT_TRUE(board->writeObjects(NSArray::arrayWithObjects({item, "text"_ns})));

    EXPECT_EQ(board->pasteboardItems()->count(), 2u);
    auto items = board->readObjectsForClasses({&TabItem::staticClass()}, nullptr);
    ASSERT_EQ(items->count(), 1u);
    // The item that was written comes back as the same object, not a copy.
    EXPECT_EQ(items->objectAtIndex(0).get(), item.get());
    auto strings = board->readObjectsForClasses({&NSString::staticClass()}, nullptr);
    ASSERT_EQ(strings->count(), 1u);
    EXPECT_TRUE(strings->objectAtIndex(0)->isEqual("text"_ns.get()));
    EXPECT_TRUE(board->canReadItemWithDataConformingToTypes(typesOf({"TBCTabBarControlItemPBType"_ns})));
    EXPECT_FALSE(board->canReadItemWithDataConformingToTypes(typesOf({"ZAKTableGridRowDataType"_ns})));
    // Data set on an item after writing is on the pasteboard.
    item->setStringForType("later"_ns, "more"_ns);
    // The pasteboard keeps the live item, so a type added to it afterwards is found.
    EXPECT_TRUE(board->canReadItemWithDataConformingToTypes(typesOf({"more"_ns})));
}

TEST_F(PasteboardTest, InvalidUTF8ReadsWithReplacementCharacters)
{
    auto board = NSPasteboard::generalPasteboard();
    board->declareTypes(typesOf({NSStringPboardType}), nullptr);
    // Valid text, a NUL, a lone surrogate encoded in UTF-8, a truncated
    // sequence, an overlong slash.
    const char bytes[] = "ok\0\xED\xA0\x80|\xE2\x82|\xC0\xAF";
    board->setData(NSData::dataWithBytes(bytes, sizeof bytes - 1), NSStringPboardType);
    // The 11 units are o, k, NUL, three replacements for the three-byte surrogate, "|", one for
    // the truncated pair, "|", and two for the overlong pair; the explicit length keeps the NUL
    // inside the expected string.
    EXPECT_EQ(board->stringForType(NSStringPboardType)->utf16(),
              std::u16string(u"ok\0\uFFFD\uFFFD\uFFFD|\uFFFD|\uFFFD\uFFFD", 11));
}

TEST_F(PasteboardTest, NamedPasteboardsAreSharedThroughTheirFolder)
{
    auto writer = NSPasteboard::pasteboardWithUniqueName();
    auto name = writer->name();
    // Each call makes a new name.
    EXPECT_NE(name, NSPasteboard::pasteboardWithUniqueName()->name());
    // The owner promises "promised" but is never asked here, so only LiveLinkData has data in the
    // folder.
    writer->declareTypes(typesOf({"LiveLinkData"_ns, "promised"_ns}), NSObject::make<PromisingOwner>());
    writer->setPropertyList(NSDictionary::dictionaryWithEntries({{"serverName"_ns, "Server"_ns}}), "LiveLinkData"_ns);

    // Another process: the same folder, a pasteboard object of its own.
    NSPasteboard::resetForTesting();
    auto reader = NSPasteboard::pasteboardWithName(name);
    ASSERT_NE(reader.get(), writer.get());
    auto plist = dynamic_ref_cast<NSDictionary>(reader->propertyListForType("LiveLinkData"_ns));
    ASSERT_TRUE(plist);
    EXPECT_EQ(static_ref_cast<NSString>(plist->objectForKey("serverName"_ns))->UTF8String(), "Server");
    // The promise the writer's owner never kept is not offered outside.
    EXPECT_EQ(reader->types()->count(), 1u);

    // A change there shows here, with a new change count.
    NSInteger count = reader->changeCount();
    writer->declareTypes(typesOf({NSStringPboardType}), nullptr);
    writer->setString("edited"_ns, NSStringPboardType);
    // The reader takes up the writer's new declaration when it reads, and its change count rises
    // with it.
    EXPECT_EQ(reader->stringForType(NSStringPboardType)->UTF8String(), "edited");
    EXPECT_GT(reader->changeCount(), count);

    reader->releaseGlobally();
    // Releasing through the reader deletes the shared folder, which the writer's empty type list
    // reflects.
    EXPECT_EQ(writer->types()->count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(runtime.path() + "/plumbline-ipc/pasteboards/" + name->UTF8String()));
}

TEST_F(PasteboardTest, ATypeWithAnEmptyNameReachesAnotherProcess)
{
    auto writer = NSPasteboard::pasteboardWithUniqueName();
    auto name = writer->name();
    // A type named by the empty string is declared and written like any other.
    writer->declareTypes(typesOf({""_ns, "kept"_ns}), nullptr);
    EXPECT_TRUE(writer->setString("found"_ns, ""_ns));
    EXPECT_TRUE(writer->setString("here"_ns, "kept"_ns));
    ASSERT_EQ(writer->types()->count(), 2u);

    NSPasteboard::resetForTesting();
    auto reader = NSPasteboard::pasteboardWithName(name);
    ASSERT_EQ(reader->types()->count(), 2u);
    auto found = reader->stringForType(""_ns);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->UTF8String(), "found");
    EXPECT_EQ(reader->stringForType("kept"_ns)->UTF8String(), "here");
}

TEST_F(PasteboardTest, TypeNamesFromAnotherProcessNameOnlyFilesOfTheFolder)
{
    // Another process wrote the folder: a line that climbs out of it through
    // a folder it made, and a type named twice.
    const std::string folder = runtime.path() + "/plumbline-ipc/pasteboards/shared";
    // "data-x" is made as a folder, not a file. From folder 7, "data-x/" followed by five ".."
    // steps leads back up to the runtime folder, where "secret" lies.
    std::filesystem::create_directories(folder + "/7/data-x");
    writeFile(runtime.path() + "/secret", "outside");
    writeFile(folder + "/7/data-a", "one");
    // The first line names the data folder "7". Then come the climbing type, and "a" twice.
    writeFile(folder + "/types", "7\nx/../../../../../secret\na\na\n");

    auto reader = NSPasteboard::pasteboardWithName("shared"_ns);
    // Only "a" remains: the climbing name is dropped and the repeated "a" is listed once.
    ASSERT_EQ(reader->types()->count(), 1u);
    EXPECT_EQ(static_ref_cast<NSString>(reader->types()->objectAtIndex(0))->UTF8String(), "a");
    EXPECT_EQ(reader->stringForType("a"_ns)->UTF8String(), "one");
}
