/*
 * Models one group of a scope bar: its label, placeholders, collapse state and a set of selected
 * object indexes. Objects come from a content binding, as an array read through the bound object's
 * key path. When the group is unbound, they come from the bar's data source, addressed by the
 * group's index in the bar. Setters that change what is shown ask the bar to reload this group.
 * Selection changes are pushed to a bound array controller, mirrored back from it through
 * key-value observation, and announced with KRScopeBarSelectionDidChangeNotification; archiving
 * uses keyed coding only.
 */
#include "KRScopeBar/KRScopeBarGroup.h"

#include "AppKit/NSArrayController.h"
#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSFont.h"
#include "Foundation/NSAssertionHandler.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSException.h"
#include "Foundation/NSKeyValueBinding.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "KRScopeBar/KRScopeBar.h"

NS_CLASS_DEFINE(KRScopeBarGroup)

namespace {

// Returns a copy, so later changes to a mutable string passed in do not reach the group; null
// stays null.
Ref<NSString> copied(const Ref<NSString>& s) { return s ? static_ref_cast<NSString>(s->copy()) : nullptr; }

// Null-aware equality: two nulls are equal, a null and a string are not, and otherwise the
// strings' contents are compared.
bool sameString(const Ref<NSString>& a, const Ref<NSString>& b)
{
    if (!a || !b) return a.get() == b.get();
    return a->isEqualToString(b);
}

}  // namespace

// Registers the properties reachable by key-value coding; bound values arrive through these
// setters.
void KRScopeBarGroup::describeClass(NSClassMembers<KRScopeBarGroup>& m)
{
    m.property("identifier", &KRScopeBarGroup::identifier, &KRScopeBarGroup::setIdentifier);
    m.property("label", &KRScopeBarGroup::label, &KRScopeBarGroup::setLabel);
    m.property("content", &KRScopeBarGroup::content, &KRScopeBarGroup::setContent);
    m.property("contentValues", &KRScopeBarGroup::contentValues, &KRScopeBarGroup::setContentValues);
    m.property("image", &KRScopeBarGroup::image, &KRScopeBarGroup::setImage);
    m.property("selectionIndexes", &KRScopeBarGroup::selectionIndexes, &KRScopeBarGroup::setSelectionIndexes);
}

void KRScopeBarGroup::initialize()
{
    exposeBinding<KRScopeBarGroup>(NSContentBinding);
    exposeBinding<KRScopeBarGroup>(NSContentValuesBinding);
    exposeBinding<KRScopeBarGroup>(NSImageBinding);
}

// The separator is shown by default and the selection starts empty, never null: didClickObject_
// and selectedObjects dereference m_selectionIndexes without a check.
Ref<KRScopeBarGroup> KRScopeBarGroup::initWithIdentifier(const Ref<NSString>& identifier, int32_t selectionStyle)
{
    m_identifier = copied(identifier);
    m_selectionStyle = selectionStyle;
    m_showsSeparator = true;
    m_selectionIndexes = NSIndexSet::indexSet();
    return Ref<KRScopeBarGroup>(this);
}

// --- The bar ---

Ref<KRScopeBar> KRScopeBarGroup::scopeBar() const { return m_scopeBar.get(); }

void KRScopeBarGroup::setScopeBar(const Ref<KRScopeBar>& bar) { m_scopeBar = bar; }

// NSNotFound both when the group has no bar and when the bar does not list it; barHoldsNoRecord
// tells the two apart.
NSUInteger KRScopeBarGroup::indexInBar() const
{
    auto bar = scopeBar();
    return bar ? bar->indexOfGroup(Ref<KRScopeBarGroup>(const_cast<KRScopeBarGroup*>(this))) : NSUInteger(NSNotFound);
}

bool KRScopeBarGroup::barHoldsNoRecord() const { return scopeBar() && indexInBar() == NSUInteger(NSNotFound); }

// Reloading does nothing for a group outside any bar, so setters may run before the group is
// placed in one.
void KRScopeBarGroup::reloadInBar()
{
    const NSUInteger index = indexInBar();
    if (index != NSUInteger(NSNotFound)) scopeBar()->reloadDataForGroup(index);
}

// --- Display ---

void KRScopeBarGroup::setIdentifier(const Ref<NSString>& identifier) { m_identifier = copied(identifier); }

// Setting an equal string returns early with no reload. Otherwise showsLabel is recomputed: it is
// on whenever either a plain or an attributed label is set.
void KRScopeBarGroup::setLabel(const Ref<NSString>& label)
{
    if (sameString(label, m_label)) return;
    m_label = copied(label);
    setShowsLabel(m_label || m_attributedLabel);
    reloadInBar();
}

// Equal means the same object or equal content; a new value is stored as a copy.
void KRScopeBarGroup::setAttributedLabel(const Ref<NSAttributedString>& label)
{
    if (label.get() == m_attributedLabel.get() ||
        (label && m_attributedLabel && label->isEqual(m_attributedLabel.get())))
        return;
    m_attributedLabel = label ? NSAttributedString::initWithAttributedString(label) : nullptr;
    setShowsLabel(m_attributedLabel || m_label);
    reloadInBar();
}

// The attributed label wins and is returned as a copy. Otherwise the plain label, or an empty
// string, is styled with the bar's label colour in 11-point bold system font. With no bar or no
// colour, the text gets no attributes.
Ref<NSAttributedString> KRScopeBarGroup::attributedLabel() const
{
    if (m_attributedLabel) return NSAttributedString::initWithAttributedString(m_attributedLabel);
    // Shown with no label at all: an empty text rather than nil.
    auto text = m_label ? m_label : ""_ns;
    auto bar = scopeBar();
    auto colour = bar ? bar->labelColor() : nullptr;
    if (!colour) return NSAttributedString::initWithString(text);
    auto attributes = NSMutableDictionary::dictionary();
    attributes->setObject(colour, NSForegroundColorAttributeName);
    attributes->setObject(NSFont::boldSystemFontOfSize(11), NSFontAttributeName);
    return NSAttributedString::initWithString(text, attributes);
}

void KRScopeBarGroup::setShowsLabel(bool flag)
{
    m_showsLabel = flag;
    reloadInBar();
}

void KRScopeBarGroup::setShowsSeparator(bool flag)
{
    m_showsSeparator = flag;
    reloadInBar();
}

void KRScopeBarGroup::setGroupSelectionStyle(int32_t style)
{
    m_selectionStyle = style;
    reloadInBar();
}

// The delegate is asked only when the bar reports through key-value coding that it implements the
// matching method. Only an explicit false blocks: nullopt compares unequal to false, so an
// unanswered question lets the change through. Without a bar, the flag changes with no question
// asked, and no reload follows either way.
void KRScopeBarGroup::setCollapsed(bool flag)
{
    if (flag == m_collapsed) return;
    if (auto bar = scopeBar()) {
        auto d = bar->scopeBarDelegate();
        // The bar says by key-value coding whether its delegate answers.
        const auto key = flag ? "delegateImplementsShouldCollapse_"_ns : "delegateImplementsShouldExpand_"_ns;
        auto implements = dynamic_ref_cast<NSNumber>(bar->valueForKey(key));
        if (d && implements && implements->boolValue()) {
            const auto answer =
                flag ? d->scopeBarShouldCollapseGroup(bar.get(), this) : d->scopeBarShouldExpandGroup(bar.get(), this);
            if (answer == false) return;
        }
    }
    m_collapsed = flag;
}

// Defaults to "<Multiple>" until one is set.
Ref<NSString> KRScopeBarGroup::multipleSelectionPlaceholder() const
{
    return m_multipleSelectionPlaceholder ? copied(m_multipleSelectionPlaceholder) : "<Multiple>"_ns;
}

void KRScopeBarGroup::setMultipleSelectionPlaceholder(const Ref<NSString>& placeholder)
{
    if (sameString(placeholder, m_multipleSelectionPlaceholder)) return;
    m_multipleSelectionPlaceholder = copied(placeholder);
    reloadInBar();
}

Ref<NSString> KRScopeBarGroup::noSelectionPlaceholder() const
{
    // Falls back first to the identifier, then to "<Untitled>"; each result is a copy.
    if (m_noSelectionPlaceholder) return copied(m_noSelectionPlaceholder);
    if (m_identifier) return copied(m_identifier);
    return "<Untitled>"_ns;
}

void KRScopeBarGroup::setNoSelectionPlaceholder(const Ref<NSString>& placeholder)
{
    if (sameString(placeholder, m_noSelectionPlaceholder)) return;
    m_noSelectionPlaceholder = copied(placeholder);
    reloadInBar();
}

// --- Objects ---

Ref<NSArray> KRScopeBarGroup::boundArray(const Ref<NSString>& binding) const
{
    // Resolves the binding by hand: it reads the observed object and key path from the binding
    // info and evaluates the key path now. Returns null when the binding is absent or the value is
    // not an array.
    auto info = infoForBinding(binding);
    if (!info) return nullptr;
    auto observed = info->objectForKey(NSObservedObjectKey);
    auto keyPath = dynamic_ref_cast<NSString>(info->objectForKey(NSObservedKeyPathKey));
    if (!observed || !keyPath) return nullptr;
    return dynamic_ref_cast<NSArray>(observed->valueForKeyPath(keyPath));
}

// A bound group counts its array, or 0 when the array is missing. An unbound group asks the data
// source using its index in the bar. No bar or no data source gives 0, and a bar that does not
// list the group gives kNoRecordCount.
NSUInteger KRScopeBarGroup::numberOfObjects() const
{
    if (hasContentBinding()) {
        auto array = boundArray(NSContentBinding);
        return array ? array->count() : 0;
    }
    auto bar = scopeBar();
    if (!bar) return 0;
    const NSUInteger index = indexInBar();
    if (index == NSUInteger(NSNotFound)) return kNoRecordCount;
    auto source = bar->scopeBarDataSource();
    return source ? source->scopeBarNumberOfObjectsInScopeBarGroup(bar.get(), index) : 0;
}

Id KRScopeBarGroup::objectAtIndex(NSUInteger index) const
{
    // The range check calls numberOfObjects, so the count is fetched again before the object
    // itself.
    if (index >= numberOfObjects())
        NSException::raise(NSRangeException, "KRScopeBarGroup:objectAtIndex: objectIndex invalid");
    if (hasContentBinding()) {
        auto array = boundArray(NSContentBinding);
        return array ? array->objectAtIndex(index) : nullptr;
    }
    auto bar = scopeBar();
    const NSUInteger group = indexInBar();
    if (!bar || group == NSUInteger(NSNotFound)) return nullptr;
    auto source = bar->scopeBarDataSource();
    return source ? source->scopeBarValueForObjectInGroupAtIndex(bar.get(), group, index) : nullptr;
}

// A bound array matches with indexOfObject, which compares by isEqual. With a data source, every
// index is fetched and only the identical pointer matches, so an equal but distinct object gives
// NSNotFound.
NSUInteger KRScopeBarGroup::indexForObject(const Id& object) const
{
    if (hasContentBinding()) {
        auto array = boundArray(NSContentBinding);
        return array ? array->indexOfObject(object) : NSUInteger(NSNotFound);
    }
    auto bar = scopeBar();
    const NSUInteger group = indexInBar();
    auto source = bar ? bar->scopeBarDataSource() : nullptr;
    if (!source || group == NSUInteger(NSNotFound)) return NSNotFound;
    const NSUInteger n = source->scopeBarNumberOfObjectsInScopeBarGroup(bar.get(), group);
    // The very same object: data sources hand out their own objects.
    for (NSUInteger i = 0; i < n; ++i)
        if (source->scopeBarValueForObjectInGroupAtIndex(bar.get(), group, i).get() == object.get()) return i;
    return NSNotFound;
}

// The value passed in is ignored: the group reads its array back through boundArray on demand. A
// set only triggers a reload, and only while the content binding exists.
void KRScopeBarGroup::setContent(const Id&)
{
    if (hasContentBinding()) reloadInBar();
}

void KRScopeBarGroup::setContentValues(const Id&)
{
    if (hasContentBinding()) reloadInBar();
}

void KRScopeBarGroup::setImage(const Id&)
{
    if (hasContentBinding()) reloadInBar();
}

// --- Selection ---

void KRScopeBarGroup::setSelectionIndexes(const Ref<NSIndexSet>& indexes)
{
    // Keeps the group alive until the method returns, whatever the controller or the
    // notification's observers do.
    Ref<KRScopeBarGroup> self(this);
    auto next = indexes ? indexes : NSIndexSet::indexSet();
    // Compared before m_selectionIndexes is replaced, so same reflects the old selection; a null
    // argument is treated as the empty set.
    const bool same = m_selectionIndexes && m_selectionIndexes->isEqualToIndexSet(next);
    // Stored before the controller is told. If the controller's change comes back through
    // observeValueForKeyPath, the re-entrant call finds an equal set and posts no second
    // notification.
    m_selectionIndexes = NSIndexSet::indexSetWithIndexSet(next);
    if (auto info = infoForBinding(NSContentBinding)) {
        if (auto controller = dynamic_ref_cast<NSArrayController>(info->objectForKey(NSObservedObjectKey)))
            controller->setSelectionIndexes(m_selectionIndexes);
    }
    // A bar that does not list this group gets no reload and no notification. A group with no bar
    // at all still goes on and posts, with a null object.
    if (barHoldsNoRecord()) return;
    reloadInBar();
    // An unchanged selection still reloads but is not announced. For example, a selection of {2}
    // set to {2} again only reloads.
    if (same) return;
    auto info = NSMutableDictionary::dictionary();
    // The user information carries the identifier only when one is set.
    if (m_identifier) info->setObject(m_identifier, KRGroupIdentifierKey);
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSString::stringWithUTF8String(KRScopeBarSelectionDidChangeNotification), Id(scopeBar()), info);
}

// With alwaysSetToOnState, an already selected index is left alone. Otherwise a non-single style
// toggles the index: from {1,3}, clicking 3 gives {1} and clicking 2 gives {1,2,3}. Single
// selection replaces the set with just the index, even when it is already selected.
void KRScopeBarGroup::didClickObject_(NSUInteger index, bool alwaysSetToOnState)
{
    if (index >= numberOfObjects())
        NSException::raise(NSRangeException, "KRScopeBarGroup:didClickObject_:alwaysSetToOnState: objectIndex invalid");
    if (alwaysSetToOnState && m_selectionIndexes->containsIndex(index)) return;
    Ref<NSIndexSet> next;
    if (m_selectionStyle != SingleSelection) {
        auto toggled = NSMutableIndexSet::indexSet();
        toggled->addIndexes(m_selectionIndexes);
        if (toggled->containsIndex(index)) toggled->removeIndex(index);
        else toggled->addIndex(index);
        next = toggled;
    } else {
        next = NSIndexSet::indexSetWithIndex(index);
    }
    setSelectionIndexes(next);
}

// Selects without toggling, so an already selected index stays selected and nothing is reloaded or
// posted.
void KRScopeBarGroup::selectObjectWithIndex(NSUInteger index)
{
    if (index >= numberOfObjects())
        NSException::raise(NSRangeException, "KRScopeBarGroup:selectObjectWithIndex: objectIndex invalid");
    didClickObject_(index, true);
}

// Throws NSInvalidArgumentException for an object the group does not hold, by the matching rules
// of indexForObject.
void KRScopeBarGroup::selectObject(const Id& object)
{
    const NSUInteger index = indexForObject(object);
    if (index == NSUInteger(NSNotFound))
        NSException::raise(NSInvalidArgumentException,
                           "KRScopeBarGroup:selectObject theObject not a member of this group");
    selectObjectWithIndex(index);
}

// Returns nil, not an empty array, when nothing is selected; otherwise the objects in ascending
// index order. objectAtIndex throws if a selected index lies beyond the current count.
Ref<NSArray> KRScopeBarGroup::selectedObjects() const
{
    if (!m_selectionIndexes->count()) return nullptr;
    std::vector<Id> objects;
    m_selectionIndexes->enumerateIndexesUsingBlock([&](NSUInteger i, bool*) { objects.push_back(objectAtIndex(i)); });
    return NSArray::arrayWithVector(std::move(objects));
}

// The object at the lowest selected index, or nil.
Id KRScopeBarGroup::selectedObject() const
{
    auto objects = selectedObjects();
    return objects && objects->count() ? objects->objectAtIndex(0) : nullptr;
}

// --- Bindings ---

void KRScopeBarGroup::bind(const Ref<NSString>& binding, const Id& observable, const Ref<NSString>& keyPath,
                           const Ref<NSDictionary>& options)
{
    // After the standard binding is made, only the content binding also observes the bound
    // object's selectionIndexes.
    NSObject::bind(binding, observable, keyPath, options);
    if (binding->isEqualToString(NSContentBinding) && observable)
        observable->addObserver(Id(this), NSSelectionIndexesBinding, NSKeyValueObservingOptionNew, nullptr);
}

void KRScopeBarGroup::unbind(const Ref<NSString>& binding)
{
    // The observer is removed before the standard unbind, because the observed object is found
    // through the binding info, which unbinding discards.
    if (binding->isEqualToString(NSContentBinding)) {
        auto info = infoForBinding(NSContentBinding);
        if (auto observed = info ? info->objectForKey(NSObservedObjectKey) : nullptr)
            observed->removeObserver(Id(this), NSSelectionIndexesBinding);
    }
    NSObject::unbind(binding);
}

void KRScopeBarGroup::observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                                  const Ref<NSDictionary>&, void*)
{
    // Mirrors a selection made in the bound array controller into the group, which then reloads
    // and announces it.
    if (!keyPath->isEqualToString(NSSelectionIndexesBinding)) return;
    auto controller = dynamic_ref_cast<NSArrayController>(object);
    NSAssert(controller, "KRScopeBarGroup: Observing selectionIndexes from object not of class NSArrayController");
    setSelectionIndexes(controller->selectionIndexes());
}

// --- Archiving ---

void KRScopeBarGroup::encodeWithCoder(NSCoder* coder) const
{
    // A sequential coder gets nothing. The bar is encoded conditionally, so it is stored only if
    // something else in the archive encodes it unconditionally. The collapsed state is not
    // archived.
    if (!coder->allowsKeyedCoding()) return;
    coder->encodeObject(m_identifier, "KRScopeBarGroup identifier"_ns);
    coder->encodeObject(m_label, "KRScopeBarGroup label"_ns);
    coder->encodeObject(m_attributedLabel, "KRScopeBarGroup attributedLabel"_ns);
    coder->encodeInt32(m_selectionStyle, "KRScopeBarGroup groupSelectionStyle"_ns);
    coder->encodeBool(m_showsSeparator, "KRScopeBarGroup showsSeparator"_ns);
    coder->encodeBool(m_showsLabel, "KRScopeBarGroup showsLabel"_ns);
    coder->encodeObject(m_selectionIndexes, "KRScopeBarGroup selectionIndexes"_ns);
    coder->encodeConditionalObject(Id(scopeBar()), "KRScopeBarGroup scopeBar"_ns);
    coder->encodeObject(m_multipleSelectionPlaceholder, "KRScopeBarGroup multipleSelectionPlaceholder"_ns);
    coder->encodeObject(m_noSelectionPlaceholder, "KRScopeBarGroup noSelectionPlaceholder"_ns);
}

Id KRScopeBarGroup::initWithCoder(NSCoder* coder)
{
    // Returns null for a non-keyed coder.
    if (!coder->allowsKeyedCoding()) return nullptr;
    // Set first, so the selection is never null while the setters below run.
    m_selectionIndexes = NSIndexSet::indexSet();
    setIdentifier(dynamic_ref_cast<NSString>(coder->decodeObjectForKey("KRScopeBarGroup identifier"_ns)));
    // The bar is not restored yet, so the reloads these setters request do nothing.
    setLabel(dynamic_ref_cast<NSString>(coder->decodeObjectForKey("KRScopeBarGroup label"_ns)));
    setAttributedLabel(
        dynamic_ref_cast<NSAttributedString>(coder->decodeObjectForKey("KRScopeBarGroup attributedLabel"_ns)));
    setGroupSelectionStyle(coder->decodeInt32ForKey("KRScopeBarGroup groupSelectionStyle"_ns));
    setShowsSeparator(coder->decodeBoolForKey("KRScopeBarGroup showsSeparator"_ns));
    // Restored after the labels, so the archived flag overrides the one that setLabel and
    // setAttributedLabel derive.
    setShowsLabel(coder->decodeBoolForKey("KRScopeBarGroup showsLabel"_ns));
    // The bar is restored before the selection, so setSelectionIndexes can check whether the bar
    // lists the group.
    setScopeBar(dynamic_ref_cast<KRScopeBar>(coder->decodeObjectForKey("KRScopeBarGroup scopeBar"_ns)));
    setSelectionIndexes(dynamic_ref_cast<NSIndexSet>(coder->decodeObjectForKey("KRScopeBarGroup selectionIndexes"_ns)));
    setMultipleSelectionPlaceholder(
        dynamic_ref_cast<NSString>(coder->decodeObjectForKey("KRScopeBarGroup multipleSelectionPlaceholder"_ns)));
    setNoSelectionPlaceholder(
        dynamic_ref_cast<NSString>(coder->decodeObjectForKey("KRScopeBarGroup noSelectionPlaceholder"_ns)));
    return Id(this);
}
