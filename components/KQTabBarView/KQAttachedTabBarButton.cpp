/*
 * Ties a tab bar button to one tab view item. The designated initialiser stores the item through
 * setTabViewItem, which registers a label observer under a file-local context and copies the label
 * into the title. Later label changes reach the observer callback, which retitles the button. The
 * destructor and each change of item remove that observer again. Overflow state lives in the
 * attached cell, and mouse handling defers to the enclosing tab bar view.
 */
#include "KQTabBarView/KQAttachedTabBarButton.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSKeyValueObserving.h"
#include "KQTabBarView/KQTabBarView.h"

NS_CLASS_DEFINE(KQAttachedTabBarButton)

namespace {
// Only its address matters: it tags this class's label observation so the callback can tell it
// apart from the superclass's observations.
char kLabelContext;
}

void KQAttachedTabBarButton::describeClass(NSClassMembers<KQAttachedTabBarButton>& m)
{
    // Registers these accessors as named properties; isInAnimatedSlide is exposed read-only here,
    // though a setter exists.
    m.property("tabViewItem", &KQAttachedTabBarButton::tabViewItem, &KQAttachedTabBarButton::setTabViewItem);
    m.property("isInAnimatedSlide", &KQAttachedTabBarButton::isInAnimatedSlide);
    m.property("isInDraggedSlide", &KQAttachedTabBarButton::isInDraggedSlide,
               &KQAttachedTabBarButton::setIsInDraggedSlide);
    m.property("isOverflowButton", &KQAttachedTabBarButton::isOverflowButton,
               &KQAttachedTabBarButton::setIsOverflowButton);
}

const NSClass& KQAttachedTabBarButton::cellClass() { return KQAttachedTabBarButtonCell::staticClass(); }

KQAttachedTabBarButton::~KQAttachedTabBarButton()
{
    if (m_tabViewItem) m_tabViewItem->removeObserver(Ref<NSObject>(this), "label"_ns, &kLabelContext);
}

Ref<NSView> KQAttachedTabBarButton::initWithFrame(const NSRect&)
{
    NSException::raise("NSInternalInconsistencyException",
                       "please use designated initializer -initWithFrame:tabViewItem:");
    return nullptr;
}

Ref<KQAttachedTabBarButton> KQAttachedTabBarButton::initWithFrame(const NSRect& frame, const Ref<NSTabViewItem>& item)
{
    KQTabBarButton::initWithFrame(frame);
    setTabViewItem(item);
    return Ref<KQAttachedTabBarButton>(this);
}

void KQAttachedTabBarButton::setTabViewItem(const Ref<NSTabViewItem>& item)
{
    // Returning early on the same item avoids removing and re-adding the observer.
    if (item == m_tabViewItem) return;
    if (m_tabViewItem) m_tabViewItem->removeObserver(Ref<NSObject>(this), "label"_ns, &kLabelContext);
    m_tabViewItem = item;
    // A nil item leaves the button unobserved, keeping its last title.
    if (!item) return;
    item->addObserver(Ref<NSObject>(this), "label"_ns, NSKeyValueObservingOptionNew, &kLabelContext);
    setTitle(item->label());
}

void KQAttachedTabBarButton::observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                                         const Ref<NSDictionary>& change, void* context)
{
    if (context != &kLabelContext)
        return KQTabBarButton::observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, context);
    if (m_tabViewItem) setTitle(m_tabViewItem->label());
}

bool KQAttachedTabBarButton::isOverflowButton() const
{
    auto c = attachedCell();
    return c && c->isOverflowButton();
}

void KQAttachedTabBarButton::setIsOverflowButton(bool flag)
{
    auto c = attachedCell();
    // A button whose cell is not an attached cell ignores the flag. Redisplay happens only on a
    // real change.
    if (!c || c->isOverflowButton() == flag) return;
    c->setIsOverflowButton(flag);
    setNeedsDisplay(true);
}

NSRect KQAttachedTabBarButton::draggingRect() const
{
    auto view = tabBarView();
    if (auto* s = view ? view->styleProtocol() : nullptr)
        if (auto r = s->draggingRectForTabButtonOfTabBarView(const_cast<KQAttachedTabBarButton*>(this), view.get()))
            return *r;
    return frame();
}

// Selecting on mouse down sends the click at once; otherwise the button
// tracks the mouse as any button does and clicks on release inside. Moving
// far enough with the button held drags the tab instead.
void KQAttachedTabBarButton::mouseDown(const Ref<NSEvent>& event)
{
    auto view = tabBarView();
    if (view && view->selectsTabsOnMouseDown()) {
        // The action goes out before tracking starts, and base tracking is skipped, so the release
        // does not click a second time.
        sendAction(action(), target());
        view->trackDraggingOfAttachedTabBarButton(this, event);
        return;
    }
    if (view && view->trackDraggingOfAttachedTabBarButton(this, event)) return;
    KQTabBarButton::mouseDown(event);
}
