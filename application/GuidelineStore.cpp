/*
 * Holds the process-wide list of guideline sets and the index of the current one, and reads them
 * from and writes them to the user defaults. The first request creates the shared store, and its
 * init fills the shared slot. Loading decodes with setsFromData and falls back to the default list
 * when that fails. The unreadable value is held until keepDamagedData writes it to a file, and
 * until then saving leaves the stored sets alone. Making a set current posts a notification.
 */
#include "GuidelineStore.h"

#include <utility>

#include "Foundation/FileSupport.h"
#include "Foundation/NSClass.h"

#include "AppNotifications.h"
#include "AppText.h"
#include "Foundation/NSArchiver.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUnarchiver.h"
#include "Foundation/NSUserDefaults.h"

NS_CLASS_DEFINE(GuidelineStore)

namespace {
Ref<GuidelineStore>& sharedStore()
{
    // The slot is heap-allocated and never freed, so no destructor runs on it at exit.
    static auto* store = new Ref<GuidelineStore>;
    return *store;
}
}  // namespace

Ref<GuidelineStore> GuidelineStore::getSharedGuidelineStore()
{
    // This does not fill the slot itself; init does.
    if (!sharedStore()) make<GuidelineStore>();
    return sharedStore();
}

// Only the slot is cleared, so the next request creates a fresh store.
void GuidelineStore::resetShared() { sharedStore() = nullptr; }

Id GuidelineStore::init()
{
    // A second store's init answers the first one instead of itself.
    if (sharedStore()) return sharedStore();
    m_sets = NSMutableArray::array();
    m_idxCSet = 0;
    sharedStore() = this;
    return this;
}

void GuidelineStore::setDefaultData()
{
    m_sets = NSMutableArray::array();
    m_sets->addObject(GuidelineSet::create(AppText::text("LSDefaultGuideSet")));
    m_idxCSet = 0;
}

Ref<NSData> GuidelineStore::guidelineSetsAsNSData() const { return NSArchiver::archivedDataWithRootObject(m_sets); }

Ref<NSMutableArray> GuidelineStore::setsFromData(const Ref<NSData>& data, std::string* problem)
{
    if (!data) {
        if (problem) *problem = "no data";
        return nullptr;
    }
    // Decoding accepts only property-list classes and the two guideline classes.
    NSClassList allowed = NSCoder::propertyListClasses();
    allowed.push_back(&GuidelineSet::staticClass());
    allowed.push_back(&Guidelines::staticClass());
    try {
        auto root = dynamic_ref_cast<NSArray>(NSUnarchiver::unarchiveObjectWithData(data, allowed));
        if (!root) {
            if (problem) *problem = "the archive does not hold a list";
            return nullptr;
        }
        auto sets = NSMutableArray::array();
        for (const Id& object : *root) {
            // One element that is not a set refuses the whole archive rather than keeping part of
            // it.
            if (!dynamic_ref_cast<GuidelineSet>(object)) {
                if (problem) *problem = "the list holds something that is not a guideline set";
                return nullptr;
            }
            sets->addObject(object);
        }
        return sets;
    } catch (const NSException& e) {
        if (problem) *problem = e.reason() ? e.reason()->UTF8String() : e.name()->UTF8String();
        return nullptr;
    }
}

void GuidelineStore::loadDataFromPrefs()
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    const Id stored = defaults->objectForKey("GuidelineSets"_ns);
    // This is cleared on each load so that no value from an earlier load is kept aside.
    m_damagedValue = nullptr;
    std::string problem;
    // A value that is not NSData casts to nil and reads as "no data". When it is absent
    // altogether, the value kept is nil, keepDamagedData answers YES at once, and the default list
    // is stored.
    auto sets = setsFromData(dynamic_ref_cast<NSData>(stored), &problem);
    if (!sets || sets->count() == 0) {
        // A list that decodes but is empty is treated as unreadable too, since the store needs a
        // current set.
        if (sets) problem = "the list is empty";
        NSLog("The stored guideline sets cannot be read (%s); starting with the default set", problem.c_str());
        m_damagedValue = stored;
        setDefaultData();
        // The default list replaces the damaged value at once, so a crash
        // before quitting does not meet the damage again; but only once the
        // damaged bytes are kept aside.
        if (keepDamagedData()) defaults->setObject(guidelineSetsAsNSData(), "GuidelineSets"_ns);
    } else {
        m_sets = sets;
    }
    const NSInteger index = defaults->integerForKey("CurrentGuidelineSet"_ns);
    // With 3 sets, a stored 5 or -1 gives 0.
    if (index < 0 || index >= static_cast<NSInteger>(m_sets->count())) {
        NSLog("The stored current guideline set %d lies outside the %d sets; using the first", static_cast<int>(index),
              static_cast<int>(m_sets->count()));
        m_idxCSet = 0;
    } else {
        m_idxCSet = static_cast<int32_t>(index);
    }
}

// The damaged bytes go to a file of their own beside the defaults file, so
// that the quit-time save does not destroy what the user may want back.
// Until they are there (a full disk), the stored value stays as it is.
bool GuidelineStore::keepDamagedData()
{
    const Id stored = m_damagedValue;
    // Nothing to keep aside answers YES, so callers go on to save.
    if (!stored) return true;
    auto defaultsPath = NSUserDefaults::standardUserDefaults()->path();
    if (!defaultsPath) return false;
    const std::string file = FileSupport::fsPath(defaultsPath);
    const std::string extension = FileSupport::extension(file);
    // The extension is replaced by GuidelineSets; a file without one gets "." and then
    // GuidelineSets.
    const std::string base =
        (extension.empty() ? file + "." : file.substr(0, file.size() - extension.size())) + "GuidelineSets";
    std::string bytes;
    // Data is kept byte for byte; any other value is kept as its description's UTF-8 text.
    if (auto data = dynamic_ref_cast<NSData>(stored)) {
        bytes.assign(reinterpret_cast<const char*>(data->bytes()), data->length());
    } else {
        auto text = stored->description();
        bytes = text ? text->UTF8String() : "";
    }
    std::string kept;
    if (const int error = FileSupport::keepDamagedBytes(base, bytes.data(), bytes.size(), kept)) {
        // Only the first failure of this store is logged; later ones stay silent.
        if (!std::exchange(m_loggedKeepFailure, true))
            NSLog("The unreadable guideline sets could not be kept beside %s (%s); they stay in the defaults until "
                  "they can be",
                  file.c_str(), FileSupport::errnoText(error).c_str());
        return false;
    }
    NSLog("The unreadable guideline sets were kept in %s", kept.c_str());
    // Clearing the value lets later saves write the sets.
    m_damagedValue = nullptr;
    return true;
}

void GuidelineStore::saveDataToPrefs()
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    // While the damaged bytes are not kept aside, only the current index is written.
    if (keepDamagedData()) defaults->setObject(guidelineSetsAsNSData(), "GuidelineSets"_ns);
    defaults->setInteger(m_idxCSet, "CurrentGuidelineSet"_ns);
}

Ref<GuidelineSet> GuidelineStore::getSetAtIndex(int32_t index) const
{
    if (index < 0 || static_cast<NSUInteger>(index) >= m_sets->count()) return nullptr;
    return dynamic_ref_cast<GuidelineSet>(m_sets->objectAtIndex(static_cast<NSUInteger>(index)));
}

void GuidelineStore::activedSet(const Ref<GuidelineSet>& set)
{
    // The lookup is by identity. A set not in the list leaves the index unchanged, but the
    // notification is still posted.
    const NSUInteger index = m_sets->indexOfObjectIdenticalTo(set);
    if (index != NSNotFound) m_idxCSet = static_cast<int32_t>(index);
    NSNotificationCenter::defaultCenter()->postNotificationName(NSString::stringWithUTF8String(SetActivedNotification),
                                                                nullptr);
}

void GuidelineStore::addGuidelineSet(const Ref<GuidelineSet>& set)
{
    if (set) m_sets->addObject(set);
}

void GuidelineStore::removeGuidelineSet(const Ref<GuidelineSet>& set)
{
    if (m_sets->count() <= 1) return;
    if (m_sets->indexOfObjectIdenticalTo(set) == NSNotFound) return;
    // The current set is fetched before removal, which shifts indices, and activedSet finds its
    // new place. With A, B, C and C current, removing A makes the index 1. Removing the current
    // set makes the first set current.
    Ref<GuidelineSet> current = getCurrentSet();
    m_sets->removeObjectIdenticalTo(set);
    if (current.get() == set.get()) current = getSetAtIndex(0);
    activedSet(current);
}
