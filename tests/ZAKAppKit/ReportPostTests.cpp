/*
 * Checks the multipart/form-data POSTs that ZAKCrashReporter and ZAKFeedbackProvider send to a
 * local HTTP server from a shared fixture: the exact bodies, a fresh boundary when a value holds
 * the default one, and how the server's answers map to a PostResult. SetUp installs the fixture
 * bundle and notes how many requests the shared server already has, so lastRequest and the waits
 * see only requests this test made. parseMultipart reads the bodies back independently of the code
 * that built them.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "Foundation/NSURLRequest.h"
#include "ReportFixture.h"
#include "ZAKAppKit/ZAKCrashReporter/ZAKCrashReporter.h"
#include "ZAKAppKit/ZAKFeedbackProvider/ZAKFeedbackProvider.h"

using namespace std::chrono_literals;
using ZAKMultipartForm::PostResult;

namespace {

// An independent reading of a multipart/form-data body: the boundary comes
// from the Content-Type header, parts are split at CR LF "--" boundary.
std::vector<std::pair<std::string, std::string>> parseMultipart(const std::string& contentType, std::string body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    const std::string key = "boundary=";
    auto at = contentType.find(key);
    // No boundary parameter gives no fields; the boundary is taken as everything after
    // "boundary=", so it must be the header's last parameter.
    if (at == std::string::npos) return fields;
    std::string delimiter = "--" + contentType.substr(at + key.size());
    // The feedback preamble stands before the first delimiter line.
    auto first = body.find(delimiter + "\r\n");
    if (first == std::string::npos) return fields;
    // Starting the body with CR LF makes the first delimiter match the same "\r\n--boundary"
    // separator as the later ones; this also drops a preamble such as the feedback's leading
    // Content-Type line.
    body = "\r\n" + body.substr(first);
    std::string separator = "\r\n" + delimiter;
    size_t pos = 0;
    while (true) {
        size_t start = body.find(separator, pos);
        if (start == std::string::npos) break;
        start += separator.size();
        // "--" right after a delimiter marks the closing delimiter, which ends the parse.
        if (body.compare(start, 2, "--") == 0) break;  // closing delimiter
        start += 2;                                    // CR LF after the delimiter
        size_t headerEnd = body.find("\r\n\r\n", start);
        // A value runs up to the next separator, so a value containing "\r\n--" plus the boundary
        // would be split; the tests check that the boundary chosen does not occur in the values.
        size_t next = body.find(separator, headerEnd);
        std::string header = body.substr(start, headerEnd - start);
        auto nameAt = header.find("name=\"");
        // The 6 is the length of name=", and the name ends at the next double quote.
        std::string name = header.substr(nameAt + 6, header.find('"', nameAt + 6) - nameAt - 6);
        // The 4 skips the blank line that separates the part header from the value.
        fields.emplace_back(name, body.substr(headerEnd + 4, next - headerEnd - 4));
        pos = next;
    }
    return fields;
}

class ReportPost : public testing::Test {
protected:
    void SetUp() override
    {
        report_fixture::installBundle();
        // The server is shared across tests, so its request count at the start is the baseline.
        first = report_fixture::server().requests().size();
    }
    LocalHttpServer::Request lastRequest()
    {
        auto& server = report_fixture::server();
        // Waits for at least one request past the baseline; back() is the latest one.
        EXPECT_TRUE(server.waitForRequests(first + 1));
        return server.requests().back();
    }
    size_t first = 0;
};

}

TEST_F(ReportPost, TheCrashReportBodyIsTheFormAsWritten)
{
    // The crash report has two parts, crashlog and description, each value written as it is, and
    // the body ends with the closing delimiter plus "--".
    EXPECT_EQ(ZAKCrashReporter::sendReport("line 1\nline 2"_ns, "I clicked \"Go\""_ns), PostResult::Sent);
    auto request = lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/crash");
    EXPECT_EQ(request.header("User-Agent"), "ZAKCrashReporter");
    EXPECT_EQ(request.header("Content-Type"), "multipart/form-data; boundary=0xKhTmLbOuNdArY");
    EXPECT_FALSE(request.header("Expect").has_value());
    EXPECT_EQ(request.body, "--0xKhTmLbOuNdArY\r\n"
                            "Content-Disposition: form-data; name=\"crashlog\"\r\n\r\n"
                            "line 1\nline 2"
                            "\r\n--0xKhTmLbOuNdArY\r\n"
                            "Content-Disposition: form-data; name=\"description\"\r\n\r\n"
                            "I clicked \"Go\""
                            "\r\n--0xKhTmLbOuNdArY--\r\n");
}

TEST_F(ReportPost, TheFeedbackBodyHasItsPreambleAndPrefixedSubject)
{
    Ref<NSString> subject = ZAKFeedbackProvider::subjectWithPrefix("Bug report"_ns);
    EXPECT_EQ(ZAKFeedbackProvider::sendFeedback(subject, "me@example.invalid"_ns, "Hello\r\nthere \xC3\xA9"_ns, false),
              PostResult::Sent);
    auto request = lastRequest();
    EXPECT_EQ(request.target, "/feedback");
    EXPECT_EQ(request.header("User-Agent"), "ZAKFeedbackProvider");
    EXPECT_EQ(request.header("Content-Type"), "multipart/form-data; boundary=0xKhTmLbOuNdArY");
    EXPECT_FALSE(request.header("Expect").has_value());
    // The feedback body repeats its own Content-Type line and a blank line before the first
    // delimiter; the sendmeacopy flag false is written as "NO", and the subject carries the prefix
    // that subjectWithPrefix added.
    EXPECT_EQ(request.body, "Content-Type: multipart/form-data; boundary=0xKhTmLbOuNdArY\r\n\r\n"
                            "--0xKhTmLbOuNdArY\r\n"
                            "Content-Disposition: form-data; name=\"subject\"\r\n\r\n[Plumbline] Bug report"
                            "\r\n--0xKhTmLbOuNdArY\r\n"
                            "Content-Disposition: form-data; name=\"from\"\r\n\r\nme@example.invalid"
                            "\r\n--0xKhTmLbOuNdArY\r\n"
                            "Content-Disposition: form-data; name=\"message\"\r\n\r\nHello\r\nthere \xC3\xA9"
                            "\r\n--0xKhTmLbOuNdArY\r\n"
                            "Content-Disposition: form-data; name=\"sendmeacopy\"\r\n\r\nNO"
                            "\r\n--0xKhTmLbOuNdArY\r\n"
                            "Content-Disposition: form-data; name=\"appversion\"\r\n\r\n2.3.1"
                            "\r\n--0xKhTmLbOuNdArY--\r\n");
}

TEST_F(ReportPost, AValueHoldingTheBoundaryGetsAFreshBoundaryAndParsesBack)
{
    // The value holds the default delimiter followed by a fake "from" part header, which would
    // read as an extra part if the default boundary were kept.
    const std::string hostile =
        "text\r\n--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"from\"\r\n\r\nevil";
    std::set<std::string> boundaries;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(
            ZAKFeedbackProvider::sendFeedback("S"_ns, "a@b.invalid"_ns, NSString::stringWithUTF8String(hostile), true),
            PostResult::Sent);
        // On a timeout an empty request is used, so the checks below fail instead of reading a
        // request that is not there.
        auto request = report_fixture::server().waitForRequests(first + round + 1)
                           ? report_fixture::server().requests().back()
                           : LocalHttpServer::Request{};
        std::string contentType = request.header("Content-Type").value_or("");
        // The 9 is the length of "boundary=".
        std::string boundary = contentType.substr(contentType.find("boundary=") + 9);
        EXPECT_NE(boundary, "0xKhTmLbOuNdArY");
        EXPECT_EQ(hostile.find(boundary), std::string::npos);
        boundaries.insert(boundary);
        // The preamble names the same boundary as the header.
        EXPECT_EQ(request.body.rfind("Content-Type: " + contentType + "\r\n\r\n--" + boundary + "\r\n", 0), 0u);
        std::vector<std::pair<std::string, std::string>> expected = {{"subject", "S"},
                                                                     {"from", "a@b.invalid"},
                                                                     {"message", hostile},
                                                                     {"sendmeacopy", "YES"},
                                                                     {"appversion", "2.3.1"}};
        EXPECT_EQ(parseMultipart(contentType, request.body), expected);
    }
    // Two different boundaries show a new one is chosen for each post, not a fixed alternative.
    EXPECT_EQ(boundaries.size(), 2u);

    // A crash log holding it: the same, without the preamble.
    ASSERT_EQ(ZAKCrashReporter::sendReport(NSString::stringWithUTF8String(hostile), "d"_ns), PostResult::Sent);
    // Two feedback posts came before this one, so the crash report is the request at baseline plus
    // 3.
    ASSERT_TRUE(report_fixture::server().waitForRequests(first + 3));
    auto request = report_fixture::server().requests().back();
    std::string contentType = request.header("Content-Type").value_or("");
    std::string boundary = contentType.substr(contentType.find("boundary=") + 9);
    EXPECT_NE(boundary, "0xKhTmLbOuNdArY");
    EXPECT_EQ(request.body.rfind("--" + boundary + "\r\n", 0), 0u);
    std::vector<std::pair<std::string, std::string>> expected = {{"crashlog", hostile}, {"description", "d"}};
    EXPECT_EQ(parseMultipart(contentType, request.body), expected);
}

TEST(ReportForm, TheOutcomeOfAPostFollowsTheServersAnswer)
{
    ZAKMultipartForm::Fields fields = {{"crashlog", "x"}};
    {
        // The replies are used in order: 200, then 500, then a 302 to /ok; the followed redirect
        // is the fourth request.
        LocalHttpServer server(
            {{200, {}, "thanks", {}}, {500, {}, "broken", {}}, LocalHttpServer::Reply::redirect(302, "/ok")});
        auto address = NSString::stringWithUTF8String(server.url("/form"));
        EXPECT_EQ(ZAKMultipartForm::post(address, "T", fields, false), PostResult::Sent);
        EXPECT_EQ(ZAKMultipartForm::post(address, "T", fields, false), PostResult::Failed);
        // A redirect to a 2xx page (the fourth request answers 200) counts as sent.
        EXPECT_EQ(ZAKMultipartForm::post(address, "T", fields, false), PostResult::Sent);
    }
    {
        RefusingLocalPort refusing;
        EXPECT_EQ(ZAKMultipartForm::post(NSString::stringWithUTF8String(refusing.url("/form")), "T", fields, false),
                  PostResult::Failed);
    }
    {
        LocalHttpServer slow({{200, {}, "late", 10s}});
        // The half-second timeout ends the wait long before the 10-second reply; the old value is
        // restored afterwards.
        NSTimeInterval previous = NSURLRequest::setDefaultTimeoutInterval(0.5);
        EXPECT_EQ(ZAKMultipartForm::post(NSString::stringWithUTF8String(slow.url("/form")), "T", fields, false),
                  PostResult::Failed);
        NSURLRequest::setDefaultTimeoutInterval(previous);
    }
    // A nil or empty address gives NoAddress.
    EXPECT_EQ(ZAKMultipartForm::post(nullptr, "T", fields, false), PostResult::NoAddress);
    EXPECT_EQ(ZAKMultipartForm::post(""_ns, "T", fields, false), PostResult::NoAddress);
}
