// Requests and responses as one line, and requests as curl and wget command
// lines that /bin/sh runs against a local server: every value arrives byte
// for byte, whatever quotes, substitutions or backslashes it holds.
#include <cstdlib>
#include <filesystem>

#include "FormatKit/FMTHTTPURLResponseFormatter.h"
#include "FormatKit/FMTURLRequestFormatter.h"
#include "FormatKit/NSMutableString+FMTURLRequestFormatter.h"
#include "FormatKitFixture.h"
#include "Foundation/NSException.h"
#include "Foundation/NSHTTPCookieStorage.h"
#include "LocalHttpServer.h"

namespace {

// Builds a mutable request from a URL string and records a test failure naming the string when it
// does not parse into a URL; the request is returned either way.
Ref<NSMutableURLRequest> requestFor(const std::string& url)
{
    auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(NSString::stringWithUTF8String(url)));
    EXPECT_TRUE(request->URL()) << url;
    return request;
}

// Runs a command line with /bin/sh in a fresh folder (its working directory
// and home), without proxies; answers the folder's entries afterwards.
std::vector<std::string> runInShell(const Ref<NSString>& command)
{
    // The process id and a random number go into the folder name, so files left by one run of the
    // shell are kept apart from another's.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("fmt-shell-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    // The folder goes in single quotes, so its path is taken literally. Because the working
    // directory and HOME both point at it, any touch or $HOME that a command lets through lands in
    // the folder the caller inspects. The proxy variables are dropped so that curl and wget reach
    // the local server directly.
    const std::string line = "cd '" + dir.string() + "' && export HOME='" + dir.string() +
                             "' && unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY && " +
                             command->UTF8String() + " >/dev/null 2>&1";
    // Output is discarded, so only the exit status shows a failure; std::system answers 0 only
    // when the shell exits 0.
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    std::vector<std::string> entries;
    // The names are read before the folder is removed, so they survive the cleanup.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) entries.push_back(entry.path().filename());
    std::filesystem::remove_all(dir);
    return entries;
}

// An rfind from position 0 can only match at the start, so this tests every name for the prefix.
bool hasEntryStartingWith(const std::vector<std::string>& entries, const std::string& prefix)
{
    for (const auto& e : entries)
        if (e.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

TEST_F(FormatKitTest, RequestsAndResponsesInOneLine)
{
    auto request = requestFor("http://example.org/a?b=1");
    request->setHTTPMethod("PUT"_ns);
    auto formatter = NSObject::make<FMTURLRequestFormatter>();
    // One line is the method, a space and the URL in single quotes. Asked through the generic
    // entry, this formatter answers "<nil>" even for a request.
    EXPECT_EQ(utf8(formatter->stringFromURLRequest(request)), "PUT 'http://example.org/a?b=1'");
    EXPECT_EQ(utf8(formatter->stringForObjectValue(request)), "<nil>");

    auto response = NSHTTPURLResponse::responseWithURL(NSURL::URLWithString("http://example.org/missing"_ns), 404, {});
    auto responses = NSObject::make<FMTHTTPURLResponseFormatter>();
    EXPECT_EQ(utf8(responses->stringFromHTTPURLResponse(response)), "404 'http://example.org/missing'");
    // The response formatter also formats a response through the generic entry, but it answers
    // "<nil>" for anything that is not a response.
    EXPECT_EQ(utf8(responses->stringForObjectValue(response)), "404 'http://example.org/missing'");
    EXPECT_EQ(utf8(responses->stringForObjectValue(request)), "<nil>");
    Ref<NSString> error;
    // Reading text back fails, and the error string is set.
    EXPECT_FALSE(responses->getObjectValue(nullptr, "404"_ns, &error));
    EXPECT_EQ(utf8(error), "This formatter cannot read text back into a value.");

    auto line = NSMutableString::stringWithString("cmd"_ns);
    // Spaces and tabs around an argument are dropped and the argument is appended after one space;
    // the newline at the end of "x\n" stays.
    NSMutableStringFormatKitExt::appendCommandLineArgument(line, " \t-v\t "_ns);
    NSMutableStringFormatKitExt::appendCommandLineArgument(line, "x\n"_ns);
    EXPECT_EQ(utf8(line), "cmd -v x\n");
}

TEST_F(FormatKitTest, CommandLinesOfAnOrdinaryRequestRunAsWritten)
{
    LocalHttpServer server;
    auto request = requestFor(server.url("/x"));
    const std::string url = server.url("/x");
    // Curl still gets -X GET for a GET, while wget names no method. The URL goes in double quotes.
    EXPECT_EQ(utf8(FMTURLRequestFormatter::cURLCommandFromURLRequest(request)), "curl -X GET \"" + url + "\"");
    EXPECT_EQ(utf8(FMTURLRequestFormatter::WgetCommandFromURLRequest(request)), "wget \"" + url + "\"");

    request->setValueForHTTPHeaderField("gzip, deflate"_ns, "Accept-Encoding"_ns);
    request->setValueForHTTPHeaderField("it's"_ns, "X-Note"_ns);
    request->setHTTPMethod("POST"_ns);
    request->setHTTPBody(NSData::dataWithBytes("a=1", 3));
    // Headers go in single quotes, and an embedded quote is closed, escaped and reopened as '\''.
    // The body goes in double quotes, and a gzip Accept-Encoding adds --compressed for curl.
    EXPECT_EQ(utf8(FMTURLRequestFormatter::cURLCommandFromURLRequest(request)),
              "curl -X POST -d \"a=1\" --compressed -H 'Accept-Encoding: gzip, deflate' -H 'X-Note: it'\\''s' \"" +
                  url + "\"");
    EXPECT_EQ(utf8(FMTURLRequestFormatter::WgetCommandFromURLRequest(request)),
              "wget --method=POST --body-data=\"a=1\" --header='Accept-Encoding: gzip, deflate' "
              "--header='X-Note: it'\\''s' \"" +
                  url + "\"");

    // Wget commands are made only for GET and POST, and any other method raises. Curl still builds
    // the command and keeps the body.
    request->setHTTPMethod("PUT"_ns);
    try {
        FMTURLRequestFormatter::WgetCommandFromURLRequest(request);
        ADD_FAILURE() << "PUT did not raise";
    } catch (const NSException& e) {
        EXPECT_EQ(utf8(e.name()), "Invalid HTTP Method");
        EXPECT_EQ(utf8(e.reason()), "Wget can only make GET and POST requests");
    }
    EXPECT_EQ(utf8(FMTURLRequestFormatter::cURLCommandFromURLRequest(request)).rfind("curl -X PUT -d", 0), 0u);
}

TEST_F(FormatKitTest, HostileValuesArriveByteForByteAndRunNothing)
{
    // Each value holds single and double quotes, $( ), backticks, $HOME and backslashes. Any slip
    // in the quoting either runs a touch in the shell's folder or changes the bytes the server
    // receives.
    const std::string hostile = "it's \"$(touch pwned1)\" `touch pwned2` $HOME \\ \\\" \\$ end";
    const std::string headerName = "X-Odd'$`Name";
    const std::string cookieValue = "v'$(touch pwned3)`touch pwned4`$HOME\\";
    // The query also holds a quote, a substitution and $HOME. The server must see this exact
    // target, percent escape included.
    const std::string query = "/q?a='$(touch%20pwned5)'&b=$HOME";
    for (const char* tool : {"curl", "wget"}) {
        SCOPED_TRACE(tool);
        // A new server for each tool keeps each run's first request at index 0.
        LocalHttpServer server;
        auto request = requestFor(server.url(query));
        request->setHTTPMethod("POST"_ns);
        request->setValueForHTTPHeaderField(NSString::stringWithUTF8String(hostile),
                                            NSString::stringWithUTF8String(headerName));
        // A leading @ is what curl's -d reads as a file name, so the body arrives as given only if
        // the command keeps curl from reading it that way.
        const std::string body = "@" + hostile;
        request->setHTTPBody(NSData::dataWithBytes(body.data(), body.size()));
        // The cookie is stored in the shared storage for the request's URL, so the formatter can
        // put it in the command.
        auto cookie = NSHTTPCookie::cookieWithSetCookieValue("c=" + cookieValue + "; Path=/", request->URL());
        ASSERT_TRUE(cookie);
        NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(cookie);

        const bool curl = std::string(tool) == "curl";
        auto command = curl ? FMTURLRequestFormatter::cURLCommandFromURLRequest(request)
                            : FMTURLRequestFormatter::WgetCommandFromURLRequest(request);
        // The cookie leaves the shared storage once the command text holds it, so the next tool's
        // request starts without it.
        NSHTTPCookieStorage::sharedHTTPCookieStorage()->deleteCookie(cookie);
        const auto entries = runInShell(command);
        // Any name starting with "pwned" in the shell's folder means a touch ran.
        EXPECT_FALSE(hasEntryStartingWith(entries, "pwned")) << "the shell ran a substitution: " << utf8(command);

        ASSERT_TRUE(server.waitForRequests(1)) << utf8(command);
        const auto received = server.requests().at(0);
        EXPECT_EQ(received.method, "POST");
        EXPECT_EQ(received.target, query);
        EXPECT_EQ(received.header(headerName).value_or("<none>"), hostile);
        EXPECT_EQ(received.body, body);
        // The cookie header is checked only for curl.
        if (curl) {
            EXPECT_EQ(received.header("Cookie").value_or("<none>"), "c=" + cookieValue);
        }
    }
}
