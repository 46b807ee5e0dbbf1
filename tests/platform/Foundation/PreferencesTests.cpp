// Another application's preference: read from its own domain file only, and
// only when that file is a plain property list of reasonable size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "Foundation/CFPreferences.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "LogCapture.h"
#include "TemporaryFolder.h"

namespace {

// Serialises root in the chosen format and returns its bytes as a string for writeFile; no error
// is requested, so callers pass only values the format holds.
std::string plist(const Id& root, NSPropertyListFormat format = NSPropertyListXMLFormat_v1_0)
{
    auto data = NSPropertyListSerialization::dataWithPropertyList(root, format, 0, nullptr);
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->length());
}

const Ref<NSString> kKey = "SpringingDelayMilliseconds"_ns;
// The domain name, read from a file of that name plus .plist inside XDG_CONFIG_HOME.
const Ref<NSString> kFinder = "com.apple.finder"_ns;

}

TEST(Preferences, FinderValueSetAndAbsent)
{
    TemporaryFolder config;
    // Points lookups at the empty temporary folder for this test only, so no real preferences are
    // read.
    ScopedEnvironment env("XDG_CONFIG_HOME", config.path());
    EXPECT_EQ(CFPreferencesCopyAppValue(kKey, kFinder), nullptr);  // no file: no value, no log

    auto values = NSDictionary::dictionaryWithEntries({{kKey, NSNumber::numberWithInteger(250)}});
    writeFile(config / "com.apple.finder.plist", plist(values));
    auto value = dynamic_ref_cast<NSNumber>(CFPreferencesCopyAppValue(kKey, kFinder));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->integerValue(), 250);
    EXPECT_EQ(CFPreferencesCopyAppValue("Other"_ns, kFinder), nullptr);

    // The global domain is not searched; a new value is read at once.
    writeFile(config / ".GlobalPreferences.plist",
              plist(NSDictionary::dictionaryWithEntries({{"Other"_ns, NSNumber::numberWithInteger(1)}})));
    EXPECT_EQ(CFPreferencesCopyAppValue("Other"_ns, kFinder), nullptr);
    writeFile(config / "com.apple.finder.plist", plist(NSDictionary::dictionaryWithEntries({{kKey, "90"_ns}})));
    auto text = CFPreferencesCopyAppValue(kKey, kFinder);
    ASSERT_TRUE(text);
    // The value keeps the type written, a string here, with no conversion to a number.
    EXPECT_TRUE(text->isEqual("90"_ns.get()));

    // Other programs write binary lists.
    writeFile(config / "com.apple.finder.plist", plist(values, NSPropertyListBinaryFormat_v1_0));
    auto binary = dynamic_ref_cast<NSNumber>(CFPreferencesCopyAppValue(kKey, kFinder));
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->integerValue(), 250);
}

TEST(Preferences, HostileFilesAndNamesReadAsNoValue)
{
    TemporaryFolder config;
    ScopedEnvironment env("XDG_CONFIG_HOME", config.path());
    const std::string good = plist(NSDictionary::dictionaryWithEntries({{kKey, NSNumber::numberWithInteger(5)}}));
    writeFile(config / "elsewhere.plist", good);

    // Each case puts something at com.apple.finder.plist that must read as no value; the 4 MiB
    // case appends 4 << 20 spaces (4,194,304 bytes) to a valid list, so only its size is wrong.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        // Whether the lookup must log exactly one line for this case.
        bool logs;
    } cases[] = {
        {"a link",
         [&] {
             ASSERT_EQ(::symlink((config / "elsewhere.plist").c_str(), (config / "com.apple.finder.plist").c_str()), 0);
         },
         true},
        {"a folder", [&] { std::filesystem::create_directory(config / "com.apple.finder.plist"); }, true},
        {"not a property list", [&] { writeFile(config / "com.apple.finder.plist", "<plist><dict><key>"); }, true},
        {"an array at the root",
         [&] { writeFile(config / "com.apple.finder.plist", plist(NSArray::arrayWithObject(kKey))); }, true},
        {"over 4 MiB", [&] { writeFile(config / "com.apple.finder.plist", good + std::string(4 << 20, ' ')); }, true},
    };
    for (const auto& c : cases) {
        // Clears the previous case's file, link or folder so each setUp starts from nothing.
        std::filesystem::remove_all(config / "com.apple.finder.plist");
        c.setUp();
        // Started after setUp, so only lines from the lookup below are counted.
        LogCapture log;
        EXPECT_EQ(CFPreferencesCopyAppValue(kKey, kFinder), nullptr) << c.name;
        EXPECT_EQ(log.lines().size(), c.logs ? 1u : 0u) << c.name;
    }

    // Names that would leave the folder, or name a hidden file, are refused.
    writeFile(config / "sub/x.plist", good);
    // Each name is refused: empty, a parent-folder path, a subfolder path, a hidden file's name
    // and one holding a newline; sub/x.plist exists with good content, so refusing sub/x shows the
    // name is the cause, not a missing file.
    for (const char* name : {"", "../elsewhere", "sub/x", ".GlobalPreferences", "a\nb"})
        EXPECT_EQ(CFPreferencesCopyAppValue(kKey, NSString::stringWithUTF8String(name)), nullptr) << name;
    // The same content under a plain name is read, so the refusals above come from the names.
    EXPECT_EQ(CFPreferencesCopyAppValue(kKey, "elsewhere"_ns)->description()->UTF8String(), std::string("5"));
}
