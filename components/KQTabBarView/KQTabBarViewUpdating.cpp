// Bringing the bar up to date with its tab view: the deferred update, the
// buttons made and let go, the layout, the sub-controls' places, the slide
// to the new frames, and hiding the bar.
#include <optional>
#include <unordered_map>

#include "AppKit/NSWindow.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSOperationQueue.h"
#include "Foundation/NSValue.h"
#include "KQTabBarView/KQTabBarView.h"

// --- Updating ---

bool KQTabBarView::needsUpdate() const
{
    std::lock_guard lock(m_updateLock);
    return m_needsUpdate;
}

void KQTabBarView::setNeedsUpdate(bool flag)
{
    std::lock_guard lock(m_updateLock);
    if (!flag) {
        m_needsUpdate = false;
        return;
    }
    if (m_needsUpdate) return;
    m_needsUpdate = true;
    Weak<KQTabBarView> weak(Ref<KQTabBarView>(this));
    NSOperationQueue::mainQueue()->addOperationWithBlock([weak] {
        if (auto view = weak.get()) view->update();
    });
}

void KQTabBarView::update()
{
    auto w = window();
    update(m_automaticallyAnimates && w && w->isVisible() && !isHidden());
}

void KQTabBarView::update(bool animate)
{
    {
        std::lock_guard lock(m_updateLock);
        m_needsUpdate = false;
    }
    ++m_updateCount;
    synchronizeButtonsWithTabView();
    if (m_hideForSingleTab && m_tabView) hideTabBar(numberOfTabViewItems() <= 1, animate);
    if (m_tabView) m_controller->layoutButtons();
    placeSubControls();
    slideButtonsToStackingFrames(animate);
    for (auto& b : attachedButtons()) b->updateTrackingAreas();
    setNeedsDisplay(true);
}

// Buttons whose items left the tab view go (the delegate hears first; kept
// buttons of hidden tabs go unannounced, as they were not shown); every item
// without a button, shown or kept, gets one, kept out of the bar until the
// layout finds room for it.
void KQTabBarView::synchronizeButtonsWithTabView()
{
    if (!m_tabView) return;
    const NSInteger known = itemsInLayoutOrder();
    const NSInteger count = m_tabView->numberOfTabViewItems();
    if (known == count) return;
    // Tabs added after all the others: a button each, nothing else changes.
    if (known >= 0) {
        const NSRect frame = newButtonFrame();
        for (NSInteger i = known; i < count; ++i) {
            auto item = m_tabView->tabViewItemAtIndex(i);
            if (m_draggedButton && m_draggedButton->tabViewItem() == item) continue;
            auto button = makeButtonForTabViewItem(item, frame);
            m_stowedButtons.emplace(item.get(), button);
            m_layoutOrder.push_back(button);
            m_layoutItems.push_back(item.get());
        }
        return;
    }
    m_layoutOrderKnown = false;
    std::vector<Ref<NSTabViewItem>> items;
    // Each item of the tab view, and whether a button in the bar shows it.
    std::unordered_map<NSTabViewItem*, bool> shown;
    items.reserve(size_t(count));
    shown.reserve(size_t(count));
    for (NSInteger i = 0; i < count; ++i) {
        items.push_back(m_tabView->tabViewItemAtIndex(i));
        shown.emplace(items.back().get(), false);
    }
    for (auto& button : orderedAttachedButtons()) {
        auto item = button->tabViewItem();
        if (auto found = shown.find(item.get()); found != shown.end()) {
            found->second = true;
            continue;
        }
        if (item)
            if (auto* d = delegateProtocol()) d->tabViewDidDetachTabViewItem(m_tabView.get(), item.get());
        removeAttachedButton(button, false);
    }
    // Kept buttons whose items left, or whose items have a button in the bar
    // again (the drag engine gives one back), are let go.
    for (auto it = m_stowedButtons.begin(); it != m_stowedButtons.end();) {
        auto found = shown.find(it->first);
        if (found != shown.end() && !found->second) {
            ++it;
            continue;
        }
        unbindPropertiesOfAttachedButton(it->second);
        it = m_stowedButtons.erase(it);
    }
    // A dragged button is out of its bar, but its item keeps it.
    std::optional<NSRect> frame;
    for (auto& item : items) {
        if (shown[item.get()] || m_stowedButtons.count(item.get()) ||
            (m_draggedButton && m_draggedButton->tabViewItem() == item))
            continue;
        if (!frame) frame = newButtonFrame();
        m_stowedButtons.emplace(item.get(), makeButtonForTabViewItem(item, *frame));
    }
}

void KQTabBarView::placeSubControls()
{
    auto menu = m_controller->overflowMenuToShow();
    m_overflowPopUpButton->setMenu(menu ? menu : NSMenu::menuWithTitle(""_ns));
    m_overflowPopUpButton->setHidden(!menu || !m_tabView);
    if (menu) m_overflowPopUpButton->setFrame(overflowButtonRect());
    m_addTabButton->setHidden(!m_showAddTabButton);
    if (m_showAddTabButton) m_addTabButton->setFrame(addTabButtonRect());
}

void KQTabBarView::slideButtonsToStackingFrames(bool animate)
{
    if (m_slideButtonsAnimation) {
        m_slideButtonsAnimation->stopAnimation();
        m_slideButtonsAnimation = nullptr;
    }
    auto buttons = orderedAttachedButtons();
    if (!animate) {
        for (auto& b : buttons) {
            b->setFrame(b->stackingFrame());
            b->calcSize();
        }
        return;
    }
    auto animations = NSMutableArray::array();
    for (auto& b : buttons) {
        if (NSEqualRects(b->frame(), b->stackingFrame())) continue;
        b->setIsInAnimatedSlide(true);
        animations->addObject(NSDictionary::dictionaryWithEntries(
            {{NSString::stringWithUTF8String(NSViewAnimationTargetKey), b},
             {NSString::stringWithUTF8String(NSViewAnimationStartFrameKey), NSValue::valueWithRect(b->frame())},
             {NSString::stringWithUTF8String(NSViewAnimationEndFrameKey),
              NSValue::valueWithRect(b->stackingFrame())}}));
    }
    if (animations->count() == 0) return;
    m_slideButtonsAnimation = NSObject::alloc<NSViewAnimation>()->initWithViewAnimations(animations);
    m_slideButtonsAnimation->setDuration(0.3);
    m_slideButtonsAnimation->setAnimationBlockingMode(NSAnimationNonblocking);
    m_slideButtonsAnimation->setDelegate(Ref<NSObject>(this));
    m_slideButtonsAnimation->startAnimation();
}

// --- Hiding ---

void KQTabBarView::hideTabBar(bool hide, bool animate)
{
    if (hide == m_isHidden) return;
    m_isHidden = hide;
    for (auto& b : allButtons()) b->calcSize();
    if (m_hideShowTabBarAnimation) m_hideShowTabBarAnimation->stopAnimation();
    if (!hide) setHidden(false);
    auto info = NSDictionary::dictionaryWithEntries(
        {{NSString::stringWithUTF8String(NSViewAnimationTargetKey), Ref<NSObject>(this)},
         {NSString::stringWithUTF8String(NSViewAnimationEffectKey),
          NSString::stringWithUTF8String(hide ? NSViewAnimationFadeOutEffect : NSViewAnimationFadeInEffect)},
         {"hide"_ns, NSNumber::numberWithBool(hide)}});
    m_hideShowTabBarAnimation =
        NSObject::alloc<NSViewAnimation>()->initWithViewAnimations(NSArray::arrayWithObject(info));
    m_hideShowTabBarAnimation->setDuration(0.1);
    m_hideShowTabBarAnimation->setAnimationBlockingMode(NSAnimationNonblocking);
    m_hideShowTabBarAnimation->setDelegate(Ref<NSObject>(this));
    if (animate) return m_hideShowTabBarAnimation->startAnimation();
    // Without animation the end state at once, then the same ending.
    setHidden(hide);
    _finalizeAnimation(m_hideShowTabBarAnimation.get());
}

// --- Animations ---

void KQTabBarView::animationDidEnd(NSAnimation* animation) { _finalizeAnimation(animation); }
void KQTabBarView::animationDidStop(NSAnimation* animation) { _finalizeAnimation(animation); }

void KQTabBarView::_finalizeAnimation(NSAnimation* animation)
{
    if (!animation) return;
    if (animation == m_slideButtonsAnimation.get()) {
        Ref<NSViewAnimation> keep = m_slideButtonsAnimation;
        m_slideButtonsAnimation = nullptr;
        for (auto& b : attachedButtons()) {
            b->setIsInAnimatedSlide(false);
            b->calcSize();
        }
        placeSubControls();
        for (auto& b : attachedButtons()) b->updateTrackingAreas();
        setNeedsDisplay(true);
        return;
    }
    if (animation != m_hideShowTabBarAnimation.get()) return;
    Ref<NSViewAnimation> keep = m_hideShowTabBarAnimation;
    bool hidden = true;
    if (auto list = keep->viewAnimations(); list && list->count() > 0)
        if (auto info = dynamic_ref_cast<NSDictionary>(list->lastObject()))
            if (auto n = dynamic_ref_cast<NSNumber>(info->objectForKey("hide"_ns))) hidden = n->boolValue();
    if (!hidden) setHidden(false);
    m_hideShowTabBarAnimation = nullptr;
    for (auto& b : attachedButtons()) b->updateTrackingAreas();
    auto* d = delegateProtocol();
    if (!d || !m_tabView) return;
    if (hidden) d->tabViewTabBarViewDidHide(m_tabView.get(), this);
    else d->tabViewTabBarViewDidUnhide(m_tabView.get(), this);
}
