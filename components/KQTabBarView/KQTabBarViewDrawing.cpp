// The bar's drawing: the style draws what it implements, the bar the rest.
#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSStringDrawing.h"
#include "KQTabBarView/KQTabBarView.h"

// If the style reports that it drew the whole bar, nothing else is drawn; otherwise the bezel
// comes first, then button bezels, then the interior, each painting over the one before.
void KQTabBarView::drawRect(const NSRect& rect)
{
    if (auto* s = styleProtocol(); s && s->drawTabBarViewInRect(this, rect)) return;
    drawBezelInRect(rect);
    // A bar less than 2 points tall gets only its bezel.
    if (frame().size.height < 2) return;
    drawButtonBezelsInRect(rect);
    drawInteriorInRect(rect);
}

void KQTabBarView::drawBezelInRect(const NSRect& rect)
{
    if (auto* s = styleProtocol()) s->drawBezelOfTabBarViewInRect(this, rect);
}

void KQTabBarView::drawButtonBezelsInRect(const NSRect& rect)
{
    // The style may draw every button bezel itself; otherwise the bar passes each button to the
    // style in layout order.
    if (auto* s = styleProtocol(); s && s->drawButtonBezelsOfTabBarViewInRect(this, rect)) return;
    auto buttons = orderedAttachedButtons();
    // The selected index is the first button in the on state, or NSNotFound when none is on, and
    // goes to the style unchanged.
    NSUInteger selected = NSNotFound;
    for (NSUInteger i = 0; i < buttons.size(); ++i)
        if (buttons[i]->state() == NSOnState) {
            selected = i;
            break;
        }
    for (NSUInteger i = 0; i < buttons.size(); ++i) {
        // Saving and restoring around each button keeps graphics-state changes made while drawing
        // one button from affecting the next.
        NSGraphicsContext::saveGraphicsState();
        drawBezelOfButton(buttons[i], i, buttons, selected, rect);
        NSGraphicsContext::restoreGraphicsState();
    }
    // The overflow button's bezel is drawn after the tabs and only while that button is visible.
    if (m_overflowPopUpButton && !m_overflowPopUpButton->isHidden())
        drawBezelOfOverflowButton(m_overflowPopUpButton, rect);
}

void KQTabBarView::drawBezelOfButton(const Ref<KQAttachedTabBarButton>& button, NSUInteger index,
                                     const std::vector<Ref<KQAttachedTabBarButton>>& buttons, NSUInteger selectedIndex,
                                     const NSRect& rect)
{
    auto* s = styleProtocol();
    if (!s) return;
    // The buttons are copied into a fresh NSMutableArray on every call because the style's method
    // takes an array.
    auto list = NSMutableArray::array();
    for (auto& b : buttons) list->addObject(b);
    s->drawBezelOfButtonAtIndexInButtonsIndexOfSelectedButtonTabBarViewInRect(button.get(), index, list.get(),
                                                                              selectedIndex, this, rect);
}

void KQTabBarView::drawBezelOfOverflowButton(const Ref<NSPopUpButton>& button, const NSRect& rect)
{
    if (auto* s = styleProtocol()) s->drawBezelOfOverflowButtonOfTabBarViewInRect(button.get(), this, rect);
}

// Without a tab view the bar says so, as a placeholder.
void KQTabBarView::drawInteriorInRect(const NSRect& rect)
{
    if (auto* s = styleProtocol(); s && s->drawInteriorOfTabBarViewInRect(this, rect)) return;
    // The placeholder text appears only when no tab view is bound.
    if (m_tabView) return;
    auto attributes = NSDictionary::dictionaryWithEntries(
        {{NSFontAttributeName, NSFont::systemFontOfSize(11)},
         {NSForegroundColorAttributeName, NSColor::colorWithCalibratedWhite(0.4, 1.0)}});
    auto text = "No tab view"_ns;
    const NSSize size = NSStringExt::sizeWithAttributes(text, attributes);
    const NSRect b = bounds();
    // The text is centred in the bounds: text measuring 60 by 14 in bounds of 200 by 22 is drawn
    // at (70, 4).
    NSStringExt::drawAtPoint(text, NSMakePoint(NSMidX(b) - size.width / 2, NSMidY(b) - size.height / 2), attributes);
}
