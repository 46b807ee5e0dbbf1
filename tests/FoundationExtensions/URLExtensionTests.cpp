/*
 * Checks that httpIsValid sends a single HEAD request to a local server and answers yes only for
 * status 200 or 405. It answers no for a refused connection, a nil URL, or a reply that comes
 * after the request time-out.
 */
#include <gtest/gtest.h>

#include "Foundation/NSURLRequest.h"
#include "FoundationExtensions/NSURL+ZAKNSURLExtension.h"
#include "LocalHttpServer.h"

namespace {
Ref<NSURL> url(const std::string& text) { return NSURL::URLWithString(NSString::stringWithUTF8String(text)); }
}

TEST(URLExtension, HttpIsValidAnswersYesOnlyFor200And405)
{
    struct Case {
        int status;
        bool valid;
    };
    for (Case c : {Case{200, true}, Case{405, true}, Case{204, false}, Case{404, false}, Case{500, false}}) {
        LocalHttpServer server({{c.status, {}, "body"}});
        EXPECT_EQ(NSURLFoundationExt::httpIsValid(url(server.url("/page"))), c.valid) << c.status;
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].method, "HEAD");
    }
}

TEST(URLExtension, HttpIsValidAnswersNoWithoutAResponse)
{
    RefusingLocalPort refused;
    EXPECT_FALSE(NSURLFoundationExt::httpIsValid(url(refused.url())));
    EXPECT_FALSE(NSURLFoundationExt::httpIsValid(nullptr));

    // Lowering the default time-out to 0.2 seconds makes the ten-second delay fail quickly. The
    // previous value is put back afterwards so later requests keep their normal limit.
    double previous = NSURLRequest::setDefaultTimeoutInterval(0.2);
    LocalHttpServer slow({{200, {}, "", std::chrono::seconds(10)}});  // long after the time-out
    EXPECT_FALSE(NSURLFoundationExt::httpIsValid(url(slow.url())));
    NSURLRequest::setDefaultTimeoutInterval(previous);
}
