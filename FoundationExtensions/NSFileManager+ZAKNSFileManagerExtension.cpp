/*
 * Wraps NSSearchPathForDirectoriesInDomains to answer the first user-domain path for several
 * standard folders; the temporary folder comes from NSTemporaryDirectory instead.
 */
#include "FoundationExtensions/NSFileManager+ZAKNSFileManagerExtension.h"

#include "Foundation/NSPathUtilities.h"

namespace {

Ref<NSString> firstUserPath(NSSearchPathDirectory directory)
{
    Ref<NSArray> paths = NSSearchPathForDirectoriesInDomains(directory, NSUserDomainMask, true);
    // A missing list, or a first entry that is not a string, falls back to an empty string rather
    // than nil.
    auto first = paths ? dynamic_ref_cast<NSString>(paths->firstObject()) : nullptr;
    return first ? first : NSString::string();
}

}

namespace NSFileManagerFoundationExt {

Ref<NSString> documentsDirectory() { return firstUserPath(NSDocumentDirectory); }
Ref<NSString> preferencesDirectory() { return firstUserPath(NSLibraryDirectory); }
Ref<NSString> usersDirectory() { return firstUserPath(NSUserDirectory); }
Ref<NSString> applicationSupportDirectory() { return firstUserPath(NSApplicationSupportDirectory); }
Ref<NSString> temporaryFolder() { return NSTemporaryDirectory(); }

}
