/*
 * Tests NSUserDefaults' everyday behavior. The suite stores every property-list type and reads it
 * back exactly in a second process: the test binary re-executed through /proc/self/exe with a
 * filter and an environment variable naming the file. It also checks that writes happen only on
 * real change, the search order of application, global and registration domains, typed getter
 * conversions, rejection and copying of stored values, the standard file path under
 * XDG_CONFIG_HOME, the controller, and XML serialization. The run-loop tests check that changes
 * are flushed at the end of each turn and on SIGTERM. Several checks detect a write by a changed
 * inode, because each save renames a new file into place.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/NSUserDefaultsController.h"
#include "Foundation/NSValue.h"
#include "Foundation/SignalSource.h"
#include "LogCapture.h"
#include "RunLoopTestSupport.h"
#include "TemporaryFolder.h"

using namespace std::chrono_literals;

namespace {

// The values a second process must read back exactly.
const char* kText = "Gr\u00FC\u00DFe \u2192 \U0001D11E";
const uint8_t kBytes[] = {0x00, 0xFF, 0x10, 0x80, 0x0A};
const NSTimeInterval kDate = 786000000;  // XML dates carry whole seconds

// Stores one value per kind the file must carry: text beyond the BMP, a value needing more than 32
// bits, a float held as double, true beside integer 1, data, a date, and nested containers
// including an empty array.
void storeEveryType(NSUserDefaults& d)
{
    d.setObject(NSString::stringWithUTF8String(kText), "text"_ns);
    d.setInteger(-1, "minusOne"_ns);
    // 1 << 40 is 1099511627776, which a 32-bit path would truncate.
    d.setInteger(NSInteger(1) << 40, "twoToTheForty"_ns);
    d.setDouble(0.1, "tenth"_ns);
    d.setFloat(0.56f, "widenedFloat"_ns);
    d.setBool(true, "yes"_ns);
    d.setInteger(1, "one"_ns);
    d.setObject(NSData::dataWithBytes(kBytes, sizeof kBytes), "data"_ns);
    d.setObject(NSDate::dateWithTimeIntervalSinceReferenceDate(kDate), "date"_ns);
    auto inner = NSDictionary::dictionaryWithEntries({{"three"_ns, NSNumber::numberWithDouble(3.5)}});
    d.setObject(NSDictionary::dictionaryWithEntries({
                    {"list"_ns, NSArray::arrayWithObjects({NSNumber::numberWithInteger(1), "two"_ns, inner})},
                    {"empty"_ns, NSArray::array()},
                }),
                "nested"_ns);
}

// Doubles and floats are compared by bit pattern, so any rounding through the file's text form
// fails the test.
void expectEveryType(NSUserDefaults& d)
{
    EXPECT_EQ(d.stringForKey("text"_ns)->UTF8String(), kText);
    EXPECT_EQ(d.integerForKey("minusOne"_ns), -1);
    EXPECT_EQ(d.integerForKey("twoToTheForty"_ns), NSInteger(1) << 40);
    EXPECT_EQ(std::bit_cast<uint64_t>(d.doubleForKey("tenth"_ns)), std::bit_cast<uint64_t>(0.1));
    // A stored float comes back as exactly (double)0.56f, and floatForKey narrows it back to the
    // same 32 bits.
    EXPECT_EQ(std::bit_cast<uint64_t>(d.doubleForKey("widenedFloat"_ns)), std::bit_cast<uint64_t>((double)0.56f));
    EXPECT_EQ(std::bit_cast<uint32_t>(d.floatForKey("widenedFloat"_ns)), std::bit_cast<uint32_t>(0.56f));
    auto yes = dynamic_ref_cast<NSNumber>(d.objectForKey("yes"_ns));
    auto one = dynamic_ref_cast<NSNumber>(d.objectForKey("one"_ns));
    ASSERT_TRUE(yes && one);
    // The true value must keep its Bool kind and the integer 1 must not gain it, even though the
    // two compare equal.
    EXPECT_EQ(yes->kind(), NSNumber::Kind::Bool);
    EXPECT_NE(one->kind(), NSNumber::Kind::Bool);
    EXPECT_EQ(one->integerValue(), 1);
    auto data = d.dataForKey("data"_ns);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->vector(), std::vector<uint8_t>(std::begin(kBytes), std::end(kBytes)));
    auto date = dynamic_ref_cast<NSDate>(d.objectForKey("date"_ns));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->timeIntervalSinceReferenceDate(), kDate);
    auto nested = d.dictionaryForKey("nested"_ns);
    ASSERT_TRUE(nested);
    auto list = dynamic_ref_cast<NSArray>(nested->objectForKey("list"_ns));
    ASSERT_TRUE(list && list->count() == 3);
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(list->objectAtIndex(0))->integerValue(), 1);
    EXPECT_TRUE(dynamic_ref_cast<NSString>(list->objectAtIndex(1))->isEqualToString("two"_ns));
    auto three = dynamic_ref_cast<NSDictionary>(list->objectAtIndex(2));
    ASSERT_TRUE(three);
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(three->objectForKey("three"_ns))->doubleValue(), 3.5);
    auto empty = dynamic_ref_cast<NSArray>(nested->objectForKey("empty"_ns));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->count(), 0u);
}

// Runs this test program again with only `filter`, the variable set, and its
// output in a file; answers the exit status and the output.
std::pair<int, std::string> runChild(const std::string& filter, const char* variable, const std::string& value,
                                     const std::string& outputFile)
{
    // The child runs the same binary with one test selected.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv(variable, value.c_str(), 1);
        ::unsetenv("GTEST_OUTPUT");  // the child must not overwrite the parent's report
        // Both stdout and stderr go to the file, so the parent can show all of the child's output
        // on failure.
        int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::string arg = "--gtest_filter=" + filter;
        ::execl("/proc/self/exe", "FoundationTests", arg.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal answers -1; 127 means the exec itself failed.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(outputFile).value_or("")};
}

}

TEST(UserDefaultsFile, ASecondProcessReadsBackEveryTypeExactly)
{
    TemporaryFolder folder;
    std::string file = folder / "org.example.Test.plist";
    {
        auto d = NSUserDefaults::defaultsWithPath(NSString::stringWithUTF8String(file));
        // A registered value must never reach the file.
        d->registerDefaults(NSDictionary::dictionaryWithEntries({{"RegisteredOnly"_ns, "never written"_ns}}));
        storeEveryType(*d);
        expectEveryType(*d);  // visible at once, before any write
        // The write happens here, before the child process starts reading.
        ASSERT_TRUE(d->synchronize());
    }
    std::string xml = readFile(file).value_or("");
    EXPECT_EQ(xml.find("RegisteredOnly"), std::string::npos);
    EXPECT_EQ(xml.find("never written"), std::string::npos);

    // The environment variable hands the file path to the child test, which skips without it.
    auto [status, output] = runChild("UserDefaultsFileChild.ReadsBackWhatTheParentWrote", "PLUMBLINE_DEFAULTS_CHILD",
                                     file, folder / "child.log");
    EXPECT_EQ(status, 0) << output;
    // The pass line is required as well as the exit status, because a skipped child would also
    // exit 0.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// The reading half of the test above; it runs only in the child process.
TEST(UserDefaultsFileChild, ReadsBackWhatTheParentWrote)
{
    const char* file = ::getenv("PLUMBLINE_DEFAULTS_CHILD");
    if (!file) GTEST_SKIP() << "runs as the second process of ASecondProcessReadsBackEveryTypeExactly";
    auto d = NSUserDefaults::defaultsWithPath(NSString::stringWithUTF8String(file));
    expectEveryType(*d);
    // The child sees only what was written, so the registered-only key is absent.
    EXPECT_FALSE(d->objectForKey("RegisteredOnly"_ns));
}

TEST(UserDefaultsFile, NothingIsWrittenWhenNothingChanged)
{
    TemporaryFolder folder;
    std::string file = folder / "d.plist";
    auto d = NSUserDefaults::defaultsWithPath(NSString::stringWithUTF8String(file));
    d->registerDefaults(NSDictionary::dictionaryWithEntries({{"a"_ns, NSNumber::numberWithInteger(1)}}));
    // Synchronizing with only registrations reports success and creates no file.
    EXPECT_TRUE(d->synchronize());
    NSUserDefaults::synchronizeAllIfChanged();
    EXPECT_FALSE(std::filesystem::exists(file)) << "registration alone must not create the file";

    // A real change is pending until the global flush writes it.
    d->setObject("v"_ns, "k"_ns);
    EXPECT_TRUE(d->hasUnsavedChanges());
    NSUserDefaults::synchronizeAllIfChanged();
    EXPECT_FALSE(d->hasUnsavedChanges());
    struct stat before { };
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    // Each write replaces the file by a rename, so an unchanged inode means
    // no write happened.
    d->setObject("v"_ns, "k"_ns);  // the same value again
    // Setting an equal value and removing an absent key are not changes, so the inode stays the
    // same.
    d->removeObjectForKey("not there"_ns);
    EXPECT_TRUE(d->synchronize());
    NSUserDefaults::synchronizeAllIfChanged();
    struct stat after { };
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);

    // YES replacing 1 is a change, though the two compare equal.
    d->setInteger(1, "n"_ns);
    d->synchronize();
    d->setBool(true, "n"_ns);
    EXPECT_TRUE(d->hasUnsavedChanges());
}

// A binary defaults file (another program wrote it) is read like XML, with
// nothing logged and nothing set aside; saves write XML.
TEST(UserDefaultsFile, ABinaryFileIsReadAndSavedAsXML)
{
    TemporaryFolder folder;
    {
        // The writer is used only to gather the domain for the binary encoding below.
        auto writer = NSUserDefaults::defaultsWithPath(folder.ns("xml.plist"));
        storeEveryType(*writer);
        auto binary = NSPropertyListSerialization::dataWithPropertyList(writer->persistentDomain(),
                                                                        NSPropertyListBinaryFormat_v1_0, 0, nullptr);
        ASSERT_TRUE(binary);
        writeFile(folder / "d.plist", std::string(binary->view()));
    }
    LogCapture log;
    auto d = NSUserDefaults::defaultsWithPath(folder.ns("d.plist"));
    expectEveryType(*d);
    d->setObject("added"_ns, "added"_ns);
    ASSERT_TRUE(d->synchronize());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    const std::string saved = readFile(folder / "d.plist").value_or("");
    // Saving rewrites the binary file as XML. The folder listing shows no ".damaged-" copy and no
    // leftover temporary file, and a fresh object reads every type back from the XML.
    EXPECT_TRUE(saved.starts_with("<?xml")) << saved.substr(0, 16);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"d.plist", "xml.plist"}));
    expectEveryType(*NSUserDefaults::defaultsWithPath(folder.ns("d.plist")));
}

TEST(UserDefaultsFile, ApplicationDomainHidesRegistrationAndRemovalUncoversIt)
{
    TemporaryFolder folder;
    auto d = NSUserDefaults::defaultsWithPath(folder.ns("d.plist"));
    d->registerDefaults(
        NSDictionary::dictionaryWithEntries({{"k"_ns, "registered"_ns}, {"r"_ns, "only registered"_ns}}));
    // The application domain hides the registration domain for "k".
    d->setObject("stored"_ns, "k"_ns);
    EXPECT_TRUE(d->stringForKey("k"_ns)->isEqualToString("stored"_ns));
    auto all = d->dictionaryRepresentation();
    EXPECT_TRUE(dynamic_ref_cast<NSString>(all->objectForKey("k"_ns))->isEqualToString("stored"_ns));
    // dictionaryRepresentation merges both domains, so the registered-only key is present.
    EXPECT_TRUE(all->objectForKey("r"_ns));
    d->removeObjectForKey("k"_ns);
    EXPECT_TRUE(d->stringForKey("k"_ns)->isEqualToString("registered"_ns));
    d->setObject(nullptr, "r"_ns);  // nil removes; the registered value stays
    EXPECT_TRUE(d->stringForKey("r"_ns)->isEqualToString("only registered"_ns));
}

TEST(UserDefaults, TypedGettersConvertLikeThePlatform)
{
    TemporaryFolder folder;
    auto d = NSUserDefaults::defaultsWithPath(folder.ns("d.plist"));
    d->registerDefaults(NSDictionary::dictionaryWithEntries({
        {"str42abc"_ns, "42abc"_ns},
        {"real39"_ns, NSNumber::numberWithDouble(3.9)},
        {"strYES"_ns, "YES"_ns},
        {"str1"_ns, "1"_ns},
        {"num1"_ns, NSNumber::numberWithInteger(1)},
        {"strNO"_ns, "NO"_ns},
        {"str25"_ns, " 2.5"_ns},
        {"num5"_ns, NSNumber::numberWithInteger(5)},
        {"data"_ns, NSData::data()},
    }));
    // Integer conversion reads the leading digits of "42abc" as 42 and truncates 3.9 to 3. Data
    // and absent keys give 0.
    EXPECT_EQ(d->integerForKey("str42abc"_ns), 42);
    EXPECT_EQ(d->integerForKey("real39"_ns), 3);
    EXPECT_EQ(d->integerForKey("data"_ns), 0);
    EXPECT_EQ(d->integerForKey("absent"_ns), 0);
    // "YES", "1" and the number 1 are true; "NO" and absent are false.
    EXPECT_TRUE(d->boolForKey("strYES"_ns));
    EXPECT_TRUE(d->boolForKey("str1"_ns));
    EXPECT_TRUE(d->boolForKey("num1"_ns));
    EXPECT_FALSE(d->boolForKey("strNO"_ns));
    EXPECT_FALSE(d->boolForKey("absent"_ns));
    EXPECT_EQ(d->floatForKey("absent"_ns), 0.0f);
    EXPECT_EQ(d->doubleForKey("absent"_ns), 0.0);
    // The leading space of " 2.5" is skipped.
    EXPECT_EQ(d->doubleForKey("str25"_ns), 2.5);
    EXPECT_EQ(d->floatForKey("real39"_ns), 3.9f);
    // Numbers convert to their text. Other getters answer nil on a type mismatch instead of
    // converting.
    EXPECT_TRUE(d->stringForKey("num5"_ns)->isEqualToString("5"_ns));
    EXPECT_FALSE(d->stringForKey("data"_ns));
    EXPECT_FALSE(d->arrayForKey("str1"_ns));
    EXPECT_FALSE(d->dictionaryForKey("str1"_ns));
    EXPECT_FALSE(d->dataForKey("str1"_ns));
    EXPECT_TRUE(d->dataForKey("data"_ns));
}

TEST(UserDefaults, OnlyPropertyListValuesCanBeStoredAndContainersAreCopied)
{
    TemporaryFolder folder;
    auto d = NSUserDefaults::defaultsWithPath(folder.ns("d.plist"));
    // A rejected value must throw NSInvalidArgumentException; acceptance is a failure.
    auto expectRejected = [&](const Id& value) {
        try {
            d->setObject(value, "bad"_ns);
            ADD_FAILURE() << "accepted " << value->description()->UTF8String();
        } catch (const NSException& e) {
            EXPECT_EQ(e.nameUTF8(), NSInvalidArgumentException);
        }
    };
    // Rejected values: a non-property-list object, NSNull inside an array, a non-string dictionary
    // key, and a string with U+0000.
    expectRejected(NSValue::valueWithPoint({1, 2}));
    expectRejected(NSArray::arrayWithObject(NSNull::null()));
    expectRejected(NSDictionary::dictionaryWithEntries({{NSNumber::numberWithInteger(1), "v"_ns}}));
    expectRejected(NSString::stringWithUTF16(std::u16string(u"a\0b", 3)));
    EXPECT_FALSE(d->objectForKey("bad"_ns));
    // A rejection leaves nothing stored and nothing pending.
    EXPECT_FALSE(d->hasUnsavedChanges());

    // The container is copied on storing, so adding "b" afterwards leaves the stored array at one
    // element.
    auto list = NSMutableArray::arrayWithObjects({"a"_ns});
    d->setObject(list, "list"_ns);
    list->addObject("b"_ns);
    EXPECT_EQ(d->arrayForKey("list"_ns)->count(), 1u);
}

TEST(UserDefaults, StandardDefaultsLiveInTheConfigFolderUnderTheBundleIdentifier)
{
    TemporaryFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder / "config");
    // Resetting first makes the standard defaults pick up the new XDG_CONFIG_HOME.
    NSUserDefaults::resetStandardUserDefaults();
    auto d = NSUserDefaults::standardUserDefaults();
    // The path is the config folder plus the bundle identifier plus ".plist".
    EXPECT_EQ(d->path()->UTF8String(), folder / "config/org.plumbline.Plumbline.plist");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults(), d);
    d->setInteger(7, "seven"_ns);
    NSUserDefaults::synchronizeAllIfChanged();  // what the run loop does at the end of a turn
    EXPECT_NE(readFile(folder / "config/org.plumbline.Plumbline.plist").value_or("").find("seven"), std::string::npos);

    d->setInteger(8, "eight"_ns);
    NSUserDefaults::resetStandardUserDefaults();  // writes what is pending
    auto again = NSUserDefaults::standardUserDefaults();
    // After a reset a new object is made; it reads the value written by the reset.
    EXPECT_NE(again, d);
    EXPECT_EQ(again->integerForKey("eight"_ns), 8);
    NSUserDefaults::resetStandardUserDefaults();
}

TEST(UserDefaultsController, ValuesReadAndWriteTheDefaultsByKey)
{
    TemporaryFolder folder;
    auto d = NSUserDefaults::defaultsWithPath(folder.ns("d.plist"));
    d->registerDefaults(NSDictionary::dictionaryWithEntries({{"width"_ns, NSNumber::numberWithInteger(3)}}));
    // values() answers an object whose key-value access goes straight to the defaults.
    auto controller = NSObject::alloc<NSUserDefaultsController>()->initWithDefaults(d);
    EXPECT_EQ(controller->defaults(), d);
    Id values = controller->values();
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(values->valueForKey("width"_ns))->integerValue(), 3);
    // Setting through the values object writes to the defaults, and direct changes show through
    // the "values." key path.
    values->setValueForKey(NSNumber::numberWithInteger(9), "width"_ns);
    EXPECT_EQ(d->integerForKey("width"_ns), 9);
    d->setObject("direct"_ns, "name"_ns);
    EXPECT_TRUE(
        dynamic_ref_cast<NSString>(controller->valueForKeyPath("values.name"_ns))->isEqualToString("direct"_ns));
    // nil removes the stored value, uncovering the registered 3.
    values->setValueForKey(nullptr, "width"_ns);
    EXPECT_EQ(d->integerForKey("width"_ns), 3);
}

TEST(UserDefaultsController, SharedControllerServesTheStandardDefaults)
{
    TemporaryFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path());
    NSUserDefaults::resetStandardUserDefaults();
    auto shared = NSUserDefaultsController::sharedUserDefaultsController();
    EXPECT_EQ(shared, NSUserDefaultsController::sharedUserDefaultsController());
    EXPECT_EQ(shared->defaults(), NSUserDefaults::standardUserDefaults());
    NSUserDefaults::resetStandardUserDefaults();
}

TEST(PropertyListSerialization, ReadsBackKindsAndRejectsWhatIsNotAPropertyList)
{
    auto plist = NSDictionary::dictionaryWithEntries({
        {"b"_ns, NSNumber::numberWithBool(false)},
        {"i"_ns, NSNumber::numberWithInteger(INT64_MIN)},
        {"r"_ns, NSNumber::numberWithDouble(-2.5e-300)},
        {"inf"_ns, NSNumber::numberWithDouble(INFINITY)},
        {"s"_ns, "<&>\"\t\r\n\x01"_ns},
    });
    Ref<NSError> error;
    auto data = NSPropertyListSerialization::dataWithPropertyList(plist, NSPropertyListXMLFormat_v1_0, 0, &error);
    ASSERT_TRUE(data);
    auto back = dynamic_ref_cast<NSDictionary>(
        NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, nullptr, &error));
    ASSERT_TRUE(back);
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(back->objectForKey("b"_ns))->kind(), NSNumber::Kind::Bool);
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(back->objectForKey("i"_ns))->integerValue(), INT64_MIN);
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(back->objectForKey("r"_ns))->doubleValue(), -2.5e-300);
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(back->objectForKey("inf"_ns))->doubleValue(), INFINITY);
    EXPECT_TRUE(dynamic_ref_cast<NSString>(back->objectForKey("s"_ns))->isEqualToString("<&>\"\t\r\n\x01"_ns));
    // NSPropertyListImmutable gives a plain dictionary; NSPropertyListMutableContainers gives a
    // mutable one.
    EXPECT_FALSE(dynamic_ref_cast<NSMutableDictionary>(back));
    auto mutableBack =
        NSPropertyListSerialization::propertyListWithData(data, NSPropertyListMutableContainers, nullptr, nullptr);
    EXPECT_TRUE(dynamic_ref_cast<NSMutableDictionary>(mutableBack));

    EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList(NSArray::arrayWithObject(NSNull::null()),
                                                                   NSPropertyListXMLFormat_v1_0, 0, &error));
    // Writing NSNull fails with NSPropertyListWriteInvalidError.
    EXPECT_EQ(error->code(), NSPropertyListWriteInvalidError);
    // Empty data, an unclosed document and non-XML text all fail to read with
    // NSPropertyListReadCorruptError.
    for (const char* bad : {"", "<plist><dict><key>a</key>", "not xml at all"}) {
        // The error is cleared each time, so a stale error cannot satisfy the check.
        error = nullptr;
        EXPECT_FALSE(NSPropertyListSerialization::propertyListWithData(NSData::dataWithBytes(bad, std::strlen(bad)), 0,
                                                                       nullptr, &error))
            << bad;
        ASSERT_TRUE(error) << bad;
        EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
    }
}

namespace {

// What the file holds for the key now, read by a defaults object of its own.
std::string storedText(const TemporaryFolder& folder, const char* key)
{
    auto text =
        NSUserDefaults::defaultsWithPath(folder.ns("d.plist"))->stringForKey(NSString::stringWithUTF8String(key));
    return text ? text->UTF8String() : "(none)";
}

ino_t inodeOf(const std::string& file)
{
    struct stat st { };
    // A missing file answers 0, which never equals a real inode.
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

using UserDefaultsRunLoop = VirtualClockTest;

}

TEST_F(UserDefaultsRunLoop, AChangeReachesTheFileAtTheEndOfTheTurnThatMadeIt)
{
    TemporaryFolder folder;
    auto d = NSUserDefaults::defaultsWithPath(folder.ns("d.plist"));
    d->setObject("one"_ns, "k"_ns);
    EXPECT_FALSE(std::filesystem::exists(folder / "d.plist")) << "no turn has ended, so nothing is written";

    // Running until "now" performs one turn, and the flush happens as it ends.
    loop->runModeBeforeDate(NSDefaultRunLoopMode, NSDate::date());
    EXPECT_FALSE(d->hasUnsavedChanges());
    EXPECT_EQ(storedText(folder, "k"), "one");

    // A turn that changed nothing leaves the file alone (each write renames a
    // new file into place, so the inode would change).
    const ino_t written = inodeOf(folder / "d.plist");
    loop->runModeBeforeDate(NSDefaultRunLoopMode, NSDate::date());
    EXPECT_EQ(inodeOf(folder / "d.plist"), written);

    // Turns of the other common modes write too.
    d->setObject("two"_ns, "k"_ns);
    loop->runModeBeforeDate(NSEventTrackingRunLoopMode, NSDate::date());
    EXPECT_EQ(storedText(folder, "k"), "two");
    d->removeObjectForKey("k"_ns);
    loop->runModeBeforeDate(NSModalPanelRunLoopMode, NSDate::date());
    EXPECT_EQ(storedText(folder, "k"), "(none)");
}

TEST_F(UserDefaultsRunLoop, ATerminationSignalWritesChangesBeforeTheHandlerRuns)
{
    TemporaryFolder folder;
    auto d = NSUserDefaults::defaultsWithPath(folder.ns("d.plist"));
    std::string storedWhenHandled;
    // The handler reads the file through a separate object, so it sees what reached disk before it
    // ran.
    SignalSource::setTerminationHandler([&](int) { storedWhenHandled = storedText(folder, "k"); });
    d->setObject("kept"_ns, "k"_ns);
    ASSERT_EQ(::raise(SIGTERM), 0);
    // The signal is delivered as a run-loop source, so the turn is where the write and then the
    // handler happen.
    loop->runUntilIdle();
    // Clearing the handler keeps it from firing in later tests.
    SignalSource::setTerminationHandler(nullptr);
    EXPECT_EQ(storedWhenHandled, "kept");
}

// The watchdog ends a process whose main thread never gets to the signal,
// writing the changed defaults; a main thread that has begun handling it
// may take its time to save and quit (a loaded disk makes each fsync slow).
TEST_F(UserDefaultsRunLoop, OnlyAMainThreadThatNeverAnswersATerminationSignalIsEndedForIt)
{
    // Forked without exec, so that the children write into this folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TemporaryFolder folder;
    const std::string file = folder / "d.plist";
    // The child's main thread sleeps and never runs the loop. The watchdog must write the change,
    // print the message on stderr and exit with 0.
    EXPECT_EXIT(
        {
            auto d = NSUserDefaults::defaultsWithPath(folder.ns("d.plist"));
            SignalSource::setTerminationHandler([](int) { std::_Exit(2); });
            d->setObject("set before"_ns, "k"_ns);
            ::raise(SIGTERM);
            std::this_thread::sleep_for(30s);  // blocked: the loop never runs
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "did not answer signal 15");
    // The forked child shares this folder, so its write is visible here.
    EXPECT_NE(readFile(file).value_or("").find("set before"), std::string::npos);

    EXPECT_EXIT(
        {
            auto d = NSUserDefaults::defaultsWithPath(folder.ns("d.plist"));
            SignalSource::setTerminationHandler([d](int) {
                // The handler takes its time before saving. Exit code 3 proves the watchdog left a
                // main thread that had begun handling the signal alone.
                std::this_thread::sleep_for(1500ms);
                d->setObject("saved at quit"_ns, "k"_ns);
                NSUserDefaults::synchronizeAllIfChanged();
                std::exit(3);
            });
            ::raise(SIGTERM);
            loop->runUntilIdle();
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_NE(readFile(file).value_or("").find("saved at quit"), std::string::npos);
}

TEST(UserDefaults, TheGlobalDomainIsSearchedBetweenTheApplicationAndTheRegistrationDomains)
{
    TemporaryFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path());
    // The global domain's file lives in XDG_CONFIG_HOME under the name .GlobalPreferences.plist.
    writeFile(folder / ".GlobalPreferences.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>AppleAquaColorVariant</key><integer>6</integer><key>shared</key><string>global</string>"
              "</dict></plist>\n");
    NSUserDefaults::resetStandardUserDefaults();
    auto d = NSUserDefaults::standardUserDefaults();
    d->registerDefaults(
        NSDictionary::dictionaryWithEntries({{"shared"_ns, "registered"_ns}, {"onlyRegistered"_ns, "registered"_ns}}));
    // The global domain answers before the registration domain: "shared" reads "global". Keys only
    // in registration still answer.
    EXPECT_EQ(d->integerForKey("AppleAquaColorVariant"_ns), 6);
    EXPECT_EQ(d->stringForKey("shared"_ns)->UTF8String(), std::string("global"));
    EXPECT_EQ(d->stringForKey("onlyRegistered"_ns)->UTF8String(), std::string("registered"));
    d->setObject("own"_ns, "shared"_ns);
    // The application domain answers before the global domain.
    EXPECT_EQ(d->stringForKey("shared"_ns)->UTF8String(), std::string("own"));
    EXPECT_FALSE(d->persistentDomain()->objectForKey("AppleAquaColorVariant"_ns));  // not copied in

    // Replacing the global domain is announced, and reaches its own file.
    int notices = 0;
    // The observer counts change notifications while the global domain is replaced.
    Id token = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSString::stringWithUTF8String(NSUserDefaultsDidChangeNotification), nullptr, nullptr,
        [&](const Ref<NSNotification>&) { ++notices; });
    d->setPersistentDomain(
        NSDictionary::dictionaryWithEntries({{"AppleAquaColorVariant"_ns, NSNumber::numberWithInteger(1)}}),
        NSGlobalDomain);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_GT(notices, 0);
    EXPECT_EQ(d->integerForKey("AppleAquaColorVariant"_ns), 1);
    EXPECT_EQ(d->persistentDomainForName(NSGlobalDomain)->count(), 1u);
    // A domain name with no domain answers nil.
    EXPECT_FALSE(d->persistentDomainForName("com.example.other"_ns));
    NSUserDefaults::synchronizeAllIfChanged();
    const std::string global = readFile(folder / ".GlobalPreferences.plist").value_or("");
    // The global file is rewritten with only the new domain, so the old "shared" key is gone.
    EXPECT_EQ(global.find("shared"), std::string::npos);
    EXPECT_NE(global.find("AppleAquaColorVariant"), std::string::npos);
    NSUserDefaults::resetStandardUserDefaults();
}
