/*
 * A node in a source-list tree: each item holds a title, identifier, icon, badge value, a children
 * array made on first need and a parent link. Structural edits come in two layers. The silent
 * methods change only the array and the parent link. The public add, insert and remove methods
 * call them and then tell the root item's delegate and post a notification naming the parent.
 * Queries either climb parent links (root, descendant tests, node covers) or recurse down the
 * children arrays (flattened, filtered lists). Copying carries the attributes and delegate, and
 * keyed coding carries the attributes and children.
 */
#include "ZAKAppKit/ZAKOutlineSourceList/ZAKOutlineSourceListItem.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNotificationCenter.h"
#include "FoundationExtensions/NSArray+ZAKNSArray_Extension.h"

NS_CLASS_DEFINE(ZAKOutlineSourceListItem)

namespace {

using Item = ZAKOutlineSourceListItem;

// Yields a null reference for objects that are not items, which callers use to skip foreign
// entries.
Ref<Item> asItem(const Id& object) { return dynamic_ref_cast<Item>(object); }

// Matches by pointer identity rather than equality, so two distinct items with equal contents
// never match each other.
bool containsIdentical(const std::vector<Id>& objects, const NSObject* object)
{
    return std::find_if(objects.begin(), objects.end(), [&](const Id& o) { return o.get() == object; }) !=
           objects.end();
}

void eraseIdentical(std::vector<Id>& objects, const NSObject* object)
{
    std::erase_if(objects, [&](const Id& o) { return o.get() == object; });
}

}

void ZAKOutlineSourceListItem::describeClass(NSClassMembers<ZAKOutlineSourceListItem>& m)
{
    m.property("title", &Item::title, &Item::setTitle);
    m.property("identifier", &Item::identifier, &Item::setIdentifier);
}

// The badge starts as kNoBadge rather than zero; both title initializers and initWithCoder run
// through this.
Id ZAKOutlineSourceListItem::init()
{
    m_badgeValue = kNoBadge;
    return this;
}

Ref<Item> ZAKOutlineSourceListItem::initWithTitle(const Ref<NSString>& title)
{
    init();
    setTitle(title);
    return Ref<Item>(this);
}

Ref<Item> ZAKOutlineSourceListItem::initWithTitle(const Ref<NSString>& title, const Ref<NSString>& identifier)
{
    initWithTitle(title);
    setIdentifier(identifier);
    return Ref<Item>(this);
}

// The root item's delegate is told first, then the notification goes out with this item as its
// object, even when the title did not change.
void ZAKOutlineSourceListItem::setTitle(const Ref<NSString>& title)
{
    m_title = title;
    Ref<Item> self(this);
    if (auto* d = rootDelegate()) d->outlineSourceListItemAttributesChanged(this);
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSString::stringWithUTF8String(ZAKOutlineSourceListItemAttributesChangedEntryNotification), self);
}

// --- Queries ---

Ref<Item> ZAKOutlineSourceListItem::childAtIndex(NSUInteger index) const
{
    // An item never given children has no array, so any index on it raises, including 0.
    if (!m_children || index >= m_children->count())
        NSException::raise(NSRangeException, "-[ZAKOutlineSourceListItem childAtIndex:]: index beyond bounds");
    return asItem(m_children->objectAtIndex(index));
}

// Returns NSNotFound both when there is no children array and when the child is absent; the search
// is by identity.
NSUInteger ZAKOutlineSourceListItem::indexOfChild(const Ref<Item>& child) const
{
    return m_children ? m_children->indexOfObjectIdenticalTo(child) : NSUInteger(NSNotFound);
}

Ref<NSEnumerator> ZAKOutlineSourceListItem::childEnumerator()
{
    // Asking for an enumerator creates the empty array as a side effect.
    if (!m_children) m_children = NSMutableArray::array();
    return m_children->objectEnumerator();
}

// Only direct children are searched, and each match overwrites the one before, so with two
// children identified "a" the later one is returned.
Ref<Item> ZAKOutlineSourceListItem::childWithIdentifier(const Ref<NSString>& identifier) const
{
    if (!m_children || !identifier) return nullptr;
    Ref<Item> found;
    for (const Id& object : m_children->objects())
        if (auto child = asItem(object); child && child->identifier() && child->identifier()->isEqual(identifier.get()))
            found = child;
    return found;
}

// Climbs parent links until an item has none; a parentless item is its own root.
Ref<Item> ZAKOutlineSourceListItem::rootObject() const
{
    Ref<Item> node(const_cast<Item*>(this));
    while (auto parent = node->parent()) node = parent;
    return node;
}

// The walk starts at this item, so an item counts as a descendant of itself: for a chain A above B
// above C, C is a descendant of C, B and A, but A is not a descendant of C.
bool ZAKOutlineSourceListItem::isDescendantOfNode(const Ref<Item>& node) const
{
    if (!node) return false;
    for (Ref<Item> n(const_cast<Item*>(this)); n; n = n->parent())
        if (n.get() == node.get()) return true;
    return false;
}

// Entries that are not items become null and never match.
bool ZAKOutlineSourceListItem::isDescendantOfNodeInArray(const Ref<NSArray>& nodes) const
{
    if (!nodes) return false;
    for (const Id& node : nodes->objects())
        if (isDescendantOfNode(asItem(node))) return true;
    return false;
}

// Each level first adds its direct children that are of the class and pass the predicate (a null
// predicate passes all), then recurses into every child whatever its class; for children A
// (holding A1) and B, all matching, the result is A, B, A1.
Ref<NSArray> ZAKOutlineSourceListItem::filteredFlatObjectTreeWithPredicate(const Predicate& predicate,
                                                                           const NSClass& objectClass) const
{
    auto result = NSMutableArray::array();
    if (!m_children) return result;
    const auto ofClass = NSArrayFoundationExt::arrayWithObjectsOfClass(m_children, objectClass);
    for (const Id& object : ofClass->objects())
        if (auto child = asItem(object); child && (!predicate || predicate(child))) result->addObject(child);
    for (const Id& object : m_children->snapshot())
        if (auto child = asItem(object))
            result->addObjectsFromArray(child->filteredFlatObjectTreeWithPredicate(predicate, objectClass));
    return result;
}

// --- Tree edits ---

void ZAKOutlineSourceListItem::silentAddChild(const Ref<Item>& child) { silentInsertChild(child, countOfChildren()); }

// Changes the tree without telling the delegate or posting anything; silentAddChild calls it with
// countOfChildren as the index, and addChild and insertChild add the announcement.
void ZAKOutlineSourceListItem::silentInsertChild(const Ref<Item>& child, NSUInteger index)
{
    // An item inside itself would make the parent links a loop.
    if (child && isDescendantOfNode(child))
        NSException::raise(NSInvalidArgumentException,
                           "-[ZAKOutlineSourceListItem insertChild:atIndex:]: the child holds this item");
    if (!m_children) m_children = NSMutableArray::array();
    // Inserting checks the index (and a nil child) before anything changes.
    m_children->insertObject(child, index);
    // The parent link is set only after the insert has succeeded, so a rejected index leaves the
    // child untouched.
    child->setParent(Ref<Item>(this));
}

// The announced index is the last slot, where silentAddChild put the child.
void ZAKOutlineSourceListItem::addChild(const Ref<Item>& child)
{
    silentAddChild(child);
    announceEntry(true, child, countOfChildren() - 1);
}

void ZAKOutlineSourceListItem::insertChild(const Ref<Item>& child, NSUInteger index)
{
    silentInsertChild(child, index);
    announceEntry(true, child, index);
}

// childAtIndex raises on a bad index before the array is touched, so the removal below only runs
// on an existing array.
void ZAKOutlineSourceListItem::removeChildAtIndex(NSUInteger index)
{
    Ref<Item> child = childAtIndex(index);
    m_children->removeObjectAtIndex(index);
    // A detached item must not report to, or point at, its old tree.
    if (child && child->parent().get() == this) child->setParent(nullptr);
    announceEntry(false, child, index);
}

// Raises NSRangeException for anything that is not a direct child, including a null item.
void ZAKOutlineSourceListItem::removeChild(const Ref<Item>& child)
{
    const NSUInteger index = indexOfChild(child);
    if (index == NSUInteger(NSNotFound))
        NSException::raise(NSRangeException, "-[ZAKOutlineSourceListItem removeChild:]: not a child of this item");
    removeChildAtIndex(index);
}

// Entries are removed and announced one at a time; one that is not a child raises partway, leaving
// earlier removals in place.
void ZAKOutlineSourceListItem::removeChildren(const Ref<NSArray>& children)
{
    if (!children) return;
    for (const Id& child : children->snapshot()) removeChild(asItem(child));
}

// A copy of the children is passed so the removals do not edit the array being walked.
void ZAKOutlineSourceListItem::removeAllChildren()
{
    if (!m_children) return;
    removeChildren(NSArray::arrayWithArray(m_children));
}

// Resets parent links for the whole subtree, depth first, from the children arrays alone; nothing
// is announced.
void ZAKOutlineSourceListItem::setParentForTree()
{
    if (!m_children) return;
    for (const Id& object : m_children->objects())
        if (auto child = asItem(object)) {
            child->setParent(Ref<Item>(this));
            child->setParentForTree();
        }
}

// --- Announcements ---

ZAKOutlineSourceListItemDelegate* ZAKOutlineSourceListItem::rootDelegate() const
{
    // Only the root's delegate is consulted, so a delegate set on an inner item is not used for
    // announcements; null comes back when the root has none or it is not a
    // ZAKOutlineSourceListItemDelegate.
    return dynamic_cast<ZAKOutlineSourceListItemDelegate*>(rootObject()->m_delegate.get().get());
}

// The delegate hears of the change before the notification is posted; the notification's object is
// the child and its user info maps "parent" to this item.
void ZAKOutlineSourceListItem::announceEntry(bool added, const Ref<Item>& child, NSUInteger index)
{
    Ref<Item> self(this);
    if (auto* d = rootDelegate()) {
        if (added) d->outlineSourceListItemDidAddEntryAtIndex(this, child.get(), index);
        else d->outlineSourceListItemDidRemoveEntryAtIndex(this, child.get(), index);
    }
    const char* name =
        added ? ZAKOutlineSourceListItemDidAddEntryNotification : ZAKOutlineSourceListItemDidRemoveEntryNotification;
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSString::stringWithUTF8String(name), child, NSDictionary::dictionaryWithObjectForKey(self, "parent"_ns));
}

// --- Node covers ---

Ref<NSArray> ZAKOutlineSourceListItem::minimumNodeCoverFromNodesInArray(const Ref<NSArray>& nodes)
{
    // Works on a copy of the nodes and builds a cover in which no node lies under another. For
    // nodes [C, A, D], where A holds B and B holds C: C is placed because B is not among the
    // nodes, A then replaces C, and D joins, giving [A, D].
    std::vector<Id> work = nodes ? nodes->snapshot() : std::vector<Id>{};
    std::vector<Id> cover;
    while (!work.empty()) {
        Id node = work.front();
        work.erase(work.begin());
        // Climb while the parent is among the nodes still to place.
        for (auto item = asItem(node); item && item->parent() && containsIdentical(work, item->parent().get());
             item = asItem(node)) {
            // For [B, A] with A holding B, B is dropped from the work list and A is placed in its
            // stead.
            eraseIdentical(work, node.get());
            node = item->parent();
        }
        eraseIdentical(work, node.get());
        auto item = asItem(node);
        // Descendant tests include the node itself, so a node already in the cover, or under one,
        // is skipped.
        if (item && item->isDescendantOfNodeInArray(NSArray::arrayWithVector(cover))) continue;
        // A node found later may hold nodes taken before: they give way to it.
        if (item)
            std::erase_if(cover, [&](const Id& c) {
                auto placed = asItem(c);
                return placed && placed->isDescendantOfNode(item);
            });
        else if (containsIdentical(cover, node.get())) continue;
        // Objects that are not items never climb or displace others; each distinct one is kept
        // once.
        cover.push_back(node);
    }
    return NSArray::arrayWithVector(std::move(cover));
}

// --- Copying and coding ---

Id ZAKOutlineSourceListItem::copy() const
{
    // The clone is made from the receiver's real class, so a subclass copies as itself; it gets
    // the attributes and delegate but no children or parent.
    auto clone = static_ref_cast<Item>(realClass().allocInstance());
    clone->init();
    clone->setTitle(m_title);
    clone->setIdentifier(m_identifier);
    clone->setIcon(m_icon);
    clone->setBadgeValue(m_badgeValue);
    clone->setDelegate(m_delegate.get());
    return clone;
}

// The parent and delegate are not encoded; the children go in as one array.
void ZAKOutlineSourceListItem::encodeWithCoder(NSCoder* coder) const
{
    coder->encodeObject(m_title, "title"_ns);
    coder->encodeObject(m_identifier, "identifier"_ns);
    coder->encodeObject(m_icon, "icon"_ns);
    coder->encodeObject(m_children, "children"_ns);
    coder->encodeInt64(m_badgeValue, "badgeValue"_ns);
}

// setTitle here still notifies the delegate and posts the attributes notification during decoding.
Id ZAKOutlineSourceListItem::initWithCoder(NSCoder* coder)
{
    init();
    setTitle(dynamic_ref_cast<NSString>(coder->decodeObjectForKey("title"_ns)));
    setIdentifier(dynamic_ref_cast<NSString>(coder->decodeObjectForKey("identifier"_ns)));
    setIcon(dynamic_ref_cast<NSImage>(coder->decodeObjectForKey("icon"_ns)));
    // Only items are kept as children; anything else in the array is dropped.
    if (auto array = dynamic_ref_cast<NSArray>(coder->decodeObjectForKey("children"_ns))) {
        auto children = NSMutableArray::array();
        for (const Id& object : array->objects())
            if (asItem(object)) children->addObject(object);
        setChildren(children);
    }
    // An archive without a badge value gives kNoBadge rather than zero.
    setBadgeValue(coder->containsValueForKey("badgeValue"_ns) ? coder->decodeInt64ForKey("badgeValue"_ns) : kNoBadge);
    return this;
}
