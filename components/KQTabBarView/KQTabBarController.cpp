/*
 * Lays out a tab bar's attached buttons. layoutButtons takes the view's order and moves a dragged
 * button to its drop index. It asks _generateWidthsFromAttachedButtons for one width per button
 * that fits (in a vertical bar, one y origin) and passes them to _setupAttachedButtons, which
 * frames those buttons and stows the rest. The buttons that do not fit, together with the last
 * shown one (the overflow button), are kept in m_listed. The overflow menu's items are made only
 * when asked for, through overflowMenu or the menu delegate calls; m_overflowMenuFilled marks a
 * fill as current until the next listing.
 */
#include "KQTabBarView/KQTabBarController.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

#include "Foundation/NSClass.h"
#include "Foundation/NSLog.h"
#include "FoundationExtensions/NSString+ZAKTruncation.h"
#include "KQTabBarView/KQTabBarView.h"

NS_CLASS_DEFINE(KQTabBarController)

namespace {

// Truncates each entry before adding, so fractions never carry: {10.9, 20.5} sums to 30.
NSInteger intSum(const std::vector<double>& widths)
{
    NSInteger sum = 0;
    for (double w : widths) sum += NSInteger(w);
    return sum;
}

// Hands out an integer amount over the entries from the last to the first,
// each taking its share of what is left.
void spread(std::vector<double>& widths, NSInteger amount)
{
    // For 10 over three entries, the last gets 10/3 = 3, the middle 7/2 = 3 and the first the
    // remaining 4. A negative amount takes away the same way, since division rounds toward zero:
    // -10 gives -3, -3, -4.
    NSInteger left = amount;
    for (size_t k = widths.size(); k > 0; --k) {
        const NSInteger share = left / NSInteger(k);
        widths[k - 1] += double(share);
        left -= share;
    }
}

}  // namespace

// Every other method reads the view through m_tabBarView.get() and does little or nothing when
// that gives none.
Ref<KQTabBarController> KQTabBarController::initWithTabBarView(const Ref<KQTabBarView>& view)
{
    m_tabBarView = view;
    return Ref<KQTabBarController>(this);
}

void KQTabBarController::layoutButtons()
{
    auto view = m_tabBarView.get();
    if (!view) return;
    const Buttons& ordered = view->orderedButtonsForLayout();
    // A copy only when the order changes for this pass.
    Buttons changed;
    const Buttons* buttons = &ordered;
    const NSUInteger destination = view->destinationIndexForDraggedItem();
    const auto dragged = view->attachedTabBarButtonForDraggedItems();
    // The gap is shown only while a button is dragged with a drop index. The dragged button is
    // then moved to that index, clamped to the end, so the widths are worked out with it where it
    // would land.
    const bool showsGap = dragged && destination != NSNotFound;
    if (showsGap) {
        changed = ordered;
        std::erase(changed, dragged);
        changed.insert(changed.begin() + std::ptrdiff_t(std::min<size_t>(destination, changed.size())), dragged);
        buttons = &changed;
    }
    auto widths = _generateWidthsFromAttachedButtons(*buttons);
    // A selected tab that does not fit takes the overflow button's place
    // (the last shown); sized to fit, the widths then change, so the place
    // is looked for again.
    const auto selected = view->selectedTabViewItem();
    if (view->alwaysShowActiveTab() && selected && !showsGap) {
        // At most one try per button. The loop runs only while some buttons do not fit (fewer
        // widths than buttons) and at least one width exists.
        for (size_t tries = 0; tries < buttons->size() && !widths.empty() && widths.size() < buttons->size(); ++tries) {
            const auto last = std::ptrdiff_t(widths.size() - 1);
            const auto isSelected = [&](const auto& b) { return b->tabViewItem() == selected; };
            // The selected button already among the shown ones, overflow button included (indices
            // 0 to last), needs no change.
            if (std::any_of(buttons->begin(), buttons->begin() + last + 1, isSelected)) break;
            // The first rotation copies the view's order; later tries keep working on that copy.
            if (buttons != &changed) {
                changed = ordered;
                buttons = &changed;
            }
            const auto found = std::find_if(changed.begin() + last, changed.end(), isSelected);
            if (found == changed.end()) break;
            // Moves the selected button to index last and shifts the buttons between one place
            // right: A B C D E with last 2 and E selected becomes A B E C D.
            std::rotate(changed.begin() + last, found, found + 1);
            widths = _generateWidthsFromAttachedButtons(changed);
        }
    }
    _setupAttachedButtons(*buttons, widths);
}

// Each pass takes one point, last to first, from every entry that would stay at or above minimum.
// Passes repeat until the integer total is within available or a pass lowers nothing; the points
// taken are returned. A whole pass runs before the check, so the total can land up to count - 1
// below available. For {100, 80}, minimum 80 and available 170, only the first drops, over ten
// passes, and 10 is returned.
NSInteger KQTabBarController::_shrinkWidths(std::vector<double>& widths, NSInteger minimum, double available)
{
    const NSInteger start = intSum(widths);
    NSInteger total = start;
    bool lowered = true;
    while (lowered && double(total) > available) {
        lowered = false;
        for (size_t k = widths.size(); k > 0; --k) {
            if (widths[k - 1] - 1 >= double(minimum)) {
                widths[k - 1] -= 1;
                --total;
                lowered = true;
            }
        }
    }
    return start - total;
}

// Whole: one walk of the width rules over the buttons, sharing its running totals.
std::vector<double> KQTabBarController::_generateWidthsFromAttachedButtons(const Buttons& buttons)
{
    auto view = m_tabBarView.get();
    std::vector<double> widths;
    if (!view) return widths;
    const size_t count = buttons.size();
    // Lowered by reserveOverflowButton once the overflow button needs room.
    double available = view->availableWidthForButtons();
    const NSRect generic = view->genericButtonRect();
    const bool vertical = view->orientation() == KQTabBarVerticalOrientation;
    const NSInteger minWidth = view->buttonMinWidth();
    // Counts the buttons shown. The check after the loop reads it to force a two-button row.
    size_t visible = vertical ? 0 : 1;
    double total = 0;
    double origin = vertical ? view->topMargin() : 0;
    auto* delegate = view->delegateProtocol();
    auto tabView = view->tabView();

    // Room for the overflow button plus 4 points, and 4 more when no add-tab button follows it.
    auto reserveOverflowButton = [&] {
        available -= view->overflowButtonSize().width + 4;
        if (!view->showAddTabButton()) available -= 4;
    };

    for (size_t i = 0; i < count; ++i) {
        const auto& button = buttons[i];
        // A close button is allowed on the selected tab, or on any tab when background tabs may
        // close. Closing must not be disabled, and the only tab must be allowed to close. The
        // delegate may still suppress an allowed one; an empty answer counts as no.
        const bool may = (view->allowsBackgroundTabClosing() || button->state() == NSOnState) &&
                         !view->disableTabClose() && !(count == 1 && !view->canCloseOnlyTab());
        bool suppress = !may;
        if (may && delegate)
            suppress = delegate->tabViewDisableTabCloseForTabViewItem(tabView.get(), button->tabViewItem().get())
                           .value_or(false);
        // The setter runs only on a change.
        if (button->suppressCloseButton() != suppress) button->setSuppressCloseButton(suppress);

        if (vertical) {
            // Entries here are y origins from the top margin, one generic button height apart. The
            // walk stops at the first button whose bottom would pass the available height.
            if (origin + generic.size.height > view->availableHeightForButtons()) break;
            widths.push_back(origin);
            ++visible;
            origin += generic.size.height;
            continue;
        }

        // Rounded up so the integer sums below see the whole width.
        double width = view->sizeButtonsToFit() ? std::min(button->desiredWidth(), double(view->buttonMaxWidth()))
                                                : double(view->buttonOptimumWidth());
        width = std::ceil(width);

        // Full width is taken only while the running total stays strictly below the room. visible
        // = count records that nothing has overflowed yet.
        if (total + width < available) {
            widths.push_back(width);
            total += width;
            visible = count;
            continue;
        }

        if (!view->useOverflowMenu()) {
            widths.clear();
            // Without an overflow menu every button stays, each at an equal integer share or, when
            // sizing to fit, at its smaller desired width; 500 points over 3 buttons gives shares
            // of 166.
            const NSInteger share = NSInteger(available / double(count));
            for (const auto& b : buttons) {
                const double desired = b->desiredWidth();
                widths.push_back(view->sizeButtonsToFit() && desired < double(share) ? desired : double(share));
            }
            visible = count;
            break;
        }

        if (view->sizeButtonsToFit()) {
            // Counts one point between each pair of widths already taken.
            const NSInteger used = intSum(widths) + (widths.empty() ? 0 : NSInteger(widths.size()) - 1);
            double floor = 0;
            for (double w : widths) floor += std::min(w, double(minWidth));
            // If this button at its minimum (or its smaller width) cannot fit beside the others at
            // theirs, it and the rest overflow. The overflow button's room is reserved, and the
            // gap between what is left and what is used, which may be negative, is spread over the
            // shown widths.
            if (available < std::min(width, double(minWidth)) + floor) {
                reserveOverflowButton();
                spread(widths, NSInteger(available) - used);
                visible = i;
                break;
            }
            widths.push_back(width);
            total = double(used) + width;
            // The total counts a point between buttons, so the widths alone
            // must shrink into the room those points leave.
            const double room = available - (total - double(intSum(widths)));
            // Shrinking to the average first evens the widths. The loop then shrinks toward the
            // smallest width and finally toward the minimum, until the row fits or a round takes
            // nothing.
            const NSInteger average = intSum(widths) / NSInteger(widths.size());
            total -= double(_shrinkWidths(widths, average, room));
            while (total > available) {
                const NSInteger smallest = NSInteger(*std::min_element(widths.begin(), widths.end()));
                NSInteger taken = 0;
                if (smallest > minWidth) taken += _shrinkWidths(widths, smallest, room);
                total -= double(taken);
                if (total > available) {
                    const NSInteger more = _shrinkWidths(widths, minWidth, room);
                    total -= double(more);
                    taken += more;
                }
                if (taken == 0) break;
            }
            // Still too wide after every shrink: the case is logged and the button is kept anyway.
            if (total > available) {
                NSLog("**** -[KQTabBarController _generateWidthsFromAttachedButtons:] This is a failure (available "
                      "%f, total %f, width is %f)"_ns,
                      available, total, width);
                visible = i + 1;
                break;
            }
            // The leftover integer room is spread so the row fills the available width.
            if (total < available) {
                const NSInteger rest = NSInteger(available - total);
                spread(widths, rest);
                total += double(rest);
            }
            visible = i + 1;
            continue;
        }

        // Fixed widths: share the row while each share stays at the minimum.
        visible = i + 1;
        // With 400 points and a minimum of 100, the fourth button (i = 3) still gives shares of
        // 100, but the fifth would give 80.
        const NSInteger share = NSInteger(available / double(i + 1));
        if (share >= minWidth) {
            std::fill(widths.begin(), widths.end(), double(share));
            widths.push_back(double(share));
            continue;
        }
        // A lone tab has nothing to overflow into.
        if (count > 1) reserveOverflowButton();
        // Falls back to sharing among the i buttons before this one, the last of which becomes the
        // overflow button. Failing that, it shrinks them to the minimum; if still too wide, it
        // drops the last and shares among i - 1.
        if (i > 0 && NSInteger(available / double(i)) >= minWidth) {
            std::fill(widths.begin(), widths.end(), double(NSInteger(available / double(i))));
        } else {
            _shrinkWidths(widths, minWidth, available);
            if (!widths.empty() && double(intSum(widths)) > available) {
                widths.pop_back();
                if (i > 1 && NSInteger(available / double(i - 1)) >= minWidth)
                    std::fill(widths.begin(), widths.end(), double(NSInteger(available / double(i - 1))));
            }
        }
        // With no room for even one button, the first shows at the width there is.
        if (widths.empty()) widths.push_back(std::max(0.0, std::floor(available)));
        break;
    }

    // A horizontal bar of two or more buttons where at most one fits still shows the first two.
    // The first gets at most half the room and the second at most the rest, with any slack going
    // to the first: 200 points and desired widths 150 and 60 give {140, 60}.
    if (!vertical && count >= 2 && visible <= 1) {
        const double first = std::min(buttons[0]->desiredWidth(), 0.5 * available);
        const double second = std::min(buttons[1]->desiredWidth(), available - first);
        widths = {first + second < available ? available - second : first, second};
    }
    return widths;
}

// Frames the first n buttons from the widths, wires their actions and tooltips, stows every
// attached button not shown, then hands the rest to listInOverflowMenu.
void KQTabBarController::_setupAttachedButtons(const Buttons& buttons, const std::vector<double>& widths)
{
    auto view = m_tabBarView.get();
    if (!view) {
        m_overflowMenu = nullptr;
        return;
    }
    NSRect cell = view->genericButtonRect();
    const bool vertical = view->orientation() == KQTabBarVerticalOrientation;
    auto* delegate = view->delegateProtocol();
    auto tabView = view->tabView();
    // Only buttons with a width are shown; the others overflow.
    const size_t n = std::min(widths.size(), buttons.size());
    // Hidden tabs' buttons were kept out of the bar; those with room now
    // come back (the dragged one stays out: the bar shows a gap for it).
    for (size_t i = 0; i < n; ++i) view->unstowButton(buttons[i]);
    view->enumerateAttachedButtons(
        buttons, NSMakeRange(0, n),
        KQAttachedButtonsEnumerationUpdateButtonState | KQAttachedButtonsEnumerationUpdateTabStateMask,
        [&](const Ref<KQAttachedTabBarButton>& button, NSUInteger i, const auto&, const auto&, bool*) {
            auto item = button->tabViewItem();
            if (delegate)
                if (auto tip = delegate->tabViewToolTipForTabViewItem(tabView.get(), item.get()))
                    button->setToolTip(*tip);
            button->setTarget(view);
            button->setAction("_didClickTabButton:");
            // A close button that is not displayed loses its target and action, so clicks on it do
            // nothing.
            if (auto close = button->closeButton()) {
                const bool shows = button->shouldDisplayCloseButton();
                close->setTarget(shows ? Id(view) : nullptr);
                close->setAction(shows ? SEL("_didClickCloseButton:") : SEL());
            }
            // A vertical entry is the button's y origin, and the button spans the view's width. A
            // horizontal button sits at the running x, which then advances by its width.
            if (vertical) {
                cell.origin.x = 0;
                cell.origin.y = widths[i];
                cell.size.width = view->frame().size.width;
            } else {
                cell.size.width = widths[i];
            }
            button->setStackingFrame(cell);
            if (!vertical) cell.origin.x += widths[i];
            // Only the last shown button is marked, and only when some buttons do not fit. Each
            // shown button's tab is reported to the delegate as not in the overflow menu.
            button->setIsOverflowButton(i + 1 == widths.size() && widths.size() < buttons.size());
            if (delegate && item) delegate->tabViewTabViewItemIsInOverflowMenu(tabView.get(), item.get(), false);
        });
    // The buttons that do not fit leave the bar; their tabs stay in the tab
    // view and their buttons are kept for the next pass. Only the shown
    // ones are looked at: the others are out already.
    const auto dragged = view->attachedTabBarButtonForDraggedItems();
    // Raw pointers give constant-time lookups while walking the view's attached buttons.
    std::unordered_set<KQAttachedTabBarButton*> shown;
    shown.reserve(n);
    for (size_t i = 0; i < n; ++i) shown.insert(buttons[i].get());
    for (const auto& button : view->attachedButtons())
        if (!shown.count(button.get())) view->stowButton(button);
    // A dragged button that is in this pass's order but was not shown leaves the view's attached
    // buttons.
    if (dragged && !shown.count(dragged.get()) && std::find(buttons.begin(), buttons.end(), dragged) != buttons.end())
        view->removeAttachedButton(dragged, false);
    listInOverflowMenu(buttons, n);
}

// The overflow button's tab and those that do not fit, as the menu will
// list them. A bar of many tabs is laid out far more often than its menu is
// looked at, so the items are made only when it is asked for.
void KQTabBarController::listInOverflowMenu(const Buttons& buttons, size_t shown)
{
    // A new listing makes the menu's items stale, so the next fill rebuilds them.
    m_overflowMenuFilled = false;
    if (shown >= buttons.size()) {
        m_overflowMenu = nullptr;
        m_listed.clear();
        return;
    }
    // Kept as it is, or lengthened, when the layout lists the same buttons
    // (with more after them, as when tabs are added): a bar of many tabs
    // does not take a reference to each of them again.
    const auto from = buttons.begin() + std::ptrdiff_t(shown > 0 ? shown - 1 : 0);
    const size_t count = size_t(buttons.end() - from);
    const auto sameButtons = [&] {
        const Ref<KQAttachedTabBarButton>* listed = m_listed.data();
        const Ref<KQAttachedTabBarButton>* laid = &*from;
        for (size_t k = 0, n = m_listed.size(); k < n; ++k)
            if (listed[k].get() != laid[k].get()) return false;
        return true;
    };
    // The size check comes first, so sameButtons never reads past the laid-out range. Listed {C,
    // D} with laid {C, D, E} appends only E.
    if (count >= m_listed.size() && sameButtons()) {
        m_listed.insert(m_listed.end(), from + std::ptrdiff_t(m_listed.size()), buttons.end());
    } else {
        m_listed.assign(from, buttons.end());
    }
    if (!m_overflowMenu) {
        // Made on the first overflow and kept across listings. The controller is its delegate,
        // which gets the item count and triggers the fill.
        m_overflowMenu = NSMenu::menuWithTitle(""_ns);
        m_overflowMenu->addItemWithTitle(""_ns, SEL(), ""_ns);  // the pull-down's title item
        m_overflowMenu->setDelegate(Ref<NSObject>(this));
    }
    auto view = m_tabBarView.get();
    auto* delegate = view ? view->delegateProtocol() : nullptr;
    if (!delegate) return;
    auto tabView = view->tabView();
    // Each listed tab, the overflow button's included, is reported to the delegate as in the
    // overflow menu.
    for (const auto& button : m_listed)
        if (auto item = button->tabViewItem())
            delegate->tabViewTabViewItemIsInOverflowMenu(tabView.get(), item.get(), true);
}

Ref<NSMenu> KQTabBarController::overflowMenu()
{
    // Returns null when every button fits.
    fillOverflowMenu();
    return m_overflowMenu;
}

void KQTabBarController::fillOverflowMenu()
{
    // Fills at most once per listing.
    if (!m_overflowMenu || m_overflowMenuFilled) return;
    m_overflowMenuFilled = true;
    while (m_overflowMenu->numberOfItems() > 1) m_overflowMenu->removeItemAtIndex(m_overflowMenu->numberOfItems() - 1);
    auto view = m_tabBarView.get();
    for (const auto& button : m_listed) {
        auto title = button->title();
        auto menuItem = m_overflowMenu->addItemWithTitle(
            NSStringFoundationExt::stringWithEllipsisByTruncatingToLength(title ? title : ""_ns, 60),
            "_overflowMenuAction:", ""_ns);
        menuItem->setTarget(view);
        menuItem->setRepresentedObject(button->tabViewItem());
    }
}

// Fills first so the listed items come before this one. The next fill after a new listing rebuilds
// the menu, and this item is not kept then.
void KQTabBarController::_addItemToOverflowMenu(const Ref<NSTabViewItem>& item, const Ref<NSString>& title)
{
    auto view = m_tabBarView.get();
    if (!m_overflowMenu) {
        m_overflowMenu = NSMenu::menuWithTitle(""_ns);
        m_overflowMenu->addItemWithTitle(""_ns, SEL(), ""_ns);  // the pull-down's title item
        m_overflowMenu->setDelegate(Ref<NSObject>(this));
    }
    fillOverflowMenu();
    auto menuItem = m_overflowMenu->addItemWithTitle(
        NSStringFoundationExt::stringWithEllipsisByTruncatingToLength(title ? title : ""_ns, 60),
        "_overflowMenuAction:", ""_ns);
    menuItem->setTarget(view);
    menuItem->setRepresentedObject(item);
    if (!view) return;
    if (auto* d = view->delegateProtocol(); d && item)
        d->tabViewTabViewItemIsInOverflowMenu(view->tabView().get(), item.get(), true);
}

std::optional<NSInteger> KQTabBarController::numberOfItemsInMenu(NSMenu* menu)
{
    // Filling here gives the count the menu asks for before it opens.
    if (menu && menu == m_overflowMenu.get()) {
        fillOverflowMenu();
        return menu->numberOfItems();
    }
    NSLog("Warning: Unexpected menu delegate call for menu %@"_ns, Id(menu));
    return 0;
}

bool KQTabBarController::menuUpdateItemAtIndexShouldCancel(NSMenu* menu, NSMenuItem* item, NSInteger, bool)
{
    if (!menu || menu != m_overflowMenu.get() || !item) return true;
    auto tabItem = dynamic_ref_cast<NSTabViewItem>(item->representedObject());
    Id identifier = tabItem ? tabItem->identifier() : nullptr;
    // The image is set only when the tab's identifier answers icon, by selector or by property.
    // Every path returns true.
    if (identifier && (identifier->respondsToSelector("icon") || identifier->realClass().propertyFor("icon")))
        item->setImage(dynamic_ref_cast<NSImage>(identifier->valueForKey("icon"_ns)));
    return true;
}
