/*
 * Gives the pop-up button its public API by forwarding each call to its NSPopUpButtonCell. Every
 * getter returns a fixed fallback when the control's cell is not that class, and every mutator
 * marks the button for redisplay whether or not a cell took the call. describeClass makes the
 * selection and the binding arrays available as named properties. selectedTag is worked out from
 * the cell's selection and the tag of that item.
 */
#include "AppKit/NSPopUpButton.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(NSPopUpButton)

void NSPopUpButton::describeClass(NSClassMembers<NSPopUpButton>& m)
{
    // Writing "indexOfSelectedItem" selects the item at that index; "titleOfSelectedItem" is
    // registered with a getter only. "selectedIndex" goes through the value wrappers in
    // NSPopUpButtonBindings.cpp, which accept nil, placeholders and NSNotFound.
    m.property("indexOfSelectedItem", &NSPopUpButton::indexOfSelectedItem, &NSPopUpButton::selectItemAtIndex);
    m.property("titleOfSelectedItem", &NSPopUpButton::titleOfSelectedItem);
    m.property("content", &NSPopUpButton::content, &NSPopUpButton::setContent);
    m.property("contentObjects", &NSPopUpButton::contentObjects, &NSPopUpButton::setContentObjects);
    m.property("contentValues", &NSPopUpButton::contentValues, &NSPopUpButton::setContentValues);
    m.property("selectedIndex", &NSPopUpButton::selectedIndexValue, &NSPopUpButton::setSelectedIndexValue);
}

const NSClass& NSPopUpButton::cellClass() { return NSPopUpButtonCell::staticClass(); }

// The cell is created by the control's own initialisation, so pullsDown can only be applied after
// that call. With no pop-up cell it is silently ignored.
Ref<NSPopUpButton> NSPopUpButton::initWithFrame(const NSRect& frame, bool pullsDown)
{
    NSControl::initWithFrame(frame);
    if (auto c = popUpCell()) c->setPullsDown(pullsDown);
    return this;
}

// This expands to a complete function body that returns the forwarded result, or the fallback when
// popUpCell() is nil because m_cell is absent or of another class.
#define NS_POPUP_CALL(expr, fallback)                                                                                  \
    auto c = popUpCell();                                                                                              \
    return c ? c->expr : fallback;
// The redisplay request runs even when the cast gives no cell.
#define NS_POPUP_DO(expr)                                                                                              \
    if (auto c = popUpCell()) c->expr;                                                                                 \
    setNeedsDisplay(true);

Ref<NSMenu> NSPopUpButton::menu() const { NS_POPUP_CALL(menu(), nullptr) }
// An argument that is not an NSMenu casts to nil, and the cell's setMenu then puts a fresh empty
// menu in its place.
void NSPopUpButton::setMenu(const Id& m){
    NS_POPUP_DO(setMenu(dynamic_ref_cast<NSMenu>(m)))} Ref<NSArray> NSPopUpButton::itemArray() const {
    // Without a cell, itemArray and itemTitles give an empty array, the index lookups give -1,
    // counts give 0, and titles give an empty string.
    NS_POPUP_CALL(itemArray(), NSArray::array())} Ref<NSMenuItem> NSPopUpButton::itemAtIndex(NSInteger i) const {
    NS_POPUP_CALL(itemAtIndex(i), nullptr)} Ref<NSMenuItem> NSPopUpButton::itemWithTitle(const Ref<NSString>& t) const {
    NS_POPUP_CALL(itemWithTitle(t), nullptr)} Ref<NSMenuItem> NSPopUpButton::lastItem() const {
    NS_POPUP_CALL(lastItem(), nullptr)} Ref<NSMenuItem> NSPopUpButton::selectedItem() const
{
    NS_POPUP_CALL(selectedItem(), nullptr)
}
void NSPopUpButton::selectItem(const Ref<NSMenuItem>& item){
    NS_POPUP_DO(selectItem(item))} NSInteger NSPopUpButton::indexOfItem(const Ref<NSMenuItem>& item) const
{
    NS_POPUP_CALL(indexOfItem(item), -1)
}
bool NSPopUpButton::pullsDown() const { NS_POPUP_CALL(pullsDown(), false) }
void NSPopUpButton::setPullsDown(bool flag){
    NS_POPUP_DO(setPullsDown(flag))} NSInteger NSPopUpButton::numberOfItems() const {
    NS_POPUP_CALL(numberOfItems(), 0)} Ref<NSArray> NSPopUpButton::itemTitles() const
{
    NS_POPUP_CALL(itemTitles(), NSArray::array())
}
void NSPopUpButton::addItemWithTitle(const Ref<NSString>& t) { NS_POPUP_DO(addItemWithTitle(t)) }
void NSPopUpButton::addItemsWithTitles(const Ref<NSArray>& t) { NS_POPUP_DO(addItemsWithTitles(t)) }
void NSPopUpButton::insertItemWithTitle(const Ref<NSString>& t, NSInteger i) { NS_POPUP_DO(insertItemWithTitle(t, i)) }
void NSPopUpButton::removeItemWithTitle(const Ref<NSString>& t) { NS_POPUP_DO(removeItemWithTitle(t)) }
void NSPopUpButton::removeItemAtIndex(NSInteger i) { NS_POPUP_DO(removeItemAtIndex(i)) }
void NSPopUpButton::removeAllItems(){
    NS_POPUP_DO(removeAllItems())} Ref<NSString> NSPopUpButton::itemTitleAtIndex(NSInteger i) const {
    NS_POPUP_CALL(itemTitleAtIndex(i),
                  ""_ns)} NSInteger NSPopUpButton::indexOfItemWithTitle(const Ref<NSString>& t) const {
    NS_POPUP_CALL(indexOfItemWithTitle(t), -1)} NSInteger NSPopUpButton::indexOfItemWithTag(NSInteger tag) const {
    NS_POPUP_CALL(indexOfItemWithTag(tag),
                  -1)} NSInteger NSPopUpButton::indexOfItemWithRepresentedObject(const Id& o) const {
    NS_POPUP_CALL(indexOfItemWithRepresentedObject(o), -1)} NSInteger NSPopUpButton::indexOfSelectedItem() const {
    NS_POPUP_CALL(indexOfSelectedItem(), -1)} Ref<NSString> NSPopUpButton::titleOfSelectedItem() const
{
    NS_POPUP_CALL(titleOfSelectedItem(), ""_ns)
}
void NSPopUpButton::selectItemAtIndex(NSInteger i) { NS_POPUP_DO(selectItemAtIndex(i)) }
// Returns NO when no item has the title, or when there is no pop-up cell.
bool NSPopUpButton::selectItemWithTitle(const Ref<NSString>& t) { NS_POPUP_CALL(selectItemWithTitle(t), false) }
bool NSPopUpButton::selectItemWithTag(NSInteger tag) { NS_POPUP_CALL(selectItemWithTag(tag), false) }
void NSPopUpButton::setTitle(const Ref<NSString>& t) { NS_POPUP_DO(setTitle(t)) }
#undef NS_POPUP_CALL
#undef NS_POPUP_DO

bool NSPopUpButton::autoenablesItems() const
{
    auto c = popUpCell();
    // With no pop-up cell this reads as NO.
    return c && c->autoenablesItems();
}

void NSPopUpButton::setAutoenablesItems(bool flag)
{
    // This only changes the cell and does not request a redisplay, unlike the forwarded mutators
    // above.
    if (auto c = popUpCell()) c->setAutoenablesItems(flag);
}

NSInteger NSPopUpButton::selectedTag() const
{
    auto c = popUpCell();
    // When nothing is selected the result is -1, so it is never the tag of item 0 by accident.
    // Only a real selection yields tagOfItemAtIndex.
    if (!c || c->indexOfSelectedItem() < 0) return -1;
    return c->tagOfItemAtIndex(c->indexOfSelectedItem());
}
