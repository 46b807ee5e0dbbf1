#include "Foundation/NSUserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>

#include "Foundation/FileSupport.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/UserDefaultsFile.h"

NS_CLASS_DEFINE(NSUserDefaults)

namespace {

// Every live defaults object, so that the end of a run-loop turn and quit can
// write them all.
std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}
std::vector<Weak<NSUserDefaults>>& registry()
{
    static auto* list = new std::vector<Weak<NSUserDefaults>>;  // outlives every defaults object
    return *list;
}

// Set with every unsaved change (after the change itself): the turns that
// change nothing, most of them, need not look at every defaults object.
std::atomic<bool> g_changesPending{false};

// Installed with the first unsaved change of any defaults object: at the end
// of every turn of the main run loop, in every common mode, whatever changed
// during the turn reaches its file. Ordered late so that values set by other
// end-of-turn work of the same turn are included.
void flushAtTheEndOfEachTurn()
{
    g_changesPending = true;
    static std::once_flag installed;
    std::call_once(installed, [] {
        NSRunLoop::mainRunLoop()->addObserver(
            {NSRunLoopCommonModes}, [] { NSUserDefaults::synchronizeAllIfChanged(); }, NSIntegerMax);
    });
}

std::mutex g_standardLock;
// Kept reachable for the life of the process; released by resetStandardUserDefaults.
NSUserDefaults* g_standard = nullptr;

std::string configDirectory()
{
    std::string config = FileSupport::environment("XDG_CONFIG_HOME");
    // Relative values are invalid and ignored, as the base-directory rules say.
    if (config.empty() || config[0] != '/') config = FileSupport::join(FileSupport::homeDirectory(), ".config");
    return config;
}

std::string domainPath(const std::string& name) { return FileSupport::join(configDirectory(), name + ".plist"); }

// A copy in which no container can change behind the defaults' back.
Id immutableCopy(const Id& value)
{
    if (auto array = dynamic_ref_cast<NSArray>(value)) {
        std::vector<Id> elements;
        for (const Id& e : array->objects()) elements.push_back(immutableCopy(e));
        return NSArray::arrayWithVector(std::move(elements));
    }
    if (auto dictionary = dynamic_ref_cast<NSDictionary>(value)) {
        auto copy = NSMutableDictionary::dictionary();
        for (const auto& [k, v] : dictionary->entries()) copy->setObject(immutableCopy(v), k);
        return NSDictionary::dictionaryWithDictionary(copy);
    }
    return value->copy();
}

// Equal as stored: numbers must also be of the same kind, since YES and 1 or
// a float and a double are written differently.
bool samePropertyList(const Id& a, const Id& b)
{
    if (!a || !b) return a == b;
    if (auto x = dynamic_ref_cast<NSNumber>(a)) {
        auto y = dynamic_ref_cast<NSNumber>(b);
        return y && x->kind() == y->kind() && x->isEqualToNumber(y);
    }
    if (auto x = dynamic_ref_cast<NSArray>(a)) {
        auto y = dynamic_ref_cast<NSArray>(b);
        if (!y || x->count() != y->count()) return false;
        for (NSUInteger i = 0; i < x->count(); ++i)
            if (!samePropertyList(x->objectAtIndex(i), y->objectAtIndex(i))) return false;
        return true;
    }
    if (auto x = dynamic_ref_cast<NSDictionary>(a)) {
        auto y = dynamic_ref_cast<NSDictionary>(b);
        if (!y || x->count() != y->count()) return false;
        for (const auto& [k, v] : x->entries())
            if (!samePropertyList(v, y->objectForKey(k))) return false;
        return true;
    }
    if (dynamic_ref_cast<NSArray>(b) || dynamic_ref_cast<NSDictionary>(b) || dynamic_ref_cast<NSNumber>(b))
        return false;
    return a->isEqual(b.get());
}

}

NSUserDefaults::~NSUserDefaults()
{
    // Objects made for one file (tests, other domains) keep what was set.
    if (m_dirty) writeLocked();
}

Ref<NSUserDefaults> NSUserDefaults::standardUserDefaults()
{
    std::lock_guard guard(g_standardLock);
    if (g_standard) return g_standard;
    Ref<NSString> identifier;
    if (auto bundle = NSBundle::mainBundle()) identifier = bundle->bundleIdentifier();
    if (!identifier || identifier->length() == 0) identifier = NSProcessInfo::processInfo()->processName();
    auto defaults = alloc<NSUserDefaults>()->initWithSuiteName(identifier);
    g_standard = defaults.leak();
    return g_standard;
}

void NSUserDefaults::resetStandardUserDefaults()
{
    NSUserDefaults* old = nullptr;
    {
        std::lock_guard guard(g_standardLock);
        old = std::exchange(g_standard, nullptr);
    }
    if (!old) return;
    old->synchronize();
    old->release();
}

void NSUserDefaults::synchronizeAllIfChanged()
{
    if (!g_changesPending.exchange(false)) return;
    std::vector<Ref<NSUserDefaults>> live;
    {
        std::lock_guard guard(registryLock());
        auto& list = registry();
        std::erase_if(list, [&](const Weak<NSUserDefaults>& w) {
            auto d = w.get();
            if (d) live.push_back(d);
            return !d;
        });
    }
    bool unsaved = false;
    for (const auto& d : live)
        if (d->hasUnsavedChanges() && !d->synchronize()) unsaved = true;
    // A write that failed is tried again at the end of the next turn.
    if (unsaved) g_changesPending = true;
}

std::string NSUserDefaults::pathForDomain(const std::string& name) { return domainPath(name); }

Ref<NSUserDefaults> NSUserDefaults::initWithSuiteName(const Ref<NSString>& suiteName)
{
    if (!suiteName || suiteName->length() == 0) return nullptr;
    if (!initWithPath(FileSupport::stringFromFileSystem(domainPath(suiteName->UTF8String())))) return nullptr;
    m_name = NSString::stringWithString(suiteName);
    m_global = defaultsWithPath(FileSupport::stringFromFileSystem(domainPath(".GlobalPreferences")));
    if (m_global) m_global->m_name = NSGlobalDomain;
    return this;
}

Ref<NSUserDefaults> NSUserDefaults::initWithPath(const Ref<NSString>& path)
{
    if (!path || path->length() == 0) return nullptr;
    m_path = path->UTF8String();
    load();
    std::lock_guard guard(registryLock());
    registry().emplace_back(this);
    return this;
}

Ref<NSUserDefaults> NSUserDefaults::defaultsWithPath(const Ref<NSString>& path)
{
    return alloc<NSUserDefaults>()->initWithPath(path);
}

Ref<NSString> NSUserDefaults::path() const { return FileSupport::stringFromFileSystem(m_path); }

namespace {

// Why a file could not be read, for a log line.
std::string readProblem(int error)
{
    switch (error) {
    case EFBIG: return "it is larger than " + std::to_string(NSUserDefaults::kLargestFile >> 20) + " MiB";
    case ELOOP:
    case EISDIR:
    case ENODEV: return "it " + FileSupport::sharedFileProblem(error);
    default: return FileSupport::errnoText(error);
    }
}

std::string linkProblem(int error)
{
    switch (error) {
    case ELOOP:
        return "its links go on for more than " + std::to_string(UserDefaultsFile::kMostLinks) + " steps, a loop";
    case EPERM: return "a link on the way belongs to another user";
    default: return FileSupport::errnoText(error);
    }
}

}

void NSUserDefaults::load()
{
    const UserDefaultsFile file(m_path);
    if (file.error()) {
        m_unreachable = linkProblem(file.error());
        NSLog("NSUserDefaults: the defaults file %s cannot be reached (%s, at %s); starting with empty defaults. "
              "Nothing is read from or written to it: changes are kept in memory only.",
              m_path, m_unreachable, file.path());
        return;
    }
    if (!file.exists()) {
        if (file.throughLink())
            NSLog("NSUserDefaults: the defaults file %s is a link to %s, which does not exist; starting with empty "
                  "defaults, saved there.",
                  m_path, file.path());
        return;  // no file yet: nothing stored
    }
    // What killed processes left of their saves.
    if (file.isRegular()) FileSupport::removeStaleTemporaryFiles(file.path());
    auto damaged = [&](const std::string& why) {
        // Only the defaults' own entry is set aside and replaced. Behind a
        // link, a file elsewhere or anything but a regular file (a device, a
        // FIFO, a folder) belongs to someone else and stays as it is.
        if (file.throughLink() && !(file.isRegular() && file.inConfigurationFolder())) {
            m_unreachable = why;
            NSLog("NSUserDefaults: the defaults file %s is a link to %s, which cannot be used (%s). It is left as it "
                  "is, since only a regular file in the configuration folder is set aside; starting with empty "
                  "defaults. Nothing is written to it: changes are kept in memory only.",
                  m_path, file.path(), why);
            return;
        }
        m_damagedCopy = FileSupport::damagedCopyName(file.path());
        NSLog("NSUserDefaults: the defaults file %s cannot be used (%s); starting with empty defaults. "
              "It will be kept as %s before defaults are next saved.",
              m_path, why, m_damagedCopy);
    };
    // One descriptor, never opened unless it is a regular file, and read no
    // further than the bound, so the file checked is the file read.
    std::string bytes;
    if (int error = FileSupport::readRegularFile(file.folder(), file.name(), kLargestFile, bytes))
        return damaged(readProblem(error));
    Ref<NSError> error;
    Id root = NSPropertyListSerialization::propertyListWithData(NSData::dataWithBytes(bytes.data(), bytes.size()),
                                                                NSPropertyListImmutable, nullptr, &error);
    if (!root) return damaged(error->localizedDescription()->UTF8String());
    auto dictionary = dynamic_ref_cast<NSDictionary>(root);
    if (!dictionary) return damaged("its root is not a dictionary");
    // Saves write XML: a binary file holding what XML cannot (a string with
    // U+0000, a date past the year 9999) is kept aside before the first save,
    // rather than saved without those values.
    if (!NSPropertyListSerialization::propertyListIsValidForFormat(dictionary, NSPropertyListXMLFormat_v1_0)) {
        NSPropertyListSerialization::dataWithPropertyList(dictionary, NSPropertyListXMLFormat_v1_0, 0, &error);
        return damaged(error->localizedDescription()->UTF8String());
    }
    m_application = NSMutableDictionary::dictionaryWithDictionary(dictionary);
}

// Logs the first of a run of failed saves, not one per run-loop turn.
bool NSUserDefaults::saveFailedLocked(const std::string& why)
{
    if (!m_loggedWriteFailure) NSLog("NSUserDefaults: cannot write the defaults file %s (%s).", m_path, why);
    m_loggedWriteFailure = true;
    return false;
}

bool NSUserDefaults::moveDamagedFileAsideLocked(const UserDefaultsFile& file)
{
    // The entry judged damaged at load, unless a link now leads elsewhere.
    if (file.throughLink() && !(file.isRegular() && file.inConfigurationFolder()))
        return saveFailedLocked("it is now a link to " + file.path() + ", which is left as it is");
    // Still the name announced at load, unless something took it since.
    const std::string target =
        ::access(m_damagedCopy.c_str(), F_OK) == 0 ? FileSupport::damagedCopyName(file.path()) : m_damagedCopy;
    const std::string copyName = FileSupport::lastComponent(target);
    if (::renameat(file.folder(), file.name().c_str(), file.folder(), copyName.c_str()) != 0 && errno != ENOENT) {
        // Writing now would destroy what the user had; keep trying later.
        if (!m_loggedWriteFailure)
            NSLog("NSUserDefaults: cannot keep the damaged defaults file %s as %s (%s); defaults are not saved.",
                  m_path, target, FileSupport::errnoText(errno));
        m_loggedWriteFailure = true;
        return false;
    }
    m_damagedCopy.clear();
    return true;
}

bool NSUserDefaults::writeLocked()
{
    // Announced at load; the file stays as it is.
    if (!m_unreachable.empty()) return false;
    UserDefaultsFile file(m_path);
    if (int error = file.error()) return saveFailedLocked(linkProblem(error));
    if (file.exists() && !m_damagedCopy.empty()) {
        if (!moveDamagedFileAsideLocked(file)) return false;
    } else if (file.exists() && !file.isRegular()) {
        // A save replaces a file; a device, FIFO or folder put in its place
        // since stays as it is.
        return saveFailedLocked("it " +
                                FileSupport::sharedFileProblem(S_ISDIR(file.status().st_mode) ? EISDIR : ENODEV));
    }
    Ref<NSError> invalid;
    auto data =
        NSPropertyListSerialization::dataWithPropertyList(m_application, NSPropertyListXMLFormat_v1_0, 0, &invalid);
    // Values are checked when set and when loaded, so this does not happen.
    if (!data) return saveFailedLocked(invalid->localizedDescription()->UTF8String());
    int error = file.makeFolder();
    if (!error) error = FileSupport::writeAtomicallyAt(file.folder(), file.name(), data->bytes(), data->length(), 0600);
    if (error) return saveFailedLocked(FileSupport::errnoText(error));
    m_loggedWriteFailure = false;
    m_damagedCopy.clear();
    m_dirty = false;
    return true;
}

bool NSUserDefaults::synchronize()
{
    std::lock_guard guard(m_lock);
    if (!m_dirty) return true;
    return writeLocked();
}

bool NSUserDefaults::hasUnsavedChanges() const
{
    std::lock_guard guard(m_lock);
    return m_dirty;
}

void NSUserDefaults::registerDefaults(const Ref<NSDictionary>& registrationDictionary)
{
    if (!registrationDictionary) return;
    std::lock_guard guard(m_lock);
    m_registration->addEntriesFromDictionary(registrationDictionary);
}

Id NSUserDefaults::objectForKey(const Ref<NSString>& key) const
{
    if (!key) return nullptr;
    std::lock_guard guard(m_lock);
    if (Id value = m_application->objectForKey(key)) return value;
    if (m_global)
        if (Id value = m_global->objectForKey(key)) return value;
    return m_registration->objectForKey(key);
}

Ref<NSString> NSUserDefaults::stringForKey(const Ref<NSString>& key) const
{
    Id value = objectForKey(key);
    if (auto s = dynamic_ref_cast<NSString>(value)) return s;
    if (auto n = dynamic_ref_cast<NSNumber>(value)) return n->stringValue();
    return nullptr;
}

Ref<NSArray> NSUserDefaults::arrayForKey(const Ref<NSString>& key) const
{
    return dynamic_ref_cast<NSArray>(objectForKey(key));
}

Ref<NSDictionary> NSUserDefaults::dictionaryForKey(const Ref<NSString>& key) const
{
    return dynamic_ref_cast<NSDictionary>(objectForKey(key));
}

Ref<NSData> NSUserDefaults::dataForKey(const Ref<NSString>& key) const
{
    return dynamic_ref_cast<NSData>(objectForKey(key));
}

NSInteger NSUserDefaults::integerForKey(const Ref<NSString>& key) const { return NSUnboxInteger(objectForKey(key)); }

bool NSUserDefaults::boolForKey(const Ref<NSString>& key) const { return UnboxBool(objectForKey(key)); }

float NSUserDefaults::floatForKey(const Ref<NSString>& key) const { return UnboxFloat(objectForKey(key)); }

double NSUserDefaults::doubleForKey(const Ref<NSString>& key) const { return UnboxDouble(objectForKey(key)); }

void NSUserDefaults::setObject(const Id& value, const Ref<NSString>& key)
{
    if (!key)
        NSException::raise(NSInvalidArgumentException, "-[NSUserDefaults setObject:forKey:]: attempt to use a nil key");
    if (!value) return removeObjectForKey(key);
    if (!NSPropertyListSerialization::propertyListIsValidForFormat(value, NSPropertyListXMLFormat_v1_0))
        NSException::raise(NSInvalidArgumentException, "Attempt to insert non-property list object " +
                                                           value->description()->UTF8String() + " for key " +
                                                           key->UTF8String());
    Id stored = immutableCopy(value);
    {
        std::lock_guard guard(m_lock);
        if (samePropertyList(m_application->objectForKey(key), stored)) return;  // nothing changed
    }
    notifyWillChange(key);
    {
        std::lock_guard guard(m_lock);
        m_application->setObject(stored, key);
        m_dirty = true;
    }
    flushAtTheEndOfEachTurn();
    notifyDidChange(key);
}

void NSUserDefaults::setInteger(NSInteger value, const Ref<NSString>& key)
{
    setObject(NSNumber::numberWithInteger(value), key);
}
void NSUserDefaults::setBool(bool value, const Ref<NSString>& key) { setObject(NSNumber::numberWithBool(value), key); }
void NSUserDefaults::setFloat(float value, const Ref<NSString>& key)
{
    setObject(NSNumber::numberWithFloat(value), key);
}
void NSUserDefaults::setDouble(double value, const Ref<NSString>& key)
{
    setObject(NSNumber::numberWithDouble(value), key);
}

void NSUserDefaults::removeObjectForKey(const Ref<NSString>& key)
{
    if (!key) return;
    {
        std::lock_guard guard(m_lock);
        if (!m_application->objectForKey(key)) return;
    }
    notifyWillChange(key);
    {
        std::lock_guard guard(m_lock);
        m_application->removeObjectForKey(key);
        m_dirty = true;
    }
    flushAtTheEndOfEachTurn();
    notifyDidChange(key);
}

Ref<NSDictionary> NSUserDefaults::dictionaryRepresentation() const
{
    std::lock_guard guard(m_lock);
    auto merged = NSMutableDictionary::dictionaryWithDictionary(m_registration);
    merged->addEntriesFromDictionary(m_application);
    return NSDictionary::dictionaryWithDictionary(merged);
}

Ref<NSDictionary> NSUserDefaults::persistentDomain() const
{
    std::lock_guard guard(m_lock);
    return NSDictionary::dictionaryWithDictionary(m_application);
}

Ref<NSDictionary> NSUserDefaults::persistentDomainForName(const Ref<NSString>& domainName) const
{
    if (!domainName) return nullptr;
    if (m_global && domainName->isEqualToString(NSGlobalDomain)) return m_global->persistentDomain();
    if (m_name && domainName->isEqualToString(m_name)) return persistentDomain();
    return nullptr;
}

void NSUserDefaults::setPersistentDomain(const Ref<NSDictionary>& domain, const Ref<NSString>& domainName)
{
    if (!domain || !domainName)
        NSException::raise(NSInvalidArgumentException, "-[NSUserDefaults setPersistentDomain:forName:]: nil argument");
    if (!NSPropertyListSerialization::propertyListIsValidForFormat(domain, NSPropertyListXMLFormat_v1_0))
        NSException::raise(NSInvalidArgumentException,
                           "Attempt to set a non-property-list domain " + domainName->UTF8String());
    if (m_global && domainName->isEqualToString(NSGlobalDomain)) {
        m_global->replaceDomain(domain);
        return;
    }
    if (m_name && domainName->isEqualToString(m_name)) replaceDomain(domain);
}

// Every key whose value differs is announced; the whole domain is stored.
void NSUserDefaults::replaceDomain(const Ref<NSDictionary>& domain)
{
    auto stored = dynamic_ref_cast<NSDictionary>(immutableCopy(domain));
    std::vector<Ref<NSString>> changed;
    {
        std::lock_guard guard(m_lock);
        for (const auto& [k, v] : stored->entries())
            if (!samePropertyList(m_application->objectForKey(k), v)) changed.push_back(dynamic_ref_cast<NSString>(k));
        for (const auto& [k, v] : m_application->entries())
            if (!stored->objectForKey(k)) changed.push_back(dynamic_ref_cast<NSString>(k));
    }
    if (changed.empty()) return;
    for (const auto& k : changed)
        if (k) notifyWillChange(k);
    {
        std::lock_guard guard(m_lock);
        m_application = NSMutableDictionary::dictionaryWithDictionary(stored);
        m_dirty = true;
    }
    flushAtTheEndOfEachTurn();
    for (const auto& k : changed)
        if (k) notifyDidChange(k);
}

Id NSUserDefaults::valueForKey(const Ref<NSString>& key) { return objectForKey(key); }
void NSUserDefaults::setValueForKey(const Id& value, const Ref<NSString>& key) { setObject(value, key); }

void NSUserDefaults::addChangeListener(NSObject* listener)
{
    std::lock_guard guard(m_lock);
    m_listeners.emplace_back(listener);
}

void NSUserDefaults::notifyWillChange(const Ref<NSString>& key)
{
    willChangeValueForKey(key);
    std::vector<Weak<NSObject>> listeners;
    {
        std::lock_guard guard(m_lock);
        listeners = m_listeners;
    }
    for (const auto& w : listeners)
        if (auto l = w.get()) l->willChangeValueForKey(key);
}

void NSUserDefaults::notifyDidChange(const Ref<NSString>& key)
{
    didChangeValueForKey(key);
    std::vector<Weak<NSObject>> listeners;
    {
        std::lock_guard guard(m_lock);
        listeners = m_listeners;
    }
    for (const auto& w : listeners)
        if (auto l = w.get()) l->didChangeValueForKey(key);
    // Domains by name (the standard defaults, suites, the global domain) are
    // the ones others watch; defaults of a private file stay quiet.
    if (m_name)
        NSNotificationCenter::defaultCenter()->postNotificationName(
            NSString::stringWithUTF8String(NSUserDefaultsDidChangeNotification), this);
}
