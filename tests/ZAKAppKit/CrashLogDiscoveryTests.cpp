/*
 * Tests how the crash reporter finds and judges crash logs on disk: which log file it picks, which
 * report text it cuts from it, which console lines it keeps, and whether the stored check date
 * hides the log. The fixture points XDG_STATE_HOME and XDG_CONFIG_HOME at a fresh temporary folder
 * for each test, so every lookup sees only files the test wrote there. writeFile sets each log's
 * modification time explicitly. The last test forks a child that really dies of SIGSEGV, then runs
 * the whole offer, refused post, successful send and stored date against that child's log.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <csignal>
#include <thread>

#include "Foundation/CrashLogWriter.h"
#include "Foundation/LogLocations.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "ReportFixture.h"
#include "WaitUntil.h"
#include "ZAKAppKit/ZAKCrashReporter/ZAKCrashReporter.h"

using namespace std::chrono_literals;

namespace {

// Sets an environment variable for the object's lifetime. On destruction it restores the earlier
// value, or unsets the variable if it had none. Only the name pointer is kept, so the name must
// outlive the object; string literals do.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value)
        : m_name(name)
    {
        if (const char* old = ::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Creates any missing parent folders and writes the text. It then sets both access and
// modification time to `modified`, so a test decides how old each log looks no matter when it was
// written.
void writeFile(const std::string& path, const std::string& text, time_t modified)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    struct utimbuf times {
        modified, modified
    };
    ::utime(path.c_str(), &times);
}

// Fresh state and defaults folders for each test.
class CrashLogDiscovery : public testing::Test {
protected:
    // Defaults are reset both before and after each test, so a check date stored by one test never
    // reaches the next one.
    void SetUp() override
    {
        report_fixture::installBundle();
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override
    {
        NSUserDefaults::resetStandardUserDefaults();
        std::error_code ignored;
        // remove_all takes an error_code, so a failed cleanup does not throw from TearDown.
        std::filesystem::remove_all(root, ignored);
    }
    // Crash logs are looked up in <root>/state/<executable>/CrashReporter, next to that program's
    // console.log.
    std::string reports() const { return root + "/state/" + report_fixture::executable() + "/CrashReporter"; }
    std::string console() const { return root + "/state/" + report_fixture::executable() + "/console.log"; }
    std::string log(const std::string& name) const { return reports() + "/" + name; }

    // Members are initialised in declaration order, so root exists before state and config read
    // it. mkdtemp replaces the XXXXXX in place and creates the folder.
    std::string root = [] {
        std::string pattern = std::filesystem::temp_directory_path() / "zak-crash-XXXXXX";
        return std::string(::mkdtemp(pattern.data()));
    }();
    ScopedVariable state{"XDG_STATE_HOME", root + "/state"};
    ScopedVariable config{"XDG_CONFIG_HOME", root + "/config"};
};

}

// With no logs the path is null. Of the five files written, only the two named <executable>_…crash
// directly in the folder qualify, and the later one is expected. Another program's log, a
// .crash.txt file and a log in a subfolder are all skipped, even though they are newer.
TEST_F(CrashLogDiscovery, TheNewestLogOfThisProgramIsChosen)
{
    const std::string n = report_fixture::executable();
    EXPECT_EQ(ZAKCrashReporter::pathAndNameOfCrashReportFile(), nullptr);
    writeFile(log(n + "_2026-01-01-100000.crash"), "a", 1000000);
    writeFile(log(n + "_2026-01-02-100000.crash"), "b", 2000000);
    writeFile(log("Other_2026-01-03-100000.crash"), "c", 3000000);             // another program
    writeFile(log(n + "_2026-01-04-100000.crash.txt"), "d", 4000000);          // wrong ending
    writeFile(log("hidden/" + n + "_2026-01-05-100000.crash"), "e", 5000000);  // subfolder named otherwise
    EXPECT_EQ(ZAKCrashReporter::pathAndNameOfCrashReportFile()->UTF8String(), log(n + "_2026-01-02-100000.crash"));
}

// Versions 10.4, 11.3, 12.0 and 9.9 must give the fixed <executable>.crash.log path, even though
// no such file exists. Versions 10.9 and 12.5 must give null.
TEST_F(CrashLogDiscovery, OldSystemsUseTheFixedLogName)
{
    const std::string fixed = log(report_fixture::executable() + ".crash.log");
    struct Case {
        NSOperatingSystemVersion version;
        bool legacy;
    } cases[] = {{{10, 4, 11}, true}, {{11, 3, 0}, true},  {{12, 0, 0}, true},
                 {{9, 9, 0}, true},   {{10, 9, 0}, false}, {{12, 5, 0}, false}};
    for (const auto& c : cases) {
        Ref<NSString> path = ZAKCrashReporter::pathAndNameOfCrashReportFile(c.version);
        // A null path becomes "", which never equals the fixed path, so the failure shows instead
        // of a null dereference.
        if (c.legacy)
            EXPECT_EQ(path ? path->UTF8String() : "", fixed) << c.version.majorVersion << "." << c.version.minorVersion;
        else EXPECT_EQ(path, nullptr) << c.version.majorVersion << "." << c.version.minorVersion;
    }
}

// With no log the report is the empty string. Otherwise the newest log is split on the
// "\n\n**********\n\n" separator and only the last piece is returned.
TEST_F(CrashLogDiscovery, TheReportIsTheTextAfterTheLastSeparator)
{
    const std::string n = report_fixture::executable();
    EXPECT_EQ(ZAKCrashReporter::lastCrashReport()->UTF8String(), "");
    writeFile(log(n + "_2026-01-01-100000.crash"), "\n\n**********\n\nfirst\n\n**********\n\nsecond crash", 1000000);
    EXPECT_EQ(ZAKCrashReporter::lastCrashReport()->UTF8String(), "second crash");
    // The newer file holds bytes that are not valid UTF-8, so it is chosen and reading it gives
    // the placeholder text.
    writeFile(log(n + "_2026-01-02-100000.crash"), "bad \xff\xfe bytes", 2000000);
    EXPECT_EQ(ZAKCrashReporter::lastCrashReport()->UTF8String(), "*** Couldn't read Report ***");
}

// The kept text starts at the first line containing the program name followed by "[". The line
// with the bare name is skipped, and every line after the match is kept, including other programs'
// lines.
TEST_F(CrashLogDiscovery, TheConsoleLinesStartAtTheFirstLineNamingTheProgram)
{
    EXPECT_EQ(ZAKCrashReporter::consoleLog()->UTF8String(), "");
    const std::string n = report_fixture::executable();
    writeFile(console(),
              "x other[1:1] before\n" + n + " without bracket\nt " + n + "[5:6] first\nt other[2:2] later\nlast", 1000);
    EXPECT_EQ(ZAKCrashReporter::consoleLog()->UTF8String(), "t " + n + "[5:6] first\nt other[2:2] later\nlast");
}

// A log is offered only when its modification time is strictly later than the stored check date.
// For example, 1700000000 stored hides a log stamped 1700000000, while 1699999999 shows it.
TEST_F(CrashLogDiscovery, ALogIsOfferedOnlyWhenNewerThanTheLastCheck)
{
    const std::string n = report_fixture::executable();
    EXPECT_EQ(ZAKCrashReporter::dateOfCrashLogToOffer(), nullptr);
    writeFile(log(n + "_2026-01-01-100000.crash"), "r", 1700000000);
    // First launch: nothing stored, the log is offered.
    ASSERT_NE(ZAKCrashReporter::dateOfCrashLogToOffer(), nullptr);
    // An equal date hides it, to the second and below (doubles, not floats).
    ZAKCrashReporter::storeCheckDate(NSDate::dateWithTimeIntervalSince1970(1700000000));
    EXPECT_EQ(ZAKCrashReporter::dateOfCrashLogToOffer(), nullptr);
    ZAKCrashReporter::storeCheckDate(NSDate::dateWithTimeIntervalSince1970(1699999999));
    EXPECT_NE(ZAKCrashReporter::dateOfCrashLogToOffer(), nullptr);
    // A single-precision value written by an older version still reads.
    NSUserDefaults::standardUserDefaults()->setFloat(1800000000.0f, "ZAKCrashReporterLastCrashReportDate"_ns);
    EXPECT_EQ(ZAKCrashReporter::dateOfCrashLogToOffer(), nullptr);
}

// The text is used as a format only when it holds exactly one %@ and no other %. Two %@, a stray %
// after the %@, or a %d all leave the text shown as written.
TEST(CrashOffer, TheQuestionUsesTheTextAsAFormatOnlyWithOneObjectDirective)
{
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {{"%@ quit unexpectedly.", "App quit unexpectedly."},
                 {"Send the report?", "Send the report?"},
                 {"%@ and %@", "%@ and %@"},
                 {"%@ at 100%", "%@ at 100%"},
                 {"%d crashes", "%d crashes"}};
    for (const auto& c : cases)
        EXPECT_EQ(ZAKCrashReporter::offerMessage(NSString::stringWithUTF8String(c.text), "App"_ns)->UTF8String(),
                  c.shown)
            << c.text;
}

TEST_F(CrashLogDiscovery, AProgramThatDiesOfSIGSEGVHasItsLogPostedOnceSent)
{
    // The child installs the crash log writer, logs a line and writes into a PROT_NONE page, which
    // raises SIGSEGV. _exit(0) is reached only if that write does not fault.
    pid_t child = ::fork();
    if (child == 0) {
        CrashLogWriter::install();
        NSLog("about to crash");
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        static_cast<volatile char*>(page)[16] = 1;
        ::_exit(0);
    }
    // The parent waits up to the hang limit; a missing status or a normal exit fails the
    // assertion.
    const auto status = test_support::waitForExitOrKill(child, test_support::kHangLimit);
    ASSERT_TRUE(status && WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGSEGV);

    // The next launch: the log is offered.
    ASSERT_NE(ZAKCrashReporter::dateOfCrashLogToOffer(), nullptr);
    Ref<NSString> report = ZAKCrashReporter::lastCrashReport();
    Ref<NSString> lines = ZAKCrashReporter::consoleLog();
    EXPECT_NE(report->rangeOfString("SIGSEGV"_ns).location, NSNotFound);
    EXPECT_NE(lines->rangeOfString("about to crash"_ns).location, NSNotFound);

    // A refused post leaves it to be offered again.
    {
        // Posting to a port that refuses the connection must return Failed. Since no date is
        // stored, the log is still offered afterwards.
        RefusingLocalPort refusing;
        auto fields = ZAKCrashReporter::reportFields(report, "d"_ns);
        EXPECT_EQ(
            ZAKMultipartForm::post(NSString::stringWithUTF8String(refusing.url()), "ZAKCrashReporter", fields, false),
            ZAKMultipartForm::PostResult::Failed);
        EXPECT_NE(ZAKCrashReporter::dateOfCrashLogToOffer(), nullptr);
    }
    // Sent: the server gets the report and the console lines; the date is stored.
    size_t first = report_fixture::server().requests().size();
    // The sent text is the report and the console lines joined by a blank line, the same shape the
    // dialog builds.
    Ref<NSString> text = NSString::stringWithFormat("%@\n\n%@", report, lines);
    ASSERT_EQ(ZAKCrashReporter::sendReport(text, "it crashed"_ns), ZAKMultipartForm::PostResult::Sent);
    // The check date is stored by the caller after a successful send, not by sendReport, so the
    // following offer check depends on this call.
    ZAKCrashReporter::storeCheckDate(NSDate::date());
    ASSERT_TRUE(report_fixture::server().waitForRequests(first + 1));
    std::string body = report_fixture::server().requests().back().body;
    EXPECT_NE(body.find(text->UTF8String()), std::string::npos);
    // The body holds no separator, because only the text after the last separator was taken as the
    // report.
    EXPECT_EQ(body.find("\n\n**********\n\n"), std::string::npos);
    // A third launch offers nothing.
    EXPECT_EQ(ZAKCrashReporter::dateOfCrashLogToOffer(), nullptr);
}
