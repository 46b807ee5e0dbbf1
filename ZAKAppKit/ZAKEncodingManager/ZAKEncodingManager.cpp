// The enabled list, the pop-ups it fills and the panel that edits it.
#include "ZAKAppKit/ZAKEncodingManager/ZAKEncodingManager.h"

#include <algorithm>

#include "AppKit/CGWindowLevel.h"
#include "AppKit/NSMenuItem.h"
#include "AppKit/NSNib.h"
#include "AppKit/NSWindow.h"
#include "Foundation/CFStringEncoding.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSUserDefaults.h"
#include "FoundationExtensions/ZAKNSObject.Extension.h"

NS_CLASS_DEFINE(ZAKEncodingManager)

namespace {

// The user-defaults key under which the enabled list is stored.
Ref<NSString> encodingsKey() { return "Encodings"_ns; }

Ref<ZAKEncodingManager>& sharedSlot()
{
    // Allocated on the heap and never freed, so the shared manager is not destroyed during static
    // teardown at exit.
    static auto* shared = new Ref<ZAKEncodingManager>;
    return *shared;
}

// Keeps only the NSNumber items, in their order; a nil list gives an empty vector.
std::vector<NSStringEncoding> encodingsIn(const Ref<NSArray>& list)
{
    std::vector<NSStringEncoding> out;
    if (!list) return out;
    for (const Id& item : list->snapshot())
        if (auto number = dynamic_ref_cast<NSNumber>(item)) out.push_back(number->unsignedIntegerValue());
    return out;
}

Ref<NSMutableArray> arrayOf(const std::vector<NSStringEncoding>& encodings)
{
    auto out = NSMutableArray::array();
    for (NSStringEncoding encoding : encodings) out->addObject(NSNumber::numberWithUnsignedInteger(encoding));
    return out;
}

// Unicode first, then by script (the most compatible Mac encoding), then by
// number.
bool sortsBefore(CFStringEncoding a, CFStringEncoding b)
{
    if (a == b) return false;
    CFStringEncoding macA = CFStringGetMostCompatibleMacStringEncoding(a);
    CFStringEncoding macB = CFStringGetMostCompatibleMacStringEncoding(b);
    // Encodings of one script keep numeric order.
    if (macA == macB) return a < b;
    // Between two non-Unicode scripts, the smaller Mac encoding goes first, e.g.
    // kCFStringEncodingMacRoman (0) before kCFStringEncodingMacJapanese (1).
    if (macA != kCFStringEncodingUnicode && macB != kCFStringEncodingUnicode) return macA < macB;
    // Here exactly one side is Unicode, and that side goes first.
    return macA == kCFStringEncodingUnicode;
}

}

ZAKEncodingManager::ZAKEncodingManager() = default;
ZAKEncodingManager::~ZAKEncodingManager() = default;

void ZAKEncodingManager::describeClass(NSClassMembers<ZAKEncodingManager>& m)
{
    m.outlet("encodingMatrix", &ZAKEncodingManager::setEncodingMatrix);
    m.action("showPanel:", &ZAKEncodingManager::showPanel);
    m.action("encodingListChanged:", &ZAKEncodingManager::encodingListChanged);
    m.action("clearAll:", &ZAKEncodingManager::clearAll);
    m.action("selectAll:", &ZAKEncodingManager::selectAll);
    m.action("revertToDefault:", &ZAKEncodingManager::revertToDefault);
}

Ref<ZAKEncodingManager> ZAKEncodingManager::sharedInstance()
{
    Ref<ZAKEncodingManager>& shared = sharedSlot();
    if (!shared) {
        // The first call creates the manager and runs only the base init; every later call answers
        // the same object.
        shared = alloc<ZAKEncodingManager>();
        shared->NSObject::init();
    }
    return shared;
}

Id ZAKEncodingManager::init()
{
    // When another instance is already the shared one, the caller gets that one instead of this
    // object.
    if (sharedSlot() && sharedSlot().get() != this) return sharedSlot();
    NSObject::init();
    return Id(this);
}

Ref<NSString> ZAKEncodingManager::localized(const char* key)
{
    return NSObjectFoundationExt::bundle(ZAKEncodingManager::classRecord())
        ->localizedStringForKey(NSString::stringWithUTF8String(key), ""_ns, "ZAKEncodingManager"_ns);
}

const std::vector<NSStringEncoding>& ZAKEncodingManager::allAvailableStringEncodings()
{
    // Built on first use in a function-local static, so sorting and naming every encoding happen
    // once per process.
    static const std::vector<NSStringEncoding> all = [] {
        std::vector<CFStringEncoding> list = CFStringGetListOfAvailableEncodings();
        // Sorted as CFStringEncodings before conversion, so the resulting order is sortsBefore's.
        std::sort(list.begin(), list.end(), sortsBefore);
        std::vector<NSStringEncoding> out;
        for (CFStringEncoding encoding : list) {
            NSStringEncoding ns = CFStringConvertEncodingToNSStringEncoding(encoding);
            // Drops encodings that convert to 0 or to kCFStringEncodingInvalidId, and those
            // without a localized name, so every menu entry and check box has a title.
            if (ns && ns != kCFStringEncodingInvalidId && NSString::localizedNameOfStringEncoding(ns)->length())
                out.push_back(ns);
        }
        return out;
    }();
    return all;
}

Ref<NSMutableArray> ZAKEncodingManager::defaultEncodings()
{
    static constexpr CFStringEncoding defaults[] = {
        kCFStringEncodingUnicode,        kCFStringEncodingUTF8,        kCFStringEncodingMacRoman,
        kCFStringEncodingWindowsLatin1,  kCFStringEncodingMacJapanese, kCFStringEncodingShiftJIS,
        kCFStringEncodingMacChineseTrad, kCFStringEncodingMacKorean,   kCFStringEncodingMacChineseSimp,
        kCFStringEncodingGB_18030_2000,
    };
    std::vector<NSStringEncoding> list;
    for (CFStringEncoding encoding : defaults) {
        NSStringEncoding ns = CFStringConvertEncodingToNSStringEncoding(encoding);
        // An encoding that fails to convert is left out rather than stored as invalid.
        if (ns != kCFStringEncodingInvalidId) list.push_back(ns);
    }
    NSStringEncoding cString = NSString::defaultCStringEncoding();
    // The process's default C string encoding is appended only when no listed encoding already
    // equals it.
    if (std::find(list.begin(), list.end(), cString) == list.end()) list.push_back(cString);
    return arrayOf(list);
}

Ref<NSArray> ZAKEncodingManager::enabledEncodings()
{
    // Once read, the cached list wins over the user defaults. Only the panel's actions replace it.
    if (m_encodings) return m_encodings;
    Ref<NSArray> stored = NSUserDefaults::standardUserDefaults()->arrayForKey(encodingsKey());
    // A stored array, even an empty one, is used as stored (numbers only). The defaults apply only
    // when nothing is stored under the key or the stored value is not an array.
    m_encodings = stored ? arrayOf(encodingsIn(stored)) : defaultEncodings();
    return m_encodings;
}

void ZAKEncodingManager::setupPopUp(const Ref<NSPopUpButton>& popUp, NSStringEncoding selectedEncoding,
                                    bool withDefaultEntry)
{
    if (!popUp) return;
    // Works on a copy, so appending the selected encoding below leaves the enabled list unchanged.
    std::vector<NSStringEncoding> encodings = encodingsIn(enabledEncodings());
    popUp->removeAllItems();
    Ref<NSMenu> menu = popUp->menu();
    auto addItem = [&](const Ref<NSString>& title, NSInteger tag) {
        auto item = NSMenuItem::itemWithTitle(title, {}, ""_ns);
        item->setTag(tag);
        item->setEnabled(true);
        menu->addItem(item);
        return item;
    };
    if (withDefaultEntry) {
        // "Automatic" comes first and has tag ZAKNoStringEncoding.
        addItem(localized("Automatic"), ZAKNoStringEncoding);
    } else if (selectedEncoding != ZAKNoStringEncoding &&
               std::find(encodings.begin(), encodings.end(), selectedEncoding) == encodings.end()) {
        // Without an Automatic item, a selected encoding that is not enabled is appended, so the
        // pop-up can still show it.
        encodings.push_back(selectedEncoding);
    }
    NSInteger selectedIndex = 0;
    for (NSStringEncoding encoding : encodings) {
        addItem(NSString::localizedNameOfStringEncoding(encoding), static_cast<NSInteger>(encoding));
        // The index counts the Automatic item. With it, enabled [UTF-8, MacRoman] and MacRoman
        // selected, the items are Automatic 0, UTF-8 1, MacRoman 2, so 2 is selected. When the
        // selection is absent, index 0 stays.
        if (encoding == selectedEncoding) selectedIndex = menu->numberOfItems() - 1;
    }
    // There is no separator above the customising item while the menu is still empty, for example
    // with nothing enabled and no Automatic item.
    if (menu->numberOfItems() > 0) {
        auto separator = NSMenuItem::separatorItem();
        separator->setTag(ZAKNoStringEncoding);
        menu->addItem(separator);
    }
    // Like the separator, the customising item has tag ZAKNoStringEncoding; it opens the panel
    // through showPanel: on this manager.
    auto customise = addItem(localized("Customize Encodings List\\U2026"), ZAKNoStringEncoding);
    customise->setAction("showPanel:");
    customise->setTarget(Id(this));
    popUp->selectItemAtIndex(selectedIndex);
    // Sent by selector, so the pop-up must answer setHasDefaultEntry:; ZAKEncodingPopUpButton
    // registers that action.
    popUp->performSelector("setHasDefaultEntry:", NSNumber::numberWithBool(withDefaultEntry));
}

void ZAKEncodingManager::setupEncodingsList()
{
    if (!m_encodingMatrix) return;
    const auto& all = allAvailableStringEncodings();
    for (size_t i = 0; i < all.size(); ++i) {
        auto row = static_cast<NSInteger>(i);
        // Adds rows as needed, so each available encoding gets one row whose tag is that encoding.
        if (row >= m_encodingMatrix->numberOfRows()) m_encodingMatrix->addRow();
        Ref<NSCell> cell = m_encodingMatrix->cellAtRow(row, 0);
        if (!cell) continue;
        cell->setTitle(NSString::localizedNameOfStringEncoding(all[i]));
        cell->setTag(static_cast<NSInteger>(all[i]));
    }
    m_encodingMatrix->sizeToCells();
    // Only the check boxes are set from the enabled list. Nothing is stored and nothing is posted.
    noteEncodingListChange(false, true, false);
}

void ZAKEncodingManager::noteEncodingListChange(bool writeDefaults, bool updateList, bool postNotification)
{
    std::vector<NSStringEncoding> enabled = encodingsIn(enabledEncodings());
    // Stores an immutable copy of the list as numbers.
    if (writeDefaults) NSUserDefaults::standardUserDefaults()->setObject(arrayOf(enabled)->copy(), encodingsKey());
    if (updateList && m_encodingMatrix) {
        for (const Id& object : m_encodingMatrix->cells()->snapshot()) {
            auto cell = static_ref_cast<NSCell>(object);
            // Each cell is checked when its tag is in the enabled list. Every cell of the matrix
            // is taken to be an NSCell.
            auto tag = static_cast<NSStringEncoding>(cell->tag());
            bool on = std::find(enabled.begin(), enabled.end(), tag) != enabled.end();
            cell->setState(on ? NSOnState : NSOffState);
        }
        m_encodingMatrix->setNeedsDisplay(true);
    }
    // Posted with no object; ZAKEncodingPopUpButton instances rebuild their menus on it.
    if (postNotification)
        NSNotificationCenter::defaultCenter()->postNotificationName(
            NSString::stringWithUTF8String(ZAKEncodingsListChangedNotification), nullptr);
}

void ZAKEncodingManager::showPanel(const Id&)
{
    // The nib is loaded once. After a failure the flag stays false, so the next call tries again.
    if (!m_panelLoaded) {
        Ref<NSNib> nib = NSNib::alloc<NSNib>()->initWithNibNamed("ZAKSelectEncodingsPanel"_ns, nullptr);
        Ref<NSArray> objects;
        // The load counts as failed unless the matrix outlet is connected and lies in a window,
        // which then serves as the panel.
        if (!nib || !nib->instantiateWithOwner(Id(this), &objects) || !m_encodingMatrix ||
            !m_encodingMatrix->window()) {
            NSLog("Failed to load ZAKSelectEncodingsPanel");
            return;
        }
        // Holds the nib's top-level objects for as long as the manager lives.
        m_panelObjects = objects;
        m_panelLoaded = true;
        Ref<NSWindow> panel = m_encodingMatrix->window();
        // Lets the panel take clicks, and sit at modal-panel level, while a modal session runs,
        // e.g. a dialog that holds an encoding pop-up.
        panel->setWorksWhenModal(true);
        panel->setLevel(CGWindowLevelForKey(kCGModalPanelWindowLevelKey));
        setupEncodingsList();
    }
    m_encodingMatrix->window()->makeKeyAndOrderFront(nullptr);
}

void ZAKEncodingManager::encodingListChanged(const Id&)
{
    std::vector<NSStringEncoding> enabled;
    if (m_encodingMatrix) {
        // The new list follows the matrix's row order, which is the sorted order of
        // allAvailableStringEncodings, not any earlier order of the stored list.
        for (NSInteger row = 0; row < m_encodingMatrix->numberOfRows(); ++row) {
            Ref<NSCell> cell = m_encodingMatrix->cellAtRow(row, 0);
            if (!cell || cell->state() != NSOnState) continue;
            auto tag = static_cast<NSStringEncoding>(cell->tag());
            if (tag != ZAKNoStringEncoding) enabled.push_back(tag);
        }
    }
    m_encodings = arrayOf(enabled);
    // The matrix already shows the user's clicks, so only storing and posting are needed.
    noteEncodingListChange(true, false, true);
}

void ZAKEncodingManager::clearAll(const Id&)
{
    // An empty list is stored as such, so enabledEncodings gives no encodings from then on, not
    // the defaults.
    m_encodings = NSMutableArray::array();
    noteEncodingListChange(true, true, true);
}

void ZAKEncodingManager::selectAll(const Id&)
{
    m_encodings = arrayOf(allAvailableStringEncodings());
    noteEncodingListChange(true, true, true);
}

void ZAKEncodingManager::revertToDefault(const Id&)
{
    m_encodings = nullptr;
    // The key is removed and not written again, so later launches also use the default list until
    // the user edits it.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(encodingsKey());
    m_encodings = defaultEncodings();
    noteEncodingListChange(false, true, true);
}
