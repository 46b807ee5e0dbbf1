/*
 * Holds a toolbar's ordered items and builds them lazily. The first call that needs items uses the
 * delegate's default identifiers, or, when autosaving, a configuration saved in user defaults
 * under a key made from the identifier. A change to the items, display mode, size mode or
 * visibility relays out the strip. Mode and visibility changes also tell the window its height may
 * have changed. With autosave on, each such change writes the configuration back. Item insertions
 * and removals are told to the delegate and posted as notifications.
 */
#include "AppKit/NSToolbar.h"

#include <algorithm>

#include "AppKit/NSToolbarView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSUserDefaults.h"

NS_CLASS_DEFINE(NSToolbar)

Ref<NSToolbar> NSToolbar::initWithIdentifier(const Ref<NSString>& identifier)
{
    init();
    // A null identifier becomes an empty string, so the autosave key is still formed.
    m_identifier = identifier ? NSString::stringWithString(identifier) : ""_ns;
    return this;
}

// Space, flexible space and separator items are built here. Every other identifier comes from the
// delegate, which may return null. `identifier` must not be null. Each item made gets a back
// reference to this toolbar.
Ref<NSToolbarItem> NSToolbar::makeItem(const Ref<NSString>& identifier)
{
    Ref<NSToolbarItem> item;
    const bool space = identifier->isEqualToString(NSToolbarSpaceItemIdentifier) ||
                       identifier->isEqualToString(NSToolbarFlexibleSpaceItemIdentifier) ||
                       identifier->isEqualToString(NSToolbarSeparatorItemIdentifier);
    if (space) item = alloc<NSToolbarItem>()->initWithItemIdentifier(identifier);
    else if (auto d = delegateProtocol()) item = d->toolbarItemForItemIdentifier(this, identifier, true);
    if (item) item->m_toolbar = this;
    return item;
}

void NSToolbar::makeItemsIfNeeded()
{
    if (m_itemsMade) return;
    // Set before building, so the insertions below and the setters that save cannot start building
    // again.
    m_itemsMade = true;
    auto d = delegateProtocol();
    auto identifiers = d ? d->toolbarDefaultItemIdentifiers(this) : nullptr;
    Ref<NSDictionary> saved;
    if (m_autosaves)
        saved = dynamic_ref_cast<NSDictionary>(
            NSUserDefaults::standardUserDefaults()->objectForKey(autosaveKeyFor(m_identifier)));
    // A saved configuration overrides the delegate's defaults key by key. A missing or wrongly
    // typed key leaves the current value.
    if (saved) {
        if (auto list = dynamic_ref_cast<NSArray>(saved->objectForKey("TB Item Identifiers"_ns))) identifiers = list;
        if (auto n = dynamic_ref_cast<NSNumber>(saved->objectForKey("TB Display Mode"_ns)))
            m_displayMode = NSToolbarDisplayMode(std::min<NSUInteger>(n->unsignedIntegerValue(), 3));
        if (auto n = dynamic_ref_cast<NSNumber>(saved->objectForKey("TB Size Mode"_ns)))
            m_sizeMode = NSToolbarSizeMode(std::min<NSUInteger>(n->unsignedIntegerValue(), 2));
        if (auto n = dynamic_ref_cast<NSNumber>(saved->objectForKey("TB Is Shown"_ns))) m_visible = n->boolValue();
    }
    // With neither a delegate list nor a saved list, the toolbar stays empty, and m_itemsMade
    // keeps it that way.
    if (!identifiers) return;
    for (NSUInteger i = 0; i < identifiers->count(); ++i)
        if (auto id = dynamic_ref_cast<NSString>(identifiers->objectAtIndex(i)))
            // A saved list may name items the program no longer has.
            if (!saved || isAllowed(id))
                if (auto item = makeItem(id)) insertItem(item, m_items.size());
}

// The delegate's allowed list decides. The three standard space identifiers are allowed even when
// the list omits them or there is no delegate.
bool NSToolbar::isAllowed(const Ref<NSString>& identifier)
{
    auto d = delegateProtocol();
    auto allowed = d ? d->toolbarAllowedItemIdentifiers(this) : nullptr;
    if (allowed && allowed->containsObject(identifier)) return true;
    return identifier->isEqualToString(NSToolbarSpaceItemIdentifier) ||
           identifier->isEqualToString(NSToolbarFlexibleSpaceItemIdentifier) ||
           identifier->isEqualToString(NSToolbarSeparatorItemIdentifier);
}

void NSToolbar::insertItem(const Ref<NSToolbarItem>& item, size_t index)
{
    // The delegate hears of the new item before the notification is posted, and both happen before
    // the item enters the list. An index past the end appends.
    auto info = NSDictionary::dictionaryWithObjectForKey(item, "item"_ns);
    auto note = NSNotification::notificationWithName(NSString::stringWithUTF8String(NSToolbarWillAddItemNotification),
                                                     Ref<NSToolbar>(this), info);
    if (auto d = delegateProtocol()) d->toolbarWillAddItem(note);
    NSNotificationCenter::defaultCenter()->postNotification(note);
    m_items.insert(m_items.begin() + std::ptrdiff_t(std::min(index, m_items.size())), item);
}

void NSToolbar::removeItem(size_t index)
{
    // `index` must be in range, which callers check. The back reference is cleared before anyone
    // is told of the removal.
    auto item = m_items[index];
    m_items.erase(m_items.begin() + std::ptrdiff_t(index));
    item->m_toolbar = nullptr;
    auto info = NSDictionary::dictionaryWithObjectForKey(item, "item"_ns);
    auto note = NSNotification::notificationWithName(NSString::stringWithUTF8String(NSToolbarDidRemoveItemNotification),
                                                     Ref<NSToolbar>(this), info);
    if (auto d = delegateProtocol()) d->toolbarDidRemoveItem(note);
    NSNotificationCenter::defaultCenter()->postNotification(note);
}

// Returns a new array each time, so callers cannot change the list through it.
Ref<NSArray> NSToolbar::items()
{
    makeItemsIfNeeded();
    auto out = NSMutableArray::array();
    for (const auto& item : m_items) out->addObject(item);
    return out;
}

// A hidden toolbar reports no visible items.
Ref<NSArray> NSToolbar::visibleItems() { return m_visible ? items() : NSArray::array(); }

void NSToolbar::insertItemWithItemIdentifier(const Ref<NSString>& identifier, NSInteger index)
{
    makeItemsIfNeeded();
    // The index may equal the count, which appends. A null identifier or an out-of-range index
    // does nothing. If the delegate returns no item, the strip is still relaid out and saved.
    if (!identifier || index < 0 || size_t(index) > m_items.size()) return;
    if (auto item = makeItem(identifier)) insertItem(item, size_t(index));
    itemsDidChange();
    saveConfiguration();
}

void NSToolbar::removeItemAtIndex(NSInteger index)
{
    makeItemsIfNeeded();
    if (index < 0 || size_t(index) >= m_items.size()) return;
    removeItem(size_t(index));
    itemsDidChange();
    saveConfiguration();
}

void NSToolbar::setSelectedItemIdentifier(const Ref<NSString>& identifier)
{
    m_selectedIdentifier = identifier ? NSString::stringWithString(identifier) : nullptr;
    if (m_strip) m_strip->setNeedsDisplay(true);
}

bool NSToolbar::isSelectable(const Ref<NSToolbarItem>& item)
{
    auto d = delegateProtocol();
    auto selectable = d ? d->toolbarSelectableItemIdentifiers(this) : nullptr;
    // Only identifiers the delegate lists as selectable count. With no delegate or no list, none
    // does.
    return item && selectable && selectable->containsObject(item->itemIdentifier());
}

bool NSToolbar::canCustomizeAtIndex(NSInteger index) const
{
    // Items before m_firstMovableIndex are fixed. For example, with it at 2, index 1 cannot be
    // customized but index 2 can.
    return m_allowsCustomization && index >= 0 && NSUInteger(index) >= m_firstMovableIndex;
}

void NSToolbar::moveItem(NSInteger from, NSInteger to)
{
    makeItemsIfNeeded();
    const auto count = NSInteger(m_items.size());
    // Equal or out-of-range indices do nothing. The item is taken out, then inserted at `to`, so
    // `to` is its final index: moving 0 to 2 in [a,b,c] gives [b,c,a].
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    auto item = m_items[size_t(from)];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, item);
    itemsDidChange();
    saveConfiguration();
}

bool NSToolbar::acceptsDroppedIdentifier(const Ref<NSString>& identifier)
{
    makeItemsIfNeeded();
    // A drop is refused unless customization is on and the identifier is allowed. It is also
    // refused when any current item has the same identifier, spaces included.
    if (!identifier || !m_allowsCustomization || !isAllowed(identifier)) return false;
    return std::none_of(m_items.begin(), m_items.end(), [&](const Ref<NSToolbarItem>& item) {
        return item->itemIdentifier()->isEqualToString(identifier);
    });
}

bool NSToolbar::insertItemForDroppedIdentifier(const Ref<NSString>& identifier, NSInteger index)
{
    if (!acceptsDroppedIdentifier(identifier)) return false;
    // Clamped between the first movable slot and the end. With 2 fixed items and 5 in all, 0
    // becomes 2 and 9 becomes 5.
    index = std::clamp<NSInteger>(index, NSInteger(m_firstMovableIndex), NSInteger(m_items.size()));
    auto item = makeItem(identifier);
    if (!item) return false;
    insertItem(item, size_t(index));
    itemsDidChange();
    saveConfiguration();
    return true;
}

Ref<NSString> NSToolbar::autosaveKeyFor(const Ref<NSString>& identifier)
{
    // For example, the identifier "Main" gives "NSToolbar Configuration Main".
    return NSString::stringWithFormat("NSToolbar Configuration %@", identifier ? identifier : ""_ns);
}

void NSToolbar::setAutosavesConfiguration(bool flag)
{
    m_autosaves = flag;
    // Turning autosave on writes the current setup at once, provided the items have been built.
    saveConfiguration();
}

Ref<NSDictionary> NSToolbar::configurationDictionary()
{
    makeItemsIfNeeded();
    auto identifiers = NSMutableArray::array();
    // The same keys are read back by makeItemsIfNeeded and setConfigurationFromDictionary.
    for (const auto& item : m_items) identifiers->addObject(item->itemIdentifier());
    auto configuration = NSMutableDictionary::dictionary();
    configuration->setObject(identifiers, "TB Item Identifiers"_ns);
    configuration->setObject(NSNumber::numberWithUnsignedInteger(m_displayMode), "TB Display Mode"_ns);
    configuration->setObject(NSNumber::numberWithUnsignedInteger(m_sizeMode), "TB Size Mode"_ns);
    configuration->setObject(NSNumber::numberWithBool(m_visible), "TB Is Shown"_ns);
    return configuration;
}

void NSToolbar::setConfigurationFromDictionary(const Ref<NSDictionary>& configuration)
{
    if (!configuration) return;
    makeItemsIfNeeded();
    if (auto list = dynamic_ref_cast<NSArray>(configuration->objectForKey("TB Item Identifiers"_ns))) {
        while (!m_items.empty()) removeItem(m_items.size() - 1);
        for (NSUInteger i = 0; i < list->count(); ++i)
            if (auto id = dynamic_ref_cast<NSString>(list->objectAtIndex(i)); id && isAllowed(id))
                if (auto item = makeItem(id)) insertItem(item, m_items.size());
    }
    if (auto n = dynamic_ref_cast<NSNumber>(configuration->objectForKey("TB Display Mode"_ns)))
        m_displayMode = NSToolbarDisplayMode(std::min<NSUInteger>(n->unsignedIntegerValue(), 3));
    if (auto n = dynamic_ref_cast<NSNumber>(configuration->objectForKey("TB Size Mode"_ns)))
        m_sizeMode = NSToolbarSizeMode(std::min<NSUInteger>(n->unsignedIntegerValue(), 2));
    if (auto n = dynamic_ref_cast<NSNumber>(configuration->objectForKey("TB Is Shown"_ns))) m_visible = n->boolValue();
    // The modes or visibility may have changed, so the window rechecks the toolbar's height.
    if (auto w = window()) w->toolbarDidChangeHeight();
    itemsDidChange();
    saveConfiguration();
}

void NSToolbar::saveConfiguration()
{
    // Nothing is saved before the items are built, since configurationDictionary would build them
    // just to save.
    if (!m_autosaves || !m_itemsMade) return;
    NSUserDefaults::standardUserDefaults()->setObject(configurationDictionary(), autosaveKeyFor(m_identifier));
}

void NSToolbar::setSizeMode(NSToolbarSizeMode mode)
{
    // The same mode does nothing. Otherwise the window height, the layout and the saved state all
    // follow.
    if (mode == m_sizeMode) return;
    m_sizeMode = mode;
    if (auto w = window()) w->toolbarDidChangeHeight();
    itemsDidChange();
    saveConfiguration();
}

void NSToolbar::setDisplayMode(NSToolbarDisplayMode mode)
{
    if (mode == m_displayMode) return;
    m_displayMode = mode;
    if (auto w = window()) w->toolbarDidChangeHeight();
    itemsDidChange();
    saveConfiguration();
}

void NSToolbar::describeClass(NSClassMembers<NSToolbar>& m)
{
    // Exposes visibility and the separator flag as named properties through their getters and
    // setters.
    m.property("visible", &NSToolbar::isVisible, &NSToolbar::setVisible);
    m.property("showsBaselineSeparator", &NSToolbar::showsBaselineSeparator, &NSToolbar::setShowsBaselineSeparator);
}

void NSToolbar::setVisible(bool flag)
{
    if (flag == m_visible) return;
    // Observers of "visible" are told of the change around the assignment.
    willChangeValueForKey("visible"_ns);
    m_visible = flag;
    didChangeValueForKey("visible"_ns);
    if (auto w = window()) w->toolbarDidChangeHeight();
    itemsDidChange();
    saveConfiguration();
}

void NSToolbar::setShowsBaselineSeparator(bool flag)
{
    if (flag == m_showsBaselineSeparator) return;
    m_showsBaselineSeparator = flag;
    if (m_strip) m_strip->setNeedsDisplay(true);
}

void NSToolbar::validateVisibleItems()
{
    if (!m_visible) return;
    // Loops over a copy of the list, so an item's validate may change the toolbar's items without
    // disturbing the loop.
    for (const auto& item : std::vector<Ref<NSToolbarItem>>(m_items)) item->validate();
}

Ref<NSWindow> NSToolbar::window() const { return m_window.get(); }

void NSToolbar::setWindow(const Ref<NSWindow>& window)
{
    m_window = window;
    // Attaching to a window builds the items.
    makeItemsIfNeeded();
}

Ref<NSView> NSToolbar::stripView()
{
    if (!m_strip) {
        // Made once, tied back to this toolbar and registered for single-item drags.
        auto strip = alloc<NSToolbarView>();
        strip->initWithFrame(NSZeroRect);
        strip->setToolbar(this);
        strip->registerForDraggedTypes(NSArray::arrayWithObject(NSToolbarIndividualItemDragType));
        m_strip = strip;
    }
    return m_strip;
}

// The height depends only on the size mode and the display mode.
CGFloat NSToolbar::stripHeight() { return NSToolbarView::heightFor(m_sizeMode, m_displayMode); }

void NSToolbar::itemsDidChange()
{
    // Only a strip that has already been created is relaid out.
    if (auto strip = dynamic_ref_cast<NSToolbarView>(m_strip)) strip->layoutItems();
}
