#include "Foundation/SoundLocations.h"

#include <string>

#include "Foundation/FileSupport.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSPathUtilities.h"

namespace {

std::string userSoundFolder()
{
    auto library = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true);
    return std::string(static_ref_cast<NSString>(library->objectAtIndex(0))->UTF8String()) + "/sounds";
}

}  // namespace

Ref<NSString> PathForPlatformSoundPath(const Ref<NSString>& path)
{
    if (!path) return nullptr;
    const std::string p(FileSupport::withoutTrailingSlashes(path->UTF8String()));
    if (auto rest = FileSupport::pathBelow(p, "/System/Library/Sounds"))
        return NSString::stringWithUTF8String(std::string(NSBundle::mainBundle()->resourcePath()->UTF8String()) +
                                              "/Sounds" + *rest);
    const std::string home(FileSupport::withoutTrailingSlashes(NSHomeDirectory()->UTF8String()));
    for (const std::string& folder : {std::string("~/Library/Sounds"), home + "/Library/Sounds"})
        if (auto rest = FileSupport::pathBelow(p, folder))
            return NSString::stringWithUTF8String(userSoundFolder() + *rest);
    return path;
}

Ref<NSArray> PlatformSoundFolders()
{
    return NSArray::arrayWithObjects(
        {PathForPlatformSoundPath("/System/Library/Sounds"_ns), PathForPlatformSoundPath("~/Library/Sounds"_ns)});
}
