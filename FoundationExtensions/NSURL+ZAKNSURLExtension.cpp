/*
 * Checks an address by sending it a synchronous HEAD request and judging only the HTTP status that
 * comes back.
 */
#include "FoundationExtensions/NSURL+ZAKNSURLExtension.h"

#include "Foundation/NSHTTPURLResponse.h"
#include "Foundation/NSURLConnection.h"
#include "Foundation/NSURLRequest.h"
#include "Foundation/NSURLResponse.h"

namespace NSURLFoundationExt {

bool httpIsValid(const Ref<NSURL>& url)
{
    if (!url) return false;
    Ref<NSMutableURLRequest> request = NSMutableURLRequest::requestWithURL(url);
    request->setHTTPMethod("HEAD"_ns);
    Ref<NSURLResponse> response;
    Ref<NSError> error;
    NSURLConnection::sendSynchronousRequest(request, &response, &error);
    auto http = dynamic_ref_cast<NSHTTPURLResponse>(response);
    if (!http) return false;
    // No response, or a response that is not HTTP, fails the cast. 405 counts because the server
    // did answer for the address, only not to HEAD.
    return http->statusCode() == 200 || http->statusCode() == 405;
}

}
