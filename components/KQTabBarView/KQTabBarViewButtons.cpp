// The bar's buttons: the attached ones (its subviews) and those it keeps
// for tabs that do not fit, their order, making and binding them, and the
// state masks the styles read.
#include <algorithm>
#include <iterator>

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

// Places of the tab view's items, kept between calls: an entry is trusted
// once the tab view still holds its item there. An item missing from the
// table is looked for among the last places first (tabs are mostly added at
// the end), then the table is made again.
NSUInteger KQTabBarView::placeOfTabViewItem(NSTabViewItem* item) const
{
    if (!item || !m_tabView) return NSNotFound;
    const auto& items = m_tabView->items();
    auto holds = [&](size_t place) { return place < items.size() && items[place].get() == item; };
    if (auto found = m_places.find(item); found != m_places.end() && holds(found->second)) return found->second;
    if (item->tabView().get() != m_tabView.get()) return NSNotFound;
    constexpr size_t kLastPlaces = 16;
    for (size_t i = items.size(); i > 0 && i + kLastPlaces > items.size(); --i)
        if (holds(i - 1)) {
            m_places[item] = i - 1;
            return i - 1;
        }
    m_places.clear();
    m_places.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) m_places.emplace(items[i].get(), i);
    const auto found = m_places.find(item);
    return found == m_places.end() ? NSNotFound : found->second;
}

namespace {

// The buttons by the key, a stable sort: each key is worked out once.
template <class Key>
std::vector<Ref<KQAttachedTabBarButton>> sortedBy(std::vector<Ref<KQAttachedTabBarButton>> buttons, Key key)
{
    using Entry = std::pair<decltype(key(buttons.front())), Ref<KQAttachedTabBarButton>>;
    std::vector<Entry> keyed;
    keyed.reserve(buttons.size());
    for (auto& b : buttons) keyed.emplace_back(key(b), std::move(b));
    std::stable_sort(keyed.begin(), keyed.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    buttons.clear();
    for (auto& [k, b] : keyed) buttons.push_back(std::move(b));
    return buttons;
}

}  // namespace

std::vector<Ref<KQAttachedTabBarButton>> KQTabBarView::orderedAttachedButtons() const
{
    auto buttons = attachedButtons();
    if (buttons.size() < 2) return buttons;
    if (isSliding()) {
        const bool vertical = m_orientation == KQTabBarVerticalOrientation;
        return sortedBy(std::move(buttons), [vertical](const Ref<KQAttachedTabBarButton>& b) {
            const NSRect f = b->stackingFrame();
            return vertical ? f.origin.y : f.origin.x;
        });
    }
    // Items no longer in the tab view go last (NSNotFound), keeping their order.
    return sortedBy(std::move(buttons), [this](const Ref<KQAttachedTabBarButton>& b) {
        return placeOfTabViewItem(b->tabViewItem().get());
    });
}

std::vector<Ref<KQAttachedTabBarButton>> KQTabBarView::allButtons() const
{
    auto buttons = attachedButtons();
    for (const auto& [item, button] : m_stowedButtons) buttons.push_back(button);
    return buttons;
}

// How many of the tab view's first items the order accounts for, in step
// with its items (the dragged button's item, which has no button in the
// bar, passed over), once all of its items have been met; -1 when they
// part before that, or the bar's buttons are no longer the order's.
NSInteger KQTabBarView::itemsInLayoutOrder() const
{
    if (!m_layoutOrderKnown || !m_tabView) return -1;
    if (m_layoutOrder.size() != numberOfAttachedButtons() + m_stowedButtons.size()) return -1;
    NSTabViewItem* dragged = m_draggedButton ? m_draggedButton->tabViewItem().get() : nullptr;
    const auto& items = m_tabView->items();
    // Every layout asks, so the common part, item for item the same, is
    // passed over in a loop of its own over the two lists of addresses.
    const size_t common = std::min(items.size(), m_layoutItems.size());
    const Ref<NSTabViewItem>* tabs = items.data();
    NSTabViewItem* const* known = m_layoutItems.data();
    size_t i = 0;
    while (i < common && tabs[i].get() == known[i]) ++i;
    size_t j = i;
    for (; i < items.size() && j < m_layoutItems.size(); ++i) {
        if (m_layoutItems[j] == items[i].get()) ++j;
        else if (items[i].get() != dragged) return -1;
    }
    if (j < m_layoutItems.size()) return -1;
    if (i < items.size() && items[i].get() == dragged) ++i;
    return NSInteger(i);
}

bool KQTabBarView::layoutOrderIsCurrent() const
{
    return m_tabView && itemsInLayoutOrder() == m_tabView->numberOfTabViewItems();
}

void KQTabBarView::rememberLayoutOrder(std::vector<Ref<KQAttachedTabBarButton>> buttons)
{
    m_layoutOrder = std::move(buttons);
    m_layoutItems.clear();
    m_layoutItems.reserve(m_layoutOrder.size());
    for (const auto& b : m_layoutOrder) m_layoutItems.push_back(b->tabViewItem().get());
    m_layoutOrderKnown = true;
}

const std::vector<Ref<KQAttachedTabBarButton>>& KQTabBarView::orderedButtonsForLayout()
{
    if (!isSliding() && layoutOrderIsCurrent()) return m_layoutOrder;
    auto buttons = orderedAttachedButtons();
    std::vector<Ref<KQAttachedTabBarButton>> stowed;
    stowed.reserve(m_stowedButtons.size());
    for (const auto& [item, button] : m_stowedButtons) stowed.push_back(button);
    stowed = sortedBy(std::move(stowed), [this](const Ref<KQAttachedTabBarButton>& b) {
        return placeOfTabViewItem(b->tabViewItem().get());
    });
    if (isSliding()) {
        m_slidingOrder = std::move(buttons);
        m_slidingOrder.insert(m_slidingOrder.end(), stowed.begin(), stowed.end());
        return m_slidingOrder;
    }
    // Both lists are in tab view order (attached buttons of missing items
    // last, and kept buttons never have one): merged.
    std::vector<Ref<KQAttachedTabBarButton>> merged;
    merged.reserve(buttons.size() + stowed.size());
    std::merge(buttons.begin(), buttons.end(), stowed.begin(), stowed.end(), std::back_inserter(merged),
               [this](const Ref<KQAttachedTabBarButton>& kept, const Ref<KQAttachedTabBarButton>& shown) {
                   return placeOfTabViewItem(kept->tabViewItem().get()) <
                          placeOfTabViewItem(shown->tabViewItem().get());
               });
    rememberLayoutOrder(std::move(merged));
    return m_layoutOrder;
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
    m_layoutOrderKnown = false;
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
    auto button = makeButtonForTabViewItem(item, newButtonFrame());
    addSubview(button);
    m_layoutOrderKnown = false;
    return button;
}

// Where a new button starts: after the last shown one, or where the first
// would go.
NSRect KQTabBarView::newButtonFrame()
{
    NSRect frame = genericButtonRect();
    if (auto last = lastAttachedButton()) {
        if (m_orientation == KQTabBarVerticalOrientation) frame.origin.y = NSMaxY(last->stackingFrame());
        else frame.origin.x = NSMaxX(last->stackingFrame());
    }
    return frame;
}

Ref<KQAttachedTabBarButton> KQTabBarView::makeButtonForTabViewItem(const Ref<NSTabViewItem>& item, const NSRect& frame)
{
    auto button = NSObject::alloc<KQAttachedTabBarButton>()->initWithFrame(frame, item);
    button->setRolloverButtonType(KQRolloverPlainButton);
    button->setSimulateClickOnMouseHovered(m_allowsScrubbing);
    button->setStyle(m_style);
    button->setStackingFrame(frame);
    bindPropertiesOfAttachedButton(button, item);
    return button;
}

void KQTabBarView::removeAttachedButton(const Ref<KQAttachedTabBarButton>& button, bool synchronizeTabViewItems)
{
    if (!button) return;
    Ref<KQAttachedTabBarButton> keep = button;
    unbindPropertiesOfAttachedButton(keep);
    keep->removeFromSuperview();
    m_layoutOrderKnown = false;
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
    m_layoutOrderKnown = false;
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
        if (options & KQAttachedButtonsEnumerationUpdateButtonState) {
            const NSInteger state = button->tabViewItem() && button->tabViewItem() == selected ? NSOnState : NSOffState;
            if (button->state() != state) button->setState(state);
        }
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
    // A mask is set only when it changes: setting it marks the button for
    // display, and every layout and drag step walks the buttons.
    auto setMask = [](const Ref<KQAttachedTabBarButton>& b, uint64_t mask) {
        if (b->tabState() != mask) b->setTabState(mask);
    };
    auto setBit = [&](const Ref<KQAttachedTabBarButton>& b, uint64_t bit, bool on) {
        const uint64_t mask = b->tabState();
        setMask(b, on ? mask | bit : mask & ~bit);
    };
    uint64_t mask = button->tabState() & ~uint64_t(KQTabPositionMask);
    // Exactly one of the four place bits.
    if (!previous && !next) mask |= KQTabSingleButton;
    else if (!previous) mask |= KQTabNoPreviousButton;
    else if (!next) mask |= KQTabNoNextButton;
    else mask |= KQTabBothNeighbours;
    setMask(button, mask);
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
