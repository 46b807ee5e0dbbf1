/*
 * Draws and runs a pop-up or pull-down button cell whose items live in an NSMenu the cell always
 * holds; the selection is tracked separately in m_selected. Item edits go through the menu and
 * then repair the selection: a pop-up keeps one item selected, while a pull-down shows item 0 as
 * its title. A click calls runList, which shows the menu in a MenuWindow. choose then selects the
 * item, notifies a bound NSPopUpButton, and sends the item's own action. When the item has no
 * action, performClickWithFrame sends the cell's action instead. Drawing reserves a column on the
 * right for the arrows, and coding stores the flags and selection next to the menu that the base
 * cell writes.
 */
#include "AppKit/NSPopUpButtonCell.h"

#include "Foundation/NSClass.h"

#include "AppKit/MenuWindow.h"
#include "AppKit/NSApplication.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSControl.h"
#include "AppKit/NSPopUpButton.h"
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"

NS_CLASS_DEFINE(NSPopUpButtonCell)

Ref<NSCell> NSPopUpButtonCell::initTextCell(const Ref<NSString>& text) { return initTextCell(text, false); }

Ref<NSPopUpButtonCell> NSPopUpButtonCell::initTextCell(const Ref<NSString>& text, bool pullsDown)
{
    // The superclass gets an empty title because a pop-up cell's title comes from its items (see
    // title()). The text given here becomes the first item instead, and an empty or nil text
    // leaves the menu empty.
    NSButtonCell::initTextCell(""_ns);
    setMenu(nullptr);
    m_pullsDown = pullsDown;
    m_altersState = true;
    m_arrowPosition = NSPopUpArrowAtCenter;
    m_usesItemFromMenu = true;
    m_alignment = NSLeftTextAlignment;
    if (text && text->length()) addItemWithTitle(text);
    return this;
}

void NSPopUpButtonCell::setPullsDown(bool flag)
{
    // Only the flag changes: the current selection and the items' on/off states stay as they are.
    m_pullsDown = flag;
    redisplay();
}

// --- Menu and items ---

void NSPopUpButtonCell::setMenu(const Ref<NSMenu>& menu)
{
    // The menu keeps its own autoenablesItems: when on, the items that send
    // an action of their own are validated before the list shows.
    m_menu = menu ? menu : NSMenu::menuWithTitle(""_ns);
    m_selected = nullptr;
    // The old selection belonged to the previous menu, so a pop-up selects the new menu's first
    // item and a pull-down starts with none.
    if (!m_pullsDown && m_menu->numberOfItems() > 0) selectItemAtIndex(0);
    redisplay();
}

Ref<NSMenuItem> NSPopUpButtonCell::itemAtIndex(NSInteger index) const
{
    return valid(index) ? m_menu->items()[size_t(index)] : nullptr;
}

Ref<NSArray> NSPopUpButtonCell::itemTitles() const
{
    std::vector<Id> titles;
    for (const auto& item : m_menu->items()) titles.push_back(item->title());
    return NSArray::arrayWithVector(std::move(titles));
}

void NSPopUpButtonCell::addItemWithTitle(const Ref<NSString>& title) { insertItemWithTitle(title, numberOfItems()); }

void NSPopUpButtonCell::addItemsWithTitles(const Ref<NSArray>& titles)
{
    if (!titles) return;
    for (NSUInteger i = 0; i < titles->count(); ++i)
        if (auto t = titles->objectAtIndex(i)) addItemWithTitle(t->description());
}

void NSPopUpButtonCell::insertItemWithTitle(const Ref<NSString>& title, NSInteger index)
{
    // A nil title becomes an empty title, so items with no title also count as duplicates of each
    // other.
    auto t = copiedString(title ? title : ""_ns);
    // Titles are unique: an existing item of the title moves.
    const NSInteger existing = indexOfItemWithTitle(t);
    if (existing >= 0) {
        removeItemAtIndex(existing);
        // Removing the old item shifts the later positions. For example, with items A, B, C,
        // inserting "A" at 2 removes A at 0, moves the target to 1, and gives B, A, C.
        if (existing < index) --index;
    }
    // Out-of-range positions are clamped: -5 inserts at the front and 99 appends.
    index = std::clamp<NSInteger>(index, 0, numberOfItems());
    m_menu->insertItem(NSMenuItem::itemWithTitle(t, {}, ""_ns), index);
    // A pop-up that had no selection selects item 0, which is not necessarily the item just added.
    if (!m_selected && !m_pullsDown) selectItemAtIndex(0);
    redisplay();
}

void NSPopUpButtonCell::removeItemWithTitle(const Ref<NSString>& title)
{
    removeItemAtIndex(indexOfItemWithTitle(title));
}

void NSPopUpButtonCell::removeItemAtIndex(NSInteger index)
{
    // An invalid index is ignored, including the -1 that removeItemWithTitle passes for an unknown
    // title.
    if (!valid(index)) return;
    const bool wasSelected = itemAtIndex(index) == m_selected;
    m_menu->removeItemAtIndex(index);
    if (wasSelected) {
        m_selected = nullptr;
        // The selection moves to the item that takes the removed one's place, or to the new last
        // item. For example, removing the selected item 2 of 3 selects item 1. This happens for
        // pull-downs too.
        if (numberOfItems() > 0) selectItemAtIndex(std::min<NSInteger>(index, numberOfItems() - 1));
    }
    redisplay();
}

void NSPopUpButtonCell::removeAllItems()
{
    m_menu->removeAllItems();
    m_selected = nullptr;
    redisplay();
}

Ref<NSString> NSPopUpButtonCell::itemTitleAtIndex(NSInteger index) const
{
    auto item = itemAtIndex(index);
    return item ? item->title() : ""_ns;
}

NSInteger NSPopUpButtonCell::indexOfItemWithTitle(const Ref<NSString>& title) const
{
    return title ? m_menu->indexOfItemWithTitle(title) : -1;
}

NSInteger NSPopUpButtonCell::indexOfItemWithTag(NSInteger tag) const { return m_menu->indexOfItemWithTag(tag); }

NSInteger NSPopUpButtonCell::indexOfItemWithRepresentedObject(const Id& object) const
{
    return m_menu->indexOfItemWithRepresentedObject(object);
}

NSInteger NSPopUpButtonCell::tagOfItemAtIndex(NSInteger index) const
{
    auto item = itemAtIndex(index);
    // An invalid index reads as tag 0, which cannot be told apart from an item whose tag really is
    // 0.
    return item ? item->tag() : 0;
}

void NSPopUpButtonCell::setTagOfItemAtIndex(NSInteger tag, NSInteger index)
{
    if (auto item = itemAtIndex(index)) item->setTag(tag);
}

Id NSPopUpButtonCell::representedObjectOfItemAtIndex(NSInteger index) const
{
    auto item = itemAtIndex(index);
    return item ? item->representedObject() : nullptr;
}

void NSPopUpButtonCell::setRepresentedObjectOfItemAtIndex(const Id& object, NSInteger index)
{
    if (auto item = itemAtIndex(index)) item->setRepresentedObject(object);
}

bool NSPopUpButtonCell::isItemEnabledAtIndex(NSInteger index) const
{
    auto item = itemAtIndex(index);
    return item && item->isEnabled();
}

void NSPopUpButtonCell::setItemEnabledAtIndex(bool flag, NSInteger index)
{
    if (auto item = itemAtIndex(index)) item->setEnabled(flag);
}

// --- Selection ---

Ref<NSMenuItem> NSPopUpButtonCell::selectedItem() const
{
    // An item removed through the menu itself is no longer selected.
    return m_selected && m_menu->indexOfItem(m_selected) >= 0 ? m_selected : nullptr;
}

NSInteger NSPopUpButtonCell::indexOfSelectedItem() const
{
    auto item = selectedItem();
    // The lookup goes through selectedItem, so an item removed directly from the menu reads as -1,
    // not as a stale index.
    return item ? m_menu->indexOfItem(item) : -1;
}

void NSPopUpButtonCell::selectItem(const Ref<NSMenuItem>& item)
{
    selectItemAtIndex(item ? m_menu->indexOfItem(item) : -1);
}

void NSPopUpButtonCell::setSelectedItem(const Ref<NSMenuItem>& item)
{
    // With altersState, the previous item loses its check mark before the new one gets it. A
    // pull-down never checks any item.
    if (m_altersState && m_selected) m_selected->setState(NSOffState);
    // An item that is not in this menu clears the selection.
    m_selected = item && m_menu->indexOfItem(item) >= 0 ? item : nullptr;
    if (m_altersState && m_selected && !m_pullsDown) m_selected->setState(NSOnState);
    redisplay();
}

void NSPopUpButtonCell::selectItemAtIndex(NSInteger index) { setSelectedItem(itemAtIndex(index)); }

bool NSPopUpButtonCell::selectItemWithTitle(const Ref<NSString>& title)
{
    const NSInteger index = indexOfItemWithTitle(title);
    if (index < 0) return false;
    selectItemAtIndex(index);
    return true;
}

bool NSPopUpButtonCell::selectItemWithTag(NSInteger tag)
{
    const NSInteger index = indexOfItemWithTag(tag);
    if (index < 0) return false;
    selectItemAtIndex(index);
    return true;
}

Ref<NSString> NSPopUpButtonCell::titleOfSelectedItem() const
{
    auto item = selectedItem();
    return item ? item->title() : ""_ns;
}

Ref<NSMenuItem> NSPopUpButtonCell::menuItem() const
{
    if (!m_usesItemFromMenu) return m_menuItem;
    // A pull-down's face is always item 0, whatever is selected.
    return m_pullsDown ? itemAtIndex(0) : selectedItem();
}

Ref<NSString> NSPopUpButtonCell::title() const
{
    if (!m_usesItemFromMenu) return m_menuItem ? m_menuItem->title() : ""_ns;
    if (m_pullsDown) return itemTitleAtIndex(0);
    return titleOfSelectedItem();
}

void NSPopUpButtonCell::setTitle(const Ref<NSString>& title)
{
    // A pull-down's title is its first item; a pop-up selects (or adds) it.
    if (m_pullsDown) {
        // An empty pull-down gets the title as a new item 0; otherwise only item 0's title is
        // changed, and the selection is untouched.
        if (numberOfItems() == 0) insertItemWithTitle(title, 0);
        else itemAtIndex(0)->setTitle(copiedString(title));
        redisplay();
        return;
    }
    // A pop-up with no item of this title gets one appended, because titles are unique, and then
    // selects it.
    if (!selectItemWithTitle(title)) {
        addItemWithTitle(title);
        selectItemWithTitle(title);
    }
}

Id NSPopUpButtonCell::objectValue() const { return NSNumber::numberWithInteger(indexOfSelectedItem()); }

void NSPopUpButtonCell::setObjectValue(const Id& value)
{
    // A number selects by index. Any other non-nil value is read as the integer of its
    // description, so the string "2" selects item 2; nil is ignored.
    if (auto n = dynamic_ref_cast<NSNumber>(value)) return selectItemAtIndex(n->integerValue());
    if (value) selectItemAtIndex(value->description()->integerValue());
}

// --- Tracking ---

bool NSPopUpButtonCell::runList(const NSRect& frame, const Ref<NSView>& view, const Ref<NSEvent>&)
{
    if (!view || !view->window()) return false;
    // This reference keeps the cell alive while the menu runs, in case a chosen action releases
    // the button.
    Ref<NSPopUpButtonCell> self(this);
    // The delegate fills the menu once per showing, before the list is taken
    // from it: the list shows its answers, and may be empty until it answers.
    m_menu->updateFromDelegate();
    // Items that send an action of their own are validated by its target
    // (a check mark, a disabled choice) before the list is taken.
    m_menu->validateItemsWithActions();
    // If the delegate or validation left the menu empty, nothing is shown.
    if (numberOfItems() == 0) return false;
    const NSRect onScreen = view->window()->convertRectToScreen(view->convertRectToView(frame, nullptr));
    if (m_pullsDown) {
        // Item 0 of a pull-down is its title: the others hang below the button.
        auto shown = dynamic_ref_cast<NSMenu>(m_menu->copy());
        // A pull-down with only its title item has nothing to offer.
        if (!shown || shown->numberOfItems() < 2) return false;
        shown->setAutoenablesItems(false);
        shown->setMinimumWidth(onScreen.size.width);
        shown->removeItemAtIndex(0);
        auto choice = MenuWindow::trackMenu(shown, -1, NSMakePoint(onScreen.origin.x, onScreen.origin.y));
        if (choice.menu != shown || choice.index < 0) return false;
        // Item 0 was removed from the copy, so choice 0 maps back to real item 1.
        return choose(choice.index + 1);
    }
    // The selected item opens over the button.
    const NSInteger current = std::max<NSInteger>(0, indexOfSelectedItem());
    const NSPoint at = NSMakePoint(onScreen.origin.x, NSMidY(onScreen) + MenuView::kItemHeight / 2);
    m_menu->setMinimumWidth(onScreen.size.width);
    auto choice = MenuWindow::trackMenu(m_menu, current, at);
    // A cancelled track, or a choice made in some other menu such as a submenu, changes nothing
    // and sends nothing.
    if (choice.menu != m_menu || choice.index < 0) return false;
    return choose(choice.index);
}

bool NSPopUpButtonCell::choose(NSInteger index)
{
    // The item is fetched before selecting it, so the same object is used both for the action and
    // for the check of whether it has one.
    Ref<NSMenuItem> item = itemAtIndex(index);
    selectItemAtIndex(index);
    // A button's bound selection learns of the choice before any action goes.
    if (auto button = dynamic_ref_cast<NSPopUpButton>(controlView()); button && button->cell().get() == this)
        button->didChooseItem();
    // YES means the item had no action of its own, so the caller should send the cell's action. NO
    // means the item's action has already gone out (or the choice was invalid).
    if (!item || item->action().empty()) return true;
    NSApp->sendAction(item->action(), item->target(), item);
    return false;
}

bool NSPopUpButtonCell::performClickWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    Ref<NSPopUpButtonCell> self(this);
    const NSInteger before = indexOfSelectedItem();
    const bool actionDue = runList(frame, controlView, nullptr);
    // A change of selection counts as a choice even when only the item's own action was sent.
    const bool chosen = actionDue || indexOfSelectedItem() != before;
    if (actionDue && !action().empty() && NSApp) {
        // A cell of a control sends from the control, a free cell from itself.
        auto control = dynamic_ref_cast<NSControl>(controlView);
        const Id sender = control && control->cell().get() == this ? Id(controlView) : Id(this);
        NSApp->sendAction(action(), target(), sender);
    }
    return chosen;
}

bool NSPopUpButtonCell::trackMouse(const Ref<NSEvent>& event, const NSRect& cellFrame, const Ref<NSView>& controlView,
                                   bool)
{
    // Tracking a mouse click is the same as a click: the result tells the control whether its
    // action is due.
    return runList(cellFrame, controlView, event);
}

// --- Drawing ---

NSSize NSPopUpButtonCell::cellSizeForBounds(const NSRect&) const
{
    CGFloat width = 0;
    for (const auto& item : m_menu->items())
        width = std::max(width, ControlText::width(item->title()->utf16(), m_textStyle));
    // A face item of its own is measured too.
    if (!m_usesItemFromMenu && m_menuItem)
        width = std::max(width, ControlText::width(m_menuItem->title()->utf16(), m_textStyle));
    // The width is that of the widest title plus fixed room, and the height is one text line plus
    // 8. For example, widest title 100.3 and line height 15.2 give 145 by 24.
    return NSMakeSize(std::ceil(width) + 44, std::ceil(ControlText::lineHeight(m_textStyle)) + 8);
}

// The arrows' column, kept free of title and image; none without arrows.
CGFloat NSPopUpButtonCell::arrowRoom() const { return m_arrowPosition == NSPopUpNoArrow ? 0 : 18; }

NSRect NSPopUpButtonCell::titleRectForBounds(const NSRect& bounds) const
{
    // The bounds are inset 9 horizontally and 2 vertically, and then the arrow column is taken
    // off. For example, bounds 120 wide leave 102 − 18 = 84 for the title, never less than 0.
    NSRect r = NSInsetRect(bounds, 9, 2);
    r.size.width = std::max<CGFloat>(0, r.size.width - arrowRoom());
    return r;
}

Ref<NSImage> NSPopUpButtonCell::displayedImage() const
{
    auto face = menuItem();
    // The face item's image takes precedence; without one, the cell's own image is used.
    return face && face->image() ? face->image() : image();
}

NSRect NSPopUpButtonCell::imageRectForBounds(const NSRect& bounds) const
{
    auto picture = displayedImage();
    if (!picture) return NSZeroRect;
    // The room left of the arrows, as for the title.
    NSRect room = NSInsetRect(bounds, 4, 2);
    room.size.width = std::max<CGFloat>(0, room.size.width - arrowRoom());
    // The image is clipped to the room. It is centred for image-only buttons and otherwise placed
    // at the left.
    const CGFloat w = std::min(picture->size().width, room.size.width);
    const CGFloat h = std::min(picture->size().height, room.size.height);
    const CGFloat x = imagePosition() == NSImageOnly ? NSMidX(room) - w / 2 : room.origin.x;
    return NSMakeRect(x, NSMidY(room) - h / 2, w, h);
}

void NSPopUpButtonCell::drawBorderAndBackgroundWithFrame(const NSRect& frame, const Ref<NSView>& view)
{
    // The base bezel is called explicitly, because this class's drawBezelWithFrame itself calls
    // this method and would recurse.
    NSButtonCell::drawBezelWithFrame(frame, view);
    drawArrowsWithFrame(frame, view);
}

void NSPopUpButtonCell::drawWithFrame(const NSRect& frame, const Ref<NSView>& view)
{
    drawBezelWithFrame(frame, view);
    drawInteriorWithFrame(frame, view);
}

void NSPopUpButtonCell::drawBezelWithFrame(const NSRect& frame, const Ref<NSView>& view)
{
    if (m_bordered) drawBorderAndBackgroundWithFrame(frame, view);
    else drawArrowsWithFrame(frame, view);
}

void NSPopUpButtonCell::drawArrowsWithFrame(const NSRect& frame, const Ref<NSView>& view)
{
    if (m_arrowPosition == NSPopUpNoArrow) return;
    // The arrows: a pair of chevrons (pop-up) or one down arrow (pull-down).
    const bool flipped = view && view->isFlipped();
    // The arrows are centred 14 points from the right edge, inside the 18-point column that
    // arrowRoom reserves.
    const CGFloat cx = NSMaxX(frame) - 14, cy = NSMidY(frame);
    // The sign flips in flipped views, so the upper chevron points up on screen either way.
    const CGFloat up = flipped ? -1 : 1;
    auto arrows = NSBezierPath::bezierPath();
    if (!m_pullsDown) {
        arrows->moveToPoint(NSMakePoint(cx - 3, cy + up * 2));
        arrows->lineToPoint(NSMakePoint(cx, cy + up * 5));
        arrows->lineToPoint(NSMakePoint(cx + 3, cy + up * 2));
    }
    arrows->moveToPoint(NSMakePoint(cx - 3, cy - up * 2));
    arrows->lineToPoint(NSMakePoint(cx, cy - up * 5));
    arrows->lineToPoint(NSMakePoint(cx + 3, cy - up * 2));
    arrows->setLineWidth(1.5);
    textColorForState()->setStroke();
    arrows->stroke();
}

void NSPopUpButtonCell::drawInteriorWithFrame(const NSRect& frame, const Ref<NSView>& view)
{
    drawImageWithFrame(frame, view);
    // Image-only buttons draw no title.
    if (imagePosition() != NSImageOnly) drawTitle(attributedTitle(), titleRectForBounds(frame), view);
}

void NSPopUpButtonCell::drawImageWithFrame(const NSRect& frame, const Ref<NSView>& view)
{
    auto picture = displayedImage();
    if (picture && imagePosition() != NSNoImage) drawImage(picture, imageRectForBounds(frame), view);
}

// --- Copying and coding ---

void NSPopUpButtonCell::copyValuesFrom(const NSCell& other)
{
    NSButtonCell::copyValuesFrom(other);
    auto o = dynamic_cast<const NSPopUpButtonCell*>(&other);
    if (!o) return;
    m_pullsDown = o->m_pullsDown;
    m_altersState = o->m_altersState;
    m_arrowPosition = o->m_arrowPosition;
    m_usesItemFromMenu = o->m_usesItemFromMenu;
    // The face item and the menu are copied, not shared, so editing one cell's items leaves the
    // other cell alone.
    m_menuItem = o->m_menuItem ? dynamic_ref_cast<NSMenuItem>(o->m_menuItem->copy()) : nullptr;
    m_menu = dynamic_ref_cast<NSMenu>(o->m_menu->copy());
    if (!m_menu) m_menu = NSMenu::menuWithTitle(""_ns);
    // The selection is carried over by index, because the copied menu holds different item
    // objects.
    m_selected = itemAtIndex(o->indexOfSelectedItem());
}

void NSPopUpButtonCell::encodeWithCoder(NSCoder* c) const
{
    // The cell's coding writes the menu.
    NSButtonCell::encodeWithCoder(c);
    // No selection is written as -1.
    c->encodeInteger(indexOfSelectedItem(), "NSSelectedIndex"_ns);
    c->encodeBool(m_pullsDown, "NSPullDown"_ns);
    c->encodeBool(m_altersState, "NSAltersState"_ns);
    c->encodeInteger(NSInteger(m_arrowPosition), "NSArrowPosition"_ns);
    c->encodeBool(m_usesItemFromMenu, "NSUsesItemFromMenu"_ns);
    c->encodeObject(m_menuItem, "NSMenuItem"_ns);
}

Id NSPopUpButtonCell::initWithCoder(NSCoder* c)
{
    // The menu may already have come from the base cell's decoding; an empty one is made only if
    // it did not.
    NSButtonCell::initWithCoder(c);
    m_pullsDown = c->decodeBoolForKey("NSPullDown"_ns);
    m_altersState = c->decodeBoolForKey("NSAltersState"_ns);
    // Files written before these keys existed show the menu's item with arrows.
    m_arrowPosition = c->containsValueForKey("NSArrowPosition"_ns)
                          ? NSPopUpArrowPosition(c->decodeIntegerForKey("NSArrowPosition"_ns))
                          : NSPopUpArrowAtCenter;
    m_usesItemFromMenu =
        !c->containsValueForKey("NSUsesItemFromMenu"_ns) || c->decodeBoolForKey("NSUsesItemFromMenu"_ns);
    m_menuItem = dynamic_ref_cast<NSMenuItem>(c->decodeObjectForKey("NSMenuItem"_ns));
    if (!m_menu) m_menu = NSMenu::menuWithTitle(""_ns);
    if (auto array = dynamic_ref_cast<NSArray>(c->decodeObjectForKey("NSPopUpItems"_ns))) {
        for (NSUInteger i = 0; i < array->count(); ++i) {
            auto entry = array->objectAtIndex(i);
            auto d = dynamic_ref_cast<NSDictionary>(entry);
            // Each entry is either a dictionary of item attributes or just a title object.
            auto title = d ? d->objectForKey("NSTitle"_ns) : entry;
            auto item = NSMenuItem::itemWithTitle(title ? title->description() : ""_ns, {}, ""_ns);
            if (d) {
                if (auto n = dynamic_ref_cast<NSNumber>(d->objectForKey("NSTag"_ns))) item->setTag(n->integerValue());
                auto enabled = dynamic_ref_cast<NSNumber>(d->objectForKey("NSEnabled"_ns));
                // A missing NSEnabled key leaves the item enabled.
                item->setEnabled(!enabled || enabled->boolValue());
                item->setRepresentedObject(d->objectForKey("NSRepresentedObject"_ns));
            }
            m_menu->addItem(item);
        }
    }
    // Without a stored index, a pop-up selects item 0 and a pull-down selects none.
    const NSInteger selected = c->containsValueForKey("NSSelectedIndex"_ns)
                                   ? c->decodeIntegerForKey("NSSelectedIndex"_ns)
                                   : (m_pullsDown ? -1 : 0);
    // Assigning directly, instead of calling setSelectedItem, leaves the items' decoded on/off
    // states as they are.
    m_selected = itemAtIndex(selected);
    return this;
}
