/*
 * Implements the Metal style's answers to the tab bar's style queries: margins, images, title and
 * counter strings, text and dragging rectangles, and the drawing of the bar, tab and overflow
 * bezels. Close-button images load from the tab bar view's bundle at init and are archived with
 * keyed coding. The counter attributes are rebuilt rather than archived. Tab bezels, and the
 * overflow bezel beside a selected last tab, go through _drawBezelInRect, which draws either the
 * selected card outline or an unselected tab's dividers. A null tab bar view counts as horizontal.
 */
#include "KQTabBarView/KQMetalTabStyle.h"

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSFontManager.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSParagraphStyle.h"
#include "AppKit/NSShadow.h"
#include "AppKit/NSToolbar.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"
#include "KQTabBarView/KQTabBarView.h"
#include "KQTabBarView/NSBezierPath+KQTabBarViewExtensions.h"

NS_CLASS_DEFINE(KQMetalTabStyle)

namespace {

bool isVertical(KQTabBarView* view) { return view && view->orientation() == KQTabBarVerticalOrientation; }

Ref<NSParagraphStyle> titleParagraphStyle()
{
    // Built once, on the first call, and held through a heap pointer that is never deleted, so
    // every call returns the same style object.
    static auto* style = [] {
        auto s = dynamic_ref_cast<NSMutableParagraphStyle>(NSParagraphStyle::defaultParagraphStyle()->mutableCopy());
        s->setLineBreakMode(NSLineBreakByTruncatingTail);
        s->setAlignment(NSTextAlignmentCenter);
        return new Ref<NSParagraphStyle>(s);
    }();
    return *style;
}

void fillWash(const NSRect& r)
{
    NSColor::colorWithCalibratedWhite(0, 0.1)->set();
    // Source-atop darkens only what is already drawn, leaving transparent pixels transparent.
    NSRectFillUsingOperation(r, NSCompositeSourceAtop);
}

}  // namespace

Ref<NSImage> KQMetalTabStyle::imageNamed(const char* name)
{
    auto bundle = KQTabBarView::bundle();
    // Without a tab bar view bundle, no lookup happens and the result is nil.
    auto path = bundle ? bundle->pathForImageResource(NSString::stringWithUTF8String(name)) : nullptr;
    return path ? NSImage::initByReferencingFile(path) : nullptr;
}

Id KQMetalTabStyle::init()
{
    // Images absent from the bundle stay nil, and closeButtonImageOfTypeForTabCell later hands
    // them out as nil.
    m_metalCloseButton = imageNamed("TabClose_Front");
    m_metalCloseButtonDown = imageNamed("TabClose_Front_Pressed");
    m_metalCloseButtonOver = imageNamed("TabClose_Front_Rollover");
    m_metalCloseDirtyButton = imageNamed("TabClose_Dirty");
    m_metalCloseDirtyButtonDown = imageNamed("TabClose_Dirty_Pressed");
    m_metalCloseDirtyButtonOver = imageNamed("TabClose_Dirty_Rollover");
    makeCounterAttributes();
    return Ref<NSObject>(this);
}

void KQMetalTabStyle::makeCounterAttributes()
{
    // Counters draw in bold 11-point Helvetica, white at 85% opacity.
    auto font = NSFontManager::sharedFontManager()->convertFontToHaveTrait(NSFont::fontWithName("Helvetica"_ns, 11),
                                                                           NSBoldFontMask);
    m_objectCountStringAttributes = NSDictionary::dictionaryWithEntries(
        {{NSFontAttributeName, font},
         {NSForegroundColorAttributeName, NSColor::whiteColor()->colorWithAlphaComponent(0.85)}});
}

// --- Geometry ---

std::optional<CGFloat> KQMetalTabStyle::leftMarginForTabBarView(KQTabBarView* view)
{
    // Horizontal bars get 10-point side margins and no top margin; vertical bars get the reverse,
    // as the next two methods also do.
    return isVertical(view) ? 0 : 10;
}
std::optional<CGFloat> KQMetalTabStyle::rightMarginForTabBarView(KQTabBarView* view)
{
    return isVertical(view) ? 0 : 10;
}
std::optional<CGFloat> KQMetalTabStyle::topMarginForTabBarView(KQTabBarView* view) { return isVertical(view) ? 10 : 0; }

bool KQMetalTabStyle::updateAddButtonOfTabBarView(KQRolloverButton* button, KQTabBarView*)
{
    // Loaded once for every Metal style and kept.
    static auto* normal = new Ref<NSImage>(imageNamed("TabNewMetal"));
    static auto* pressed = new Ref<NSImage>(imageNamed("TabNewMetalPressed"));
    static auto* rollover = new Ref<NSImage>(imageNamed("TabNewMetalRollover"));
    // The first call loads the three images even when there is no button, and the method returns
    // true in both cases.
    if (!button) return true;
    button->setImage(*normal);
    button->setAlternateImage(*pressed);
    button->setRolloverImage(*rollover);
    return true;
}

std::optional<Ref<NSImage>> KQMetalTabStyle::closeButtonImageOfTypeForTabCell(NSUInteger type, KQTabBarButtonCell*)
{
    switch (type) {
    case KQCloseButtonImageTypeStandard: return m_metalCloseButton;
    case KQCloseButtonImageTypeRollover: return m_metalCloseButtonOver;
    case KQCloseButtonImageTypePressed: return m_metalCloseButtonDown;
    case KQCloseButtonImageTypeDirty: return m_metalCloseDirtyButton;
    case KQCloseButtonImageTypeDirtyRollover: return m_metalCloseDirtyButtonOver;
    case KQCloseButtonImageTypeDirtyPressed: return m_metalCloseDirtyButtonDown;
    // Unknown types return an engaged optional that holds a null image, not nullopt.
    default: return Ref<NSImage>();
    }
}

std::optional<Ref<NSAttributedString>> KQMetalTabStyle::attributedObjectCountStringValueForTabCell(
    KQTabBarButtonCell* cell)
{
    // Signed, as the cell's own counter: a negative count reads as itself.
    auto text = NSString::stringWithFormat("%ld"_ns, long(cell ? cell->objectCount() : 0));
    // A null cell shows "0".
    return NSAttributedString::initWithString(text, m_objectCountStringAttributes);
}

std::optional<Ref<NSAttributedString>> KQMetalTabStyle::attributedStringValueForTabCell(KQTabBarButtonCell* cell)
{
    if (!cell) return std::nullopt;
    auto shadow = NSShadow::shadow();
    // Lit tabs, selected or hovered, get a white shadow at 0.8 alpha and other tabs one at 0.5.
    // The shadow is offset by -1 in y and blurred by 1 point.
    const bool lit = cell->state() == NSOnState || cell->mouseHovered();
    shadow->setShadowColor(NSColor::colorWithCalibratedWhite(1.0, lit ? 0.8 : 0.5));
    shadow->setShadowOffset(NSMakeSize(0, -1));
    shadow->setShadowBlurRadius(1.0);
    auto attributes = NSDictionary::dictionaryWithEntries(
        {{NSFontAttributeName, NSFont::boldSystemFontOfSize(11)},
         {NSForegroundColorAttributeName, NSColor::textColor()->colorWithAlphaComponent(0.75)},
         {NSShadowAttributeName, shadow},
         {NSParagraphStyleAttributeName, titleParagraphStyle()}});
    return NSAttributedString::initWithString(cell->title(), attributes);
}

std::optional<NSRect> KQMetalTabStyle::drawingRectForBoundsOfTabCell(const NSRect& bounds, KQTabBarButtonCell* cell)
{
    auto view = cell ? cell->tabBarView() : nullptr;
    // Example: bounds 0,0,100,22 give 6,1,88,17 for a selected tab in a horizontal bar (inset 6
    // sideways, y+1, height-5), and 6,3,88,15 otherwise (inset 6 and 3, then height-1).
    if (!isVertical(view.get()) && cell && cell->state() == NSOnState) {
        NSRect r = NSInsetRect(bounds, 6, 0);
        r.origin.y += 1;
        r.size.height -= 5;
        return r;
    }
    NSRect r = NSInsetRect(bounds, 6, 3);
    r.size.height -= 1;
    return r;
}

std::optional<NSRect> KQMetalTabStyle::draggingRectForTabButtonOfTabBarView(KQAttachedTabBarButton* button,
                                                                            KQTabBarView* view)
{
    // Returning nullopt leaves the button to use its frame. Otherwise the result starts from the
    // stacking frame widened by one point; for example, a selected horizontal tab with stacking
    // frame 0,0,100,22 drags as 0,0,101,20.
    if (!button) return std::nullopt;
    NSRect r = button->stackingFrame();
    r.size.width += 1;
    if (button->state() == NSOnState) {
        if (isVertical(view)) {
            r.origin.x += 2;
            r.origin.y -= 1;
            r.size.width -= 3;
            r.size.height += 1;
        } else {
            r.size.height -= 2;
        }
    } else if (isVertical(view)) {
        r.origin.x -= 1;
    }
    return r;
}

// --- Drawing ---

bool KQMetalTabStyle::_shouldDrawHorizontalTopBorderLineInView(NSView* view) const
{
    // Any missing link (view, window or toolbar) means no top line.
    auto window = view ? view->window() : nullptr;
    auto toolbar = window ? window->toolbar() : nullptr;
    return toolbar && toolbar->isVisible() && !toolbar->showsBaselineSeparator();
}

void KQMetalTabStyle::_drawBezelInRect(const NSRect& r, NSUInteger mask, KQAttachedTabBarButton* b, KQTabBarView* view)
{
    if (!b) return;
    const CGFloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    const uint64_t state = b->tabState();
    const bool on = b->state() == NSOnState;
    NSGraphicsContext::saveGraphicsState();
    auto line = NSColor::darkGrayColor();
    // The selected tab fills its shape with the window background, then rebuilds the same shape
    // without KQBezierPathFill and strokes it in dark gray. Vertical bars use a rounded box of
    // radius 5; horizontal bars use a card of radius 3.
    if (on) {
        auto build = isVertical(view) ? &NSBezierPathKQTabBarViewExt::bezierPathWithRoundedRect
                                      : &NSBezierPathKQTabBarViewExt::bezierPathWithCardInRect;
        const CGFloat radius = isVertical(view) ? 5 : 3;
        NSColor::windowBackgroundColor()->set();
        build(r, radius, mask | KQBezierPathFill)->fill();
        auto outline = build(r, radius, mask & ~NSUInteger(KQBezierPathFill));
        outline->setLineWidth(1);
        line->set();
        outline->stroke();
        NSGraphicsContext::restoreGraphicsState();
        // Restoring before the early return keeps the saved graphics state balanced.
        return;
    }
    if (b->mouseHovered()) fillWash(r);
    auto path = NSBezierPath::bezierPath();
    const bool neighbourSelected = state & KQTabRightNeighbourSelected;
    const bool neighbourMoving = state & (KQTabRightNeighbourSliding | KQTabRightNeighbourIsDropDestination);
    // Drawn only when the button wants a right divider and the right neighbour is not selected, or
    // that neighbour is sliding or is the drop destination.
    const bool rightDivider = b->shouldDisplayRightDivider() && (!neighbourSelected || neighbourMoving);
    if (isVertical(view)) {
        // In a vertical bar, dividers run across the tab. The left divider, or the first tab's
        // edge when there is no previous button, lies along y; the right divider lies along y+h.
        if (b->shouldDisplayLeftDivider() || (state & KQTabNoPreviousButton)) {
            path->moveToPoint(NSMakePoint(x, y));
            path->lineToPoint(NSMakePoint(x + w, y));
        }
        if (rightDivider) {
            path->moveToPoint(NSMakePoint(x, y + h));
            path->lineToPoint(NSMakePoint(x + w, y + h));
        }
    } else {
        // The top line is checked against the button's own window and toolbar.
        if (_shouldDrawHorizontalTopBorderLineInView(b)) {
            path->moveToPoint(NSMakePoint(x, y));
            path->lineToPoint(NSMakePoint(x + w, y));
        }
        if (rightDivider) {
            path->moveToPoint(NSMakePoint(x + w, y));
            path->lineToPoint(NSMakePoint(x + w, y + h));
        }
        if (b->shouldDisplayLeftDivider()) {
            path->moveToPoint(NSMakePoint(x, y));
            path->lineToPoint(NSMakePoint(x, y + h));
        }
    }
    line->set();
    path->setLineWidth(1);
    path->stroke();
    NSGraphicsContext::restoreGraphicsState();
}

bool KQMetalTabStyle::drawBezelOfTabCellWithFrameInView(KQTabBarButtonCell* cell, const NSRect& f, NSView* controlView)
{
    auto* button = dynamic_cast<KQAttachedTabBarButton*>(controlView);
    // Only attached buttons are drawn; other views and a null cell still get true.
    if (!cell || !button) return true;
    auto bar = button->enclosingTabBarView();
    // A sliding button is drawn as an ordinary tab even when it is the overflow button.
    const bool overflow = button->isOverflowButton() && !button->isSliding();
    NSGraphicsContext::saveGraphicsState();
    NSRect r;
    NSUInteger mask = 0x100f;
    // Half-point offsets place the 1-point strokes on pixel centres. A selected horizontal tab
    // also gives up 2.5 points of height, and an overflow tab is widened by half a point.
    if (cell->state() == NSOnState && isVertical(bar.get())) {
        r = NSMakeRect(f.origin.x + 2.5, f.origin.y + 0.5, f.size.width - 2.5, f.size.height - 1);
        mask = 0x1;
    } else {
        if (cell->state() == NSOnState)
            r = NSMakeRect(f.origin.x + 0.5, f.origin.y, f.size.width - 1, f.size.height - 2.5);
        else r = NSMakeRect(f.origin.x + 0.5, f.origin.y + 0.5, f.size.width - 1, f.size.height - 1);
        if (overflow) {
            r.size.width += 0.5;
            mask = 0x1001;
        }
    }
    _drawBezelInRect(r, mask, button, bar.get());
    NSGraphicsContext::restoreGraphicsState();
    return true;
}

bool KQMetalTabStyle::drawBezelOfTabBarViewInRect(KQTabBarView* view, const NSRect&)
{
    if (!view) return true;
    // A vertical bar narrower than 2 points draws nothing.
    if (isVertical(view) && view->frame().size.width < 2) return true;
    const NSRect b = view->bounds();
    NSGraphicsContext::saveGraphicsState();
    // Antialiasing is turned off inside the saved state, keeping the hairlines sharp, and comes
    // back when the state is restored.
    if (auto context = NSGraphicsContext::currentContext()) context->setShouldAntialias(false);
    // The wash is 20% black while the window is active and 10% otherwise.
    NSColor::colorWithCalibratedWhite(0, view->isWindowActive() ? 0.2 : 0.1)->set();
    NSRectFillUsingOperation(b, NSCompositeSourceAtop);
    NSColor::darkGrayColor()->set();
    const CGFloat x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    // Vertical bars draw both side edges. Horizontal bars draw a line at y+h-0.5 and, under a
    // toolbar without a baseline separator, another at y+0.5.
    if (isVertical(view)) {
        NSBezierPath::strokeLineFromPoint(NSMakePoint(x, y + 0.5), NSMakePoint(x, y + h + 0.5));
        NSBezierPath::strokeLineFromPoint(NSMakePoint(x + w, y + 0.5), NSMakePoint(x + w, y + h + 0.5));
    } else {
        if (_shouldDrawHorizontalTopBorderLineInView(view))
            NSBezierPath::strokeLineFromPoint(NSMakePoint(x, y + 0.5), NSMakePoint(x + w, y + 0.5));
        NSBezierPath::strokeLineFromPoint(NSMakePoint(x, y + h - 0.5), NSMakePoint(x + w, y + h - 0.5));
    }
    NSGraphicsContext::restoreGraphicsState();
    return true;
}

bool KQMetalTabStyle::drawBezelOfOverflowButtonOfTabBarViewInRect(NSPopUpButton* button, KQTabBarView* view,
                                                                  const NSRect&)
{
    if (!button || !view) return true;
    auto last = view->lastAttachedButton();
    // Nothing is drawn for a vertical bar, when there is no last attached button, or while that
    // button slides.
    if (!last || last->isSliding() || isVertical(view)) return true;
    const NSRect o = button->frame();
    // A selected last tab's card is drawn across the overflow button's frame, widened by 4.5
    // points, using the last button's state and dividers.
    if (last->state() == NSOnState) {
        _drawBezelInRect(NSMakeRect(o.origin.x, o.origin.y, o.size.width + 4.5, o.size.height - 2.5), 0x1002,
                         last.get(), view);
        return true;
    }
    const NSRect r = NSMakeRect(o.origin.x, o.origin.y + 0.5, o.size.width + 4.5, o.size.height - 1);
    // The wash follows the last button's hover, and the right-edge line is drawn only when the bar
    // shows its add-tab button.
    if (last->mouseHovered()) fillWash(r);
    if (view->showAddTabButton()) {
        NSColor::darkGrayColor()->set();
        NSBezierPath::strokeLineFromPoint(NSMakePoint(NSMaxX(r), r.origin.y), NSMakePoint(NSMaxX(r), NSMaxY(r)));
    }
    return true;
}

// --- Archiving ---

void KQMetalTabStyle::encodeWithCoder(NSCoder* coder) const
{
    // A non-keyed coder gets nothing written, and the counter attributes are never archived.
    if (!coder || !coder->allowsKeyedCoding()) return;
    coder->encodeObject(m_metalCloseButton, "metalCloseButton"_ns);
    coder->encodeObject(m_metalCloseButtonDown, "metalCloseButtonDown"_ns);
    coder->encodeObject(m_metalCloseButtonOver, "metalCloseButtonOver"_ns);
    coder->encodeObject(m_metalCloseDirtyButton, "metalCloseDirtyButton"_ns);
    coder->encodeObject(m_metalCloseDirtyButtonDown, "metalCloseDirtyButtonDown"_ns);
    coder->encodeObject(m_metalCloseDirtyButtonOver, "metalCloseDirtyButtonOver"_ns);
}

// A decoded style also gets the counter attributes init makes, so that its
// counters draw as a new style's do.
Id KQMetalTabStyle::initWithCoder(NSCoder* coder)
{
    if (!coder || !coder->allowsKeyedCoding()) return Ref<NSObject>(this);
    auto image = [coder](const char* key) {
        // Objects of another class decode as nil.
        return dynamic_ref_cast<NSImage>(coder->decodeObjectForKey(NSString::stringWithUTF8String(key)));
    };
    m_metalCloseButton = image("metalCloseButton");
    m_metalCloseButtonDown = image("metalCloseButtonDown");
    m_metalCloseButtonOver = image("metalCloseButtonOver");
    m_metalCloseDirtyButton = image("metalCloseDirtyButton");
    m_metalCloseDirtyButtonDown = image("metalCloseDirtyButtonDown");
    m_metalCloseDirtyButtonOver = image("metalCloseDirtyButtonOver");
    makeCounterAttributes();
    return Ref<NSObject>(this);
}
