/*
 * Reads one key from another application's domain file. The name is checked, then the file is read
 * through readRegularFile with a size bound, parsed as an immutable property list, and the key is
 * looked up in its root dictionary.
 */
#include "Foundation/CFPreferences.h"

#include <fcntl.h>

#include <cerrno>

#include "Foundation/FileSupport.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSUserDefaults.h"

namespace {

// 4 << 20 is 4,194,304 bytes.
constexpr size_t kMaximumFileSize = 4 << 20;

bool isPlainDomainName(const std::string& name)
{
    if (name.empty() || name[0] == '.') return false;
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7f) return false;
    return true;
}

}

Id CFPreferencesCopyAppValue(const Ref<NSString>& key, const Ref<NSString>& applicationID)
{
    if (!key || !applicationID) return nullptr;
    const std::string name = applicationID->UTF8String();
    if (!isPlainDomainName(name)) return nullptr;
    const std::string path = NSUserDefaults::pathForDomain(name);
    std::string bytes;
    if (int error = FileSupport::readRegularFile(AT_FDCWD, path, kMaximumFileSize, bytes)) {
        // A missing file, or a missing folder on its path, is the ordinary no-value case and is
        // not logged.
        if (error != ENOENT && error != ENOTDIR)
            NSLog("CFPreferences: the preferences file %s cannot be read (%s).", path,
                  error == ELOOP ? std::string("it is a link") : FileSupport::errnoText(error));
        return nullptr;
    }
    Ref<NSError> error;
    Id root = NSPropertyListSerialization::propertyListWithData(NSData::dataWithBytes(bytes.data(), bytes.size()),
                                                                NSPropertyListImmutable, nullptr, &error);
    // A parse failure leaves root nil and sets error. A root of any other type is non-nil but
    // fails this cast.
    auto dictionary = dynamic_ref_cast<NSDictionary>(root);
    if (!dictionary) {
        NSLog("CFPreferences: the preferences file %s cannot be used (%s).", path,
              root ? std::string("its root is not a dictionary")
                   : std::string(error->localizedDescription()->UTF8String()));
        return nullptr;
    }
    return dictionary->objectForKey(key);
}
