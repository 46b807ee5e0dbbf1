// The bar's buttons: the attached ones (its subviews) and those it keeps
// for tabs that do not fit, their order, making and binding them, and the
// state masks the styles read.
#include <algorithm>

#include "KQTabBarView/KQTabBarItem.h"
#include "KQTabBarView/KQTabBarView.h"
#include "KQTabBarView/NSTabViewItem+KQTabBarViewExtensions.h"

std::vector<Ref<KQAttachedTabBarButton>> KQTabBarView::attachedButtons() const
{
    std::vector<Ref<KQAttachedTabBarButton>> out;
    for (auto& v : subviews())
        if (auto b = dynamic_ref_cast<KQAttachedTabBarButton>(v)) out.push_back(b);
    return out;
}

NSUInteger KQTabBarView::numberOfAttachedButtons() const
{
    NSUInteger n = 0;
    for (auto& v : subviews())
        if (dynamic_cast<KQAttachedTabBarButton*>(v.get())) ++n;
    return n;
}

bool KQTabBarView::isSliding() const
{
    if (m_slideButtonsAnimation && m_slideButtonsAnimation->isAnimating()) return true;
    for (auto& v : subviews())
        if (auto* b = dynamic_cast<KQAttachedTabBarButton*>(v.get()); b && b->isSliding()) return true;
    return false;
}

std::vector<Ref<KQAttachedTabBarButton>> KQTabBarView::orderedAttachedButtons() const
{
    std::vector<Ref<KQAttachedTabBarButton>> buttons;
    for (auto& v : subviews())
        if (auto b = dynamic_ref_cast<KQAttachedTabBarButton>(v)) buttons.push_back(b);
    if (isSliding()) {
        const bool vertical = m_orientation == KQTabBarVerticalOrientation;
        std::stable_sort(buttons.begin(), buttons.end(), [vertical](const auto& a, const auto& b) {
            const NSRect fa = a->stackingFrame(), fb = b->stackingFrame();
            return vertical ? fa.origin.y < fb.origin.y : fa.origin.x < fb.origin.x;
        });
        return buttons;
    }
    // Items no longer in the tab view go last, keeping their order.
    std::stable_sort(buttons.begin(), buttons.end(), [this](const auto& a, const auto& b) {
        return indexOfTabViewItem(a->tabViewItem()) < indexOfTabViewItem(b->tabViewItem());
    });
    return buttons;
}

std::vector<Ref<KQAttachedTabBarButton>> KQTabBarView::allButtons() const
{
    auto buttons = attachedButtons();
    for (const auto& [item, button] : m_stowedButtons) buttons.push_back(button);
    return buttons;
}

std::vector<Ref<KQAttachedTabBarButton>> KQTabBarView::orderedButtonsForLayout() const
{
    auto buttons = orderedAttachedButtons();
    if (m_stowedButtons.empty() || !m_tabView) return buttons;
    std::unordered_map<NSTabViewItem*, NSUInteger> places;
    const NSInteger count = m_tabView->numberOfTabViewItems();
    places.reserve(size_t(count));
    for (NSInteger i = 0; i < count; ++i) places.emplace(m_tabView->tabViewItemAtIndex(i).get(), NSUInteger(i));
    auto place = [&](const Ref<KQAttachedTabBarButton>& b) {
        const auto found = places.find(b->tabViewItem().get());
        return found == places.end() ? NSNotFound : found->second;
    };
    std::vector<std::pair<NSUInteger, Ref<KQAttachedTabBarButton>>> stowed;
    stowed.reserve(m_stowedButtons.size());
    for (const auto& [item, button] : m_stowedButtons) stowed.emplace_back(place(button), button);
    std::sort(stowed.begin(), stowed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (isSliding()) {
        for (auto& [index, button] : stowed) buttons.push_back(button);
        return buttons;
    }
    // Both lists are in tab view order (attached buttons of missing items
    // last, and kept buttons never have one): merged.
    std::vector<Ref<KQAttachedTabBarButton>> merged;
    merged.reserve(buttons.size() + stowed.size());
    size_t a = 0, k = 0;
    while (a < buttons.size() || k < stowed.size()) {
        if (k < stowed.size() && (a == buttons.size() || stowed[k].first < place(buttons[a])))
            merged.push_back(stowed[k++].second);
        else merged.push_back(buttons[a++]);
    }
    return merged;
}

void KQTabBarView::stowButton(const Ref<KQAttachedTabBarButton>& button)
{
    auto item = button ? button->tabViewItem() : nullptr;
    if (!item) return removeAttachedButton(button, false);
    Ref<KQAttachedTabBarButton> keep = button;
    keep->removeFromSuperview();
    forgetStowedButton(item.get());
    m_stowedButtons.emplace(item.get(), keep);
}

bool KQTabBarView::unstowButton(const Ref<KQAttachedTabBarButton>& button)
{
    auto item = button ? button->tabViewItem() : nullptr;
    if (!item) return false;
    auto found = m_stowedButtons.find(item.get());
    if (found == m_stowedButtons.end() || found->second != button) return false;
    Ref<KQAttachedTabBarButton> keep = button;
    m_stowedButtons.erase(found);
    addSubview(keep);
    return true;
}

void KQTabBarView::forgetStowedButton(NSTabViewItem* item)
{
    auto found = m_stowedButtons.find(item);
    if (found == m_stowedButtons.end()) return;
    unbindPropertiesOfAttachedButton(found->second);
    m_stowedButtons.erase(found);
}

Ref<KQAttachedTabBarButton> KQTabBarView::lastAttachedButton() const
{
    auto buttons = orderedAttachedButtons();
    return buttons.empty() ? nullptr : buttons.back();
}

Ref<KQAttachedTabBarButton> KQTabBarView::attachedButtonForTabViewItem(const Ref<NSTabViewItem>& item) const
{
    for (auto& v : subviews())
        if (auto b = dynamic_ref_cast<KQAttachedTabBarButton>(v); b && b->tabViewItem() == item) return b;
    return nullptr;
}

Ref<KQAttachedTabBarButton> KQTabBarView::insertAttachedButtonForTabViewItem(const Ref<NSTabViewItem>& item)
{
    NSRect frame = genericButtonRect();
    if (auto last = lastAttachedButton()) {
        if (m_orientation == KQTabBarVerticalOrientation) frame.origin.y = NSMaxY(last->stackingFrame());
        else frame.origin.x = NSMaxX(last->stackingFrame());
    }
    auto button = NSObject::alloc<KQAttachedTabBarButton>()->initWithFrame(frame, item);
    button->setRolloverButtonType(KQRolloverPlainButton);
    button->setSimulateClickOnMouseHovered(m_allowsScrubbing);
    button->setStyle(m_style);
    button->setStackingFrame(frame);
    bindPropertiesOfAttachedButton(button, item);
    addSubview(button);
    return button;
}

void KQTabBarView::removeAttachedButton(const Ref<KQAttachedTabBarButton>& button, bool synchronizeTabViewItems)
{
    if (!button) return;
    Ref<KQAttachedTabBarButton> keep = button;
    unbindPropertiesOfAttachedButton(keep);
    keep->removeFromSuperview();
    if (synchronizeTabViewItems && m_tabView && keep->tabViewItem()) m_tabView->removeTabViewItem(keep->tabViewItem());
}

void KQTabBarView::bindPropertiesOfAttachedButton(const Ref<KQAttachedTabBarButton>& button,
                                                  const Ref<NSTabViewItem>& item)
{
    for (const char* key : KQTabBarItemBindingKeys) {
        const auto name = NSString::stringWithUTF8String(key);
        // An item without its own close-button setting keeps the button's.
        if (std::string_view(key) == "hasCloseButton" && !NSTabViewItemKQTabBarViewExt::hasCloseButtonIsSet(item))
            continue;
        button->bind(name, item, name, nullptr);
    }
}

void KQTabBarView::unbindPropertiesOfAttachedButton(const Ref<KQAttachedTabBarButton>& button)
{
    for (const char* key : KQTabBarItemBindingKeys) button->unbind(NSString::stringWithUTF8String(key));
}

Ref<NSTabViewItem> KQTabBarView::tabViewItemPinnedToOverflowButton() const
{
    auto last = lastAttachedButton();
    return last && last->isOverflowButton() ? last->tabViewItem() : nullptr;
}

void KQTabBarView::setTabViewItemPinnedToOverflowButton(const Ref<NSTabViewItem>& item)
{
    auto last = lastAttachedButton();
    if (!last) return;
    unbindPropertiesOfAttachedButton(last);
    last->setTabViewItem(item);
    if (item) bindPropertiesOfAttachedButton(last, item);
}

// --- Enumeration and state masks ---

void KQTabBarView::enumerateAttachedButtons(const std::vector<Ref<KQAttachedTabBarButton>>& buttons, NSRange range,
                                            NSUInteger options, const ButtonBlock& block)
{
    const NSUInteger end = std::min<NSUInteger>(buttons.size(), range.location + range.length);
    const auto selected = selectedTabViewItem();
    Ref<KQAttachedTabBarButton> previous;
    for (NSUInteger i = range.location; i < end; ++i) {
        const auto& button = buttons[i];
        Ref<KQAttachedTabBarButton> next = i + 1 < end ? buttons[i + 1] : nullptr;
        if (options & KQAttachedButtonsEnumerationUpdateButtonState)
            button->setState(button->tabViewItem() && button->tabViewItem() == selected ? NSOnState : NSOffState);
        if (options & KQAttachedButtonsEnumerationUpdateTabStateMask)
            updateTabStateMaskOfAttachedButton(button, i, previous, next);
        if (block) {
            bool stop = false;
            block(button, i, previous, next, &stop);
            if (stop) return;
        }
        previous = button;
    }
}

void KQTabBarView::enumerateAttachedButtonsWithOptions(NSUInteger options, const ButtonBlock& block)
{
    auto buttons = orderedAttachedButtons();
    enumerateAttachedButtons(buttons, NSMakeRange(0, buttons.size()), options, block);
}

void KQTabBarView::updateTabStateMaskOfAttachedButtons()
{
    enumerateAttachedButtonsWithOptions(KQAttachedButtonsEnumerationUpdateTabStateMask, nullptr);
}

void KQTabBarView::updateTabStateMaskOfAttachedButton(const Ref<KQAttachedTabBarButton>& button, NSUInteger index,
                                                      const Ref<KQAttachedTabBarButton>& previous,
                                                      const Ref<KQAttachedTabBarButton>& next)
{
    auto setBit = [](const Ref<KQAttachedTabBarButton>& b, uint64_t bit, bool on) {
        const uint64_t mask = b->tabState();
        b->setTabState(on ? mask | bit : mask & ~bit);
    };
    uint64_t mask = button->tabState() & ~uint64_t(KQTabPositionMask);
    // Exactly one of the four place bits.
    if (!previous && !next) mask |= KQTabSingleButton;
    else if (!previous) mask |= KQTabNoPreviousButton;
    else if (!next) mask |= KQTabNoNextButton;
    else mask |= KQTabBothNeighbours;
    button->setTabState(mask);
    const bool selected = button->state() == NSOnState;
    const bool sliding = button->isSliding();
    const bool destination = index == m_destinationIndexForDraggedItem;
    if (previous) {
        setBit(previous, KQTabRightNeighbourSelected, selected);
        setBit(previous, KQTabRightNeighbourSliding, sliding);
        setBit(previous, KQTabRightNeighbourIsDropDestination, destination);
    }
    if (next) {
        setBit(next, KQTabLeftNeighbourSelected, selected);
        setBit(next, KQTabLeftNeighbourSliding, sliding);
        setBit(next, KQTabLeftNeighbourIsDropDestination, destination);
    }
}
