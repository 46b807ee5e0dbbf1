#include "Foundation/PropertyListXML.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Foundation/NSDate.h"
#include "Foundation/NSNumber.h"
#include "Foundation/PropertyListCoding.h"

namespace PropertyListXML {

namespace {

using namespace PropertyListCoding;

class Writer {
public:
    std::string out;
    void value(const NSObject* v, size_t depth);

private:
    // Past a few levels the tabs stop growing, so that the size of what is
    // written grows with the value, not with the value times its depth.
    void indent(size_t depth) { out.append(std::min<size_t>(depth, 16), '\t'); }
    void text(std::string_view element, std::string_view utf8);
};

void Writer::text(std::string_view element, std::string_view utf8)
{
    out += '<';
    out += element;
    out += '>';
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    out += "</";
    out += element;
    out += '>';
}

std::string realText(double value)
{
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-infinity" : "+infinity";
    // The shortest text that reads back as this very double.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

void Writer::value(const NSObject* v, size_t depth)
{
    if (auto* s = dynamic_cast<const NSString*>(v)) return text("string", s->UTF8String());
    if (auto* n = dynamic_cast<const NSNumber*>(v)) {
        switch (n->kind()) {
        case NSNumber::Kind::Bool: out += n->boolValue() ? "<true/>" : "<false/>"; return;
        case NSNumber::Kind::Float:
        case NSNumber::Kind::Double: return text("real", realText(n->doubleValue()));
        case NSNumber::Kind::Unsigned: return text("integer", std::to_string(n->unsignedIntegerValue()));
        default: return text("integer", std::to_string(n->integerValue()));
        }
    }
    if (auto* d = dynamic_cast<const NSData*>(v)) return text("data", Base64Encode(d->vector()));
    if (auto* d = dynamic_cast<const NSDate*>(v))
        return text("date", dateText(d->timeIntervalSinceReferenceDate()).value());
    if (auto* array = dynamic_cast<const NSArray*>(v)) {
        if (array->count() == 0) {
            out += "<array/>";
            return;
        }
        out += "<array>\n";
        for (const Id& element : array->objects()) {
            indent(depth + 1);
            value(element.get(), depth + 1);
            out += '\n';
        }
        indent(depth);
        out += "</array>";
        return;
    }
    auto* dictionary = dynamic_cast<const NSDictionary*>(v);
    if (dictionary->count() == 0) {
        out += "<dict/>";
        return;
    }
    out += "<dict>\n";
    for (const auto& [key, element] : dictionary->entries()) {
        indent(depth + 1);
        text("key", static_cast<const NSString*>(key.get())->UTF8String());
        out += '\n';
        indent(depth + 1);
        value(element.get(), depth + 1);
        out += '\n';
    }
    indent(depth);
    out += "</dict>";
}

}

std::optional<std::string> dateText(double secondsSinceReferenceDate)
{
    const double whole = std::floor(secondsSinceReferenceDate);
    if (!(whole >= static_cast<double>(kFirstXMLDate) && whole <= static_cast<double>(kLastXMLDate)))
        return std::nullopt;
    const int64_t unix = static_cast<int64_t>(whole) + kSecondsFrom1970To2001;
    const int64_t days = (unix >= 0 ? unix : unix - 86399) / 86400;
    const auto secondOfDay = static_cast<unsigned>(unix - days * 86400);
    const Civil civil = civilFromDays(days);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02u:%02u:%02uZ", static_cast<long long>(civil.year),
                  civil.month, civil.day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return std::string(buffer);
}

std::string write(const NSObject* root)
{
    Writer writer;
    writer.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                 "<plist version=\"1.0\">\n";
    writer.value(root, 0);
    writer.out += "\n</plist>\n";
    return std::move(writer.out);
}

}
