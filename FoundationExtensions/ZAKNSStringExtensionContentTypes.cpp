/*
 * Answers content-type questions about files and type identifiers by delegating to the platform's
 * Launch Services and UTType calls.
 */
#include "Foundation/LSInfo.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSSet.h"
#include "Foundation/UTType.h"
#include "FoundationExtensions/ZAKNSStringExtension.h"

namespace NSStringFoundationExt {

Ref<NSString> universalTypeForFile(const Ref<NSString>& path)
{
    // A nil or empty path gives nil without asking Launch Services.
    if (!path || path->length() == 0) return nullptr;
    return LSItemContentTypeForPath(path);
}

bool UTIConformsTo(const Ref<NSString>& string, const Ref<NSString>& type) { return UTTypeConformsTo(string, type); }

bool UTIConformsToUTIOf(const Ref<NSString>& string, const Id& types)
{
    std::vector<Id> candidates;
    // Any collection other than an array or set leaves no candidates, so the answer is false. The
    // loop returns at the first conforming string.
    if (auto array = dynamic_ref_cast<NSArray>(types)) candidates = array->objects();
    else if (auto set = dynamic_ref_cast<NSSet>(types)) candidates = set->allObjects()->objects();
    for (const Id& candidate : candidates)
        if (auto type = dynamic_ref_cast<NSString>(candidate); type && UTTypeConformsTo(string, type)) return true;
    return false;
}

}
