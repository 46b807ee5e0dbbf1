/*
 * Runs the delegate's part of a menu update: the menu is resized to the count the delegate gives,
 * then each item is offered to it in order until it answers NO or stops being the delegate.
 */
#include "AppKit/NSMenu.h"
#include "AppKit/NSMenuDelegate.h"

// The delegate's turn in NSMenu::update.

void NSMenu::updateFromDelegate()
{
    Id owner = m_delegate.get();
    auto* delegate = dynamic_cast<NSMenuDelegate*>(owner.get());
    if (!delegate) return;
    // Holds a reference to the menu while the delegate's callbacks run.
    Ref<NSMenu> self(this);
    const std::optional<NSInteger> count = delegate->numberOfItemsInMenu(this);
    if (!count || *count < 0) return;
    while (numberOfItems() > *count) removeItemAtIndex(numberOfItems() - 1);
    while (numberOfItems() < *count) addItem(NSMenuItem::itemWithTitle(""_ns, {}, ""_ns));
    for (NSInteger i = 0; i < *count && i < numberOfItems(); ++i) {
        auto item = m_items[size_t(i)];  // kept: the delegate may remove it
        if (!delegate->menuUpdateItemAtIndexShouldCancel(this, item.get(), i, false)) break;
        if (m_delegate.get() != owner) break;  // the delegate stepped down
    }
}
