/*
 * Implements menus: an ordered list of items, each item belonging to at most one menu. Items are
 * enabled by finding a target for their action. The code also finds key equivalents through
 * submenus, chooses items by index or title path, runs pop-up tracking, and handles copying and
 * keyed coding. update() calls the delegate update and then, when autoenabling, sets each item's
 * enabled state; key-equivalent search, title-path picking and the pop-up methods run update
 * before reading those states. Actions go through NSApp when there is one, else straight to the
 * item's target. Insert and remove keep each item's menu back-reference in step with m_items.
 */
#include "AppKit/NSMenu.h"

#include <algorithm>
#include <utility>

#include "AppKit/MenuKeyEquivalents.h"
#include "AppKit/MenuWindow.h"
#include "AppKit/NSApplication.h"
#include "AppKit/NSMenuItemValidation.h"
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNumber.h"

NS_CLASS_DEFINE(NSMenu)

namespace {

// The object that would receive the item's action, or nil.
Id targetForItem(const Ref<NSMenuItem>& item)
{
    // With an application the search is NSApp's; without one only the item's own target counts,
    // and only if it responds to the action.
    if (NSApp) return NSApp->targetForAction(item->action(), item->target(), item);
    Id target = item->target();
    return target && target->respondsToSelector(item->action()) ? target : nullptr;
}

bool validate(const Id& target, const Ref<NSMenuItem>& item)
{
    // The typed validation is asked first; an empty answer falls through to the selector form.
    if (auto* v = dynamic_cast<NSMenuItemValidation*>(target.get()))
        if (auto answer = v->validateMenuItem(item)) return *answer;
    // A dynamic answer that is not an NSNumber counts as disabled.
    if (target->respondsToSelector("validateMenuItem:")) {
        auto answer = dynamic_ref_cast<NSNumber>(target->performSelector("validateMenuItem:", item));
        return answer && answer->boolValue();
    }
    // A target that offers no validation enables the item.
    return true;
}

// An item with an action is enabled when something takes the action and
// its validation, if any, agrees.
void enableByTarget(const Ref<NSMenuItem>& item)
{
    Id target = targetForItem(item);
    // No target means disabled.
    item->setEnabled(target && validate(target, item));
}

// ASCII letters only; other characters are compared as they are.
bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

// An upper-case letter as key equivalent asks for Shift; Shift that only
// produced a punctuation character ("?") is not asked for. The modifiers
// answer as a desktop's menus do (MenuKeyEquivalents).
bool keyMatches(const Ref<NSMenuItem>& item, const Ref<NSEvent>& event)
{
    const auto& key = item->keyEquivalent()->utf16();
    auto chars = event->charactersIgnoringModifiers();
    // Only one-unit key equivalents and one-unit event characters can match; an empty key
    // equivalent never does.
    if (key.size() != 1 || !chars || chars->utf16().size() != 1) return false;
    char16_t k = key[0], c = chars->utf16()[0];
    NSUInteger wanted = item->keyEquivalentModifierMask();
    NSUInteger have = event->modifierFlags();
    if (isLetter(k)) {
        // "Q" matches q or Q but asks for Shift; "q" does not add Shift to the wanted modifiers.
        if (k >= u'A' && k <= u'Z') wanted |= NSShiftKeyMask;
        return lower(k) == lower(c) && MenuKeyEquivalents::answers(wanted, have);
    }
    if (k != c) return false;
    // Shift is removed from both masks, so a punctuation equivalent matches whether or not Shift
    // was held to type it.
    return MenuKeyEquivalents::answers(wanted & ~NSUInteger(NSShiftKeyMask), have & ~NSUInteger(NSShiftKeyMask));
}

}

NSMenu::~NSMenu()
{
    // Clearing back-references lets the items be inserted into another menu after this one is
    // gone.
    for (auto& item : m_items) item->setMenu(nullptr);
}

Ref<NSMenu> NSMenu::initWithTitle(const Ref<NSString>& title)
{
    // A nil title becomes the empty string; autoenabling starts on.
    m_title = title ? title : ""_ns;
    m_autoenables = true;
    return Ref<NSMenu>(this);
}

Ref<NSMenu> NSMenu::menuWithTitle(const Ref<NSString>& title) { return alloc<NSMenu>()->initWithTitle(title); }

// --- Items ---

void NSMenu::addItem(const Ref<NSMenuItem>& item) { insertItem(item, numberOfItems()); }

Ref<NSMenuItem> NSMenu::addItemWithTitle(const Ref<NSString>& title, const SEL& action,
                                         const Ref<NSString>& keyEquivalent)
{
    auto item = NSMenuItem::itemWithTitle(title, action, keyEquivalent);
    addItem(item);
    return item;
}

void NSMenu::insertItem(const Ref<NSMenuItem>& item, NSInteger index)
{
    // Raises for nil, for an item already in any menu including this one, and for an index outside
    // 0...count; index == count appends.
    if (!item) NSException::raise(NSInvalidArgumentException, "-[NSMenu insertItem:atIndex:]: nil item");
    if (item->menu())
        NSException::raise(NSInternalInconsistencyException,
                           "Item to be inserted into menu already is in another menu");
    if (index < 0 || index > numberOfItems())
        NSException::raise(NSRangeException, "-[NSMenu insertItem:atIndex:]: index " + std::to_string(index) +
                                                 " beyond bounds [0 .. " + std::to_string(numberOfItems()) + "]");
    m_items.insert(m_items.begin() + index, item);
    item->setMenu(Ref<NSMenu>(this));
}

void NSMenu::removeItemAtIndex(NSInteger index)
{
    // itemAtIndex raises for a bad index before anything is erased; the local reference keeps the
    // item for setMenu after the erase.
    auto item = itemAtIndex(index);
    m_items.erase(m_items.begin() + index);
    item->setMenu(nullptr);
}

void NSMenu::removeItem(const Ref<NSMenuItem>& item)
{
    NSInteger index = indexOfItem(item);
    if (index >= 0) removeItemAtIndex(index);
}

void NSMenu::removeAllItems()
{
    // Moving out first leaves m_items empty before any setMenu runs.
    auto items = std::move(m_items);
    // A moved-from vector has no guaranteed contents, so it is cleared explicitly.
    m_items.clear();
    for (auto& item : items) item->setMenu(nullptr);
}

Ref<NSArray> NSMenu::itemArray() const { return NSArray::arrayWithVector({m_items.begin(), m_items.end()}); }

Ref<NSMenuItem> NSMenu::itemAtIndex(NSInteger index) const
{
    if (index < 0 || index >= numberOfItems())
        NSException::raise(NSRangeException, "-[NSMenu itemAtIndex:]: index " + std::to_string(index) +
                                                 " beyond bounds [0 .. " + std::to_string(numberOfItems() - 1) + "]");
    return m_items[size_t(index)];
}

NSInteger NSMenu::indexOfItem(const Ref<NSMenuItem>& item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == item) return NSInteger(i);
    return -1;
}

NSInteger NSMenu::indexOfItemWithTitle(const Ref<NSString>& title) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (title && m_items[i]->title()->isEqualToString(title)) return NSInteger(i);
    return -1;
}

NSInteger NSMenu::indexOfItemWithTag(NSInteger tag) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->tag() == tag) return NSInteger(i);
    return -1;
}

NSInteger NSMenu::indexOfItemWithSubmenu(const Ref<NSMenu>& submenu) const
{
    // A nil submenu matches nothing, not even items without a submenu.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (submenu && m_items[i]->submenu() == submenu) return NSInteger(i);
    return -1;
}

NSInteger NSMenu::indexOfItemWithRepresentedObject(const Id& object) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Id& o = m_items[i]->representedObject();
        // Two nils count as equal, so a nil object finds the first item without a represented
        // object.
        if (o == object || (o && object && o->isEqual(object.get()))) return NSInteger(i);
    }
    return -1;
}

Ref<NSMenuItem> NSMenu::itemWithTitle(const Ref<NSString>& title) const
{
    NSInteger i = indexOfItemWithTitle(title);
    return i < 0 ? nullptr : m_items[size_t(i)];
}

Ref<NSMenuItem> NSMenu::itemWithTag(NSInteger tag) const
{
    NSInteger i = indexOfItemWithTag(tag);
    return i < 0 ? nullptr : m_items[size_t(i)];
}

void NSMenu::setSubmenu(const Ref<NSMenu>& submenu, const Ref<NSMenuItem>& item)
{
    // A nil item is ignored.
    if (item) item->setSubmenu(submenu);
}

// --- Enabling and actions ---

void NSMenu::update()
{
    // The delegate update runs even when autoenabling is off.
    updateFromDelegate();
    if (!m_autoenables) return;
    // A copy: a validator may add or remove items of this menu.
    const auto items = m_items;
    for (const auto& item : items) {
        if (item->isSeparatorItem()) continue;
        // Items with a submenu are always enabled; items without an action are always disabled.
        if (item->hasSubmenu()) {
            item->setEnabled(true);
            continue;
        }
        if (item->action().empty()) {
            item->setEnabled(false);
            continue;
        }
        enableByTarget(item);
    }
}

void NSMenu::validateItemsWithActions()
{
    if (!m_autoenables) return;
    // Copied for the same reason as in update.
    const auto items = m_items;
    for (const auto& item : items) {
        // Unlike update, this skips the delegate and leaves separator, submenu and actionless
        // items as they are.
        if (!item->isSeparatorItem() && !item->hasSubmenu() && !item->action().empty()) enableByTarget(item);
    }
}

void NSMenu::performActionForItemAtIndex(NSInteger index)
{
    // Raises for a bad index; an item without an action does nothing.
    auto item = itemAtIndex(index);
    if (item->action().empty()) return;
    if (NSApp) {
        NSApp->sendAction(item->action(), item->target(), item);
        return;
    }
    // Without an application and without a responding target, nothing is sent.
    if (Id target = targetForItem(item)) target->performSelector(item->action(), item);
}

namespace {

// Each menu is searched once: a submenu that leads back to a menu already
// searched would otherwise recurse without end.
bool performKeyEquivalentIn(const Ref<NSMenu>& menu, const Ref<NSEvent>& event, std::vector<Ref<NSMenu>>& searched)
{
    // Recorded before descending, so a submenu that leads back here is skipped.
    searched.push_back(menu);
    // Each menu is updated as it is searched, so enabled states are current when matched.
    menu->update();
    const auto& items = menu->items();
    for (size_t i = 0; i < items.size(); ++i) {
        auto item = items[i];
        // A submenu is searched depth-first before later items, and the key equivalent of the item
        // holding it is not checked.
        if (auto sub = item->submenu()) {
            if (std::find(searched.begin(), searched.end(), sub) == searched.end() &&
                performKeyEquivalentIn(sub, event, searched))
                return true;
            continue;
        }
        if (item->isSeparatorItem() || !keyMatches(item, event)) continue;
        // A disabled match ends the search of this menu with false; a parent menu still goes on to
        // its later items.
        if (!item->isEnabled()) return false;
        menu->performActionForItemAtIndex(NSInteger(i));
        return true;
    }
    return false;
}

}

bool NSMenu::performKeyEquivalent(const Ref<NSEvent>& event)
{
    // Only key-down events are considered.
    if (!event || event->type() != NSEventTypeKeyDown) return false;
    std::vector<Ref<NSMenu>> searched;
    return performKeyEquivalentIn(Ref<NSMenu>(this), event, searched);
}

// --- Showing ---

bool NSMenu::chooseItemAtIndex(NSInteger index)
{
    if (index < 0 || index >= numberOfItems()) return false;
    auto item = m_items[size_t(index)];
    // Disabled, separator and submenu items cannot be chosen.
    if (!item->isEnabled() || item->isSeparatorItem() || item->hasSubmenu()) return false;
    performActionForItemAtIndex(index);
    return true;
}

bool NSMenu::pickItemWithTitlePath(const Ref<NSString>& path)
{
    if (!path) return false;
    Ref<NSMenu> menu(this);
    // "File/Open" looks up "File" by exact title here, requires it enabled with a submenu, then
    // chooses "Open" in that submenu.
    std::string rest = path->UTF8String();
    for (;;) {
        // Each level is updated before its titles and enabled states are read.
        menu->update();
        auto slash = rest.find('/');
        std::string title = rest.substr(0, slash);
        NSInteger index = menu->indexOfItemWithTitle(NSString::stringWithUTF8String(title));
        if (index < 0) return false;
        if (slash == std::string::npos) return menu->chooseItemAtIndex(index);
        auto item = menu->itemAtIndex(index);
        if (!item->isEnabled() || !item->hasSubmenu()) return false;
        menu = item->submenu();
        rest = rest.substr(slash + 1);
    }
}

bool NSMenu::popUpMenuPositioningItem(const Ref<NSMenuItem>& item, NSPoint location, const Ref<NSView>& view)
{
    NSPoint screenPoint = location;
    if (view) {
        auto window = view->window();
        if (!window) return false;
        // The point goes from view to window base to screen; a view without a window makes the
        // pop-up fail.
        screenPoint = window->convertBaseToScreen(view->convertPointToView(location, nullptr));
    }
    update();
    // indexOfItem gives -1 for nil or a foreign item; the chosen item may lie in a submenu and is
    // chosen in that menu.
    auto chosen = MenuWindow::trackMenu(Ref<NSMenu>(this), indexOfItem(item), screenPoint);
    return chosen.menu && chosen.menu->chooseItemAtIndex(chosen.index);
}

void NSMenu::popUpContextMenu(const Ref<NSMenu>& menu, const Ref<NSEvent>& event, const Ref<NSView>& view)
{
    if (!menu || !event) return;
    NSPoint location = event->locationInWindow();
    // The event's window is preferred, then the view's, else the location is used as given.
    if (auto window = event->window()) location = window->convertBaseToScreen(location);
    else if (view && view->window()) location = view->window()->convertBaseToScreen(location);
    menu->update();
    auto chosen = MenuWindow::trackMenu(menu, -1, location);
    // Whether the choice succeeded is not reported.
    if (chosen.menu) chosen.menu->chooseItemAtIndex(chosen.index);
}

// Nil without an application or when its main menu is not an NSMenu.
Ref<NSMenu> NSMenu::mainMenu() { return NSApp ? dynamic_ref_cast<NSMenu>(NSApp->mainMenu()) : nullptr; }

void NSMenu::setMainMenu(const Ref<NSMenu>& menu)
{
    if (NSApp) NSApp->setMainMenu(menu);
}

Ref<NSMenu> NSMenu::showDockMenu()
{
    if (!NSApp) return nullptr;
    auto* delegate = dynamic_cast<NSApplicationDelegate*>(NSApp->delegate().get());
    if (!delegate) return nullptr;
    // The dock menu comes from the application delegate and is updated before it is returned.
    auto menu = dynamic_ref_cast<NSMenu>(delegate->applicationDockMenu(Ref<NSApplication>(NSApp)));
    if (menu) menu->update();
    return menu;
}

// --- Copying and coding ---

Id NSMenu::copy() const
{
    // The menus being copied, outermost first: a submenu that leads back to
    // one of them gets that menu's copy, so a cycle is copied as a cycle
    // instead of without end.
    static thread_local std::vector<std::pair<const NSMenu*, Ref<NSMenu>>> copying;
    // A menu already being copied on this thread returns its copy in progress, which closes the
    // cycle.
    for (const auto& [original, copied] : copying)
        if (original == this) return copied;
    auto menu = alloc<NSMenu>();
    menu->m_title = m_title;
    menu->m_autoenables = m_autoenables;
    menu->m_minimumWidth = m_minimumWidth;
    // Registered before the items are copied, so nested copies reaching this menu find it.
    copying.emplace_back(this, menu);
    struct Done {
        // The destructor pops the entry on every exit from copy, including an exception from an
        // item copy.
        ~Done() { copying.pop_back(); }
    } done;
    for (auto& item : m_items) menu->addItem(static_ref_cast<NSMenuItem>(item->copy()));
    return menu;
}

void NSMenu::encodeWithCoder(NSCoder* coder) const
{
    coder->encodeObject(m_title, "NSTitle"_ns);
    // Stored inverted, under a key that says autoenabling is off.
    coder->encodeBool(!m_autoenables, "NSNoAutoenable"_ns);
    coder->encodeObject(itemArray(), "NSMenuItems"_ns);
}

Id NSMenu::initWithCoder(NSCoder* coder)
{
    m_title = coder->decodeStringForKey("NSTitle"_ns);
    if (!m_title) m_title = ""_ns;
    m_autoenables = !coder->decodeBoolForKey("NSNoAutoenable"_ns);
    if (auto items = dynamic_ref_cast<NSArray>(coder->decodeObjectForKey("NSMenuItems"_ns)))
        for (auto& object : items->objects())
            if (auto item = dynamic_ref_cast<NSMenuItem>(object)) {
                // An item already in a menu is skipped, where insertItem would raise.
                if (item->menu()) continue;
                addItem(item);
            }
    return Ref<NSMenu>(this);
}
