/*
 * Performs the in-place edits of a CSV field on a mutable string; each function returns without
 * changing anything when any argument is nil, and the replacement also when its target is empty.
 */
#include "ZAKAppKit/ZAKCSVParser/NSMutableString+ZAKCSVAdditions.h"

#include <algorithm>

namespace NSMutableStringZAKAppKitExt {

void trimString_csv(const Ref<NSMutableString>& string, const Ref<NSString>& s)
{
    if (!string || !s) return;
    NSUInteger count = std::min(s->length(), string->length());
    string->deleteCharactersInRange(NSMakeRange(0, count));
    // Counted again after the first deletion: for "x" and a one-character s, the start takes the
    // only character, count becomes 0, and the empty range at the end stays inside the string.
    count = std::min(s->length(), string->length());
    string->deleteCharactersInRange(NSMakeRange(string->length() - count, count));
}

void trimCharactersInSet_csv(const Ref<NSMutableString>& string, const Ref<NSCharacterSet>& set)
{
    if (!string || !set) return;
    string->setString(string->stringByTrimmingCharactersInSet(set));
}

void replaceOccurrencesOfString_withString_csv(const Ref<NSMutableString>& string, const Ref<NSString>& target,
                                               const Ref<NSString>& replacement)
{
    if (!string || !target || !replacement || !target->length()) return;
    string->replaceOccurrencesOfString(target, replacement, NSLiteralSearch, NSMakeRange(0, string->length()));
}

}
