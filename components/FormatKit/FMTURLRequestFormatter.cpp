/*
 * Turns a URL request into text: a one-line summary of method and URL, a curl command or a wget
 * command. The command builders read the method, body, headers and URL through small helpers. They
 * pass each argument, already quoted for a POSIX shell, to appendCommandLineArgument on one
 * mutable string, in a fixed order that ends with the URL. The curl command also gets the cookies
 * that the shared cookie storage holds for the URL.
 */
#include "FormatKit/FMTURLRequestFormatter.h"

#include "FormatKit/NSMutableString+FMTURLRequestFormatter.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSHTTPCookieStorage.h"

NS_CLASS_DEFINE(FMTURLRequestFormatter)

namespace {

// Text inside single quotes: a quote ends the quoting, is escaped, and
// quoting starts again.
std::u16string singleQuoted(std::u16string_view text)
{
    // Example: it's becomes 'it'\''s'.
    std::u16string out = u"'";
    for (char16_t c : text) {
        if (c == u'\'') out += u"'\\''";
        else out += c;
    }
    return out + u"'";
}

// Text inside double quotes, where only ", $, ` and \ are special.
std::u16string doubleQuoted(std::u16string_view text)
{
    std::u16string out = u"\"";
    for (char16_t c : text) {
        // Example: a"$b becomes "a\"\$b"; every other character, newlines included, is copied
        // unchanged.
        if (c == u'\\' || c == u'"' || c == u'$' || c == u'`') out += u'\\';
        out += c;
    }
    return out + u"\"";
}

// A method is a bare word when it is an ordinary token.
std::u16string shellWord(std::u16string_view text)
{
    // Empty text is not plain, so an empty method is written as ''.
    bool plain = !text.empty();
    for (char16_t c : text)
        plain = plain && ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                          c == u'-' || c == u'_' || c == u'.');
    return plain ? std::u16string(text) : singleQuoted(text);
}

std::u16string textOf(const Ref<NSString>& s) { return s ? std::u16string(StringChars(*s).view()) : u""; }

// The body as text; bytes that are not UTF-8 become U+FFFD.
std::u16string bodyText(const Ref<NSURLRequest>& request)
{
    const Ref<NSData>& body = request->HTTPBody();
    if (!body) return {};
    return ConvertUTF8ToUTF16Replacing(
        std::string_view(reinterpret_cast<const char*>(body->bytes()), size_t(body->length())));
}

std::u16string methodOf(const Ref<NSURLRequest>& request)
{
    // A request without a method is treated as GET.
    return request->HTTPMethod() ? textOf(request->HTTPMethod()) : u"GET";
}

std::u16string urlOf(const Ref<NSURLRequest>& request)
{
    return request->URL() ? textOf(request->URL()->absoluteString()) : u"";
}

Ref<NSString> ns(std::u16string text) { return NSString::stringWithUTF16(std::move(text)); }

void appendHeaderFields(const Ref<NSMutableString>& line, const Ref<NSURLRequest>& request, std::u16string_view option)
{
    // Each header becomes one argument: the option followed by a single-quoted "Name: value", e.g.
    // -H 'Accept: text/html'.
    for (const auto& [name, value] : request->headerFields())
        NSMutableStringFormatKitExt::appendCommandLineArgument(
            line, ns(std::u16string(option) + singleQuoted(textOf(name) + u": " + textOf(value))));
}

}  // namespace

Ref<NSString> FMTURLRequestFormatter::stringFromURLRequest(const Ref<NSURLRequest>& request)
{
    if (!request) return nullptr;
    // The result is the method, a space and the URL inside single quotes; the URL is not escaped
    // here.
    return NSString::stringWithFormat("%@ '%@'", ns(methodOf(request)), ns(urlOf(request)));
}

Ref<NSString> FMTURLRequestFormatter::cURLCommandFromURLRequest(const Ref<NSURLRequest>& request)
{
    if (!request) return nullptr;
    auto line = NSMutableString::stringWithString("curl"_ns);
    // The method is always passed with -X, even for GET.
    NSMutableStringFormatKitExt::appendCommandLineArgument(line, ns(u"-X " + shellWord(methodOf(request))));
    const std::u16string body = bodyText(request);
    if (!body.empty())
        NSMutableStringFormatKitExt::appendCommandLineArgument(
            line, ns((body[0] == u'@' ? u"--data-raw " : u"-d ") + doubleQuoted(body)));
    Ref<NSString> encoding = request->valueForHTTPHeaderField("Accept-Encoding"_ns);
    // Any Accept-Encoding value that contains gzip adds --compressed, so curl decodes the
    // compressed response.
    if (encoding && encoding->containsString("gzip"_ns))
        NSMutableStringFormatKitExt::appendCommandLineArgument(line, "--compressed"_ns);
    if (request->URL()) {
        Ref<NSArray> cookies = NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(request->URL());
        for (NSUInteger i = 0; cookies && i < cookies->count(); ++i) {
            auto cookie = dynamic_ref_cast<NSHTTPCookie>(cookies->objectAtIndex(i));
            if (!cookie) continue;
            NSMutableStringFormatKitExt::appendCommandLineArgument(
                line, ns(u"--cookie " + doubleQuoted(textOf(cookie->name()) + u"=" + textOf(cookie->value()))));
        }
    }
    appendHeaderFields(line, request, u"-H ");
    NSMutableStringFormatKitExt::appendCommandLineArgument(line, ns(doubleQuoted(urlOf(request))));
    return NSString::stringWithString(line);
}

Ref<NSString> FMTURLRequestFormatter::WgetCommandFromURLRequest(const Ref<NSURLRequest>& request)
{
    if (!request) return nullptr;
    const std::u16string method = methodOf(request);
    // Only GET and POST are supported; any other method raises an exception before any text is
    // built.
    if (method != u"GET" && method != u"POST")
        NSException::raise("Invalid HTTP Method", "Wget can only make GET and POST requests");
    auto line = NSMutableString::stringWithString("wget"_ns);
    const std::u16string body = bodyText(request);
    // wget sends a body only together with an explicit method.
    if (method != u"GET" || !body.empty())
        NSMutableStringFormatKitExt::appendCommandLineArgument(line, ns(u"--method=" + method));
    if (!body.empty())
        NSMutableStringFormatKitExt::appendCommandLineArgument(line, ns(u"--body-data=" + doubleQuoted(body)));
    // Headers use the --header= form, with the same single-quoted name and value as curl.
    appendHeaderFields(line, request, u"--header=");
    NSMutableStringFormatKitExt::appendCommandLineArgument(line, ns(doubleQuoted(urlOf(request))));
    return NSString::stringWithString(line);
}
