/*
 * A view that fills and borders itself with the theme named by its theme key, and falls back to
 * plain view drawing when no theme is found. Whether it looks active depends on an isActive flag
 * and, when m_respectWindowState is set, on whether its window is main. The flag can be set
 * directly or through a hand-built isActive binding observed with KVO. Main-window changes are
 * tracked through notifications registered once the view is in a window. stateMask folds these
 * into 0 or the theme's inactive state, and drawRect uses that to pick a gradient or fill and then
 * strokes the border sides chosen by the side mask. Waking from a nib or gaining a subview also
 * gives descendant control cells a dark background style under a dark theme.
 */
#include "ZAKAppKit/ZAKTBorderedView/ZAKTBorderedView.h"

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSCell.h"
#include "AppKit/NSControl.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSKeyValueBinding.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSValueTransformer.h"
#include "ZAKAppKit/ZAKThemes/ZAKThemedCellDrawing.h"
#include "ZAKAppKit/ZAKViewExtensions/NSView+ZAKNSViewExtension.h"

NS_CLASS_DEFINE(ZAKTBorderedView)

namespace {

// Archive key for the theme key, the only property encoded besides the view's own keys.
const Ref<NSString> kThemeKey = "themeKey"_ns;
// The one binding name this class handles itself; every other name goes to NSView.
const Ref<NSString> kIsActive = "isActive"_ns;
// Tells the view's own observation of the bound key path from its superclass's.
int kIsActiveContext;

// Bits of m_borderSides; in drawRect, Top is the largest-y edge and Bottom the smallest-y edge.
enum Side : NSUInteger { Left = 1, Right = 2, Top = 4, Bottom = 8 };

// Numbers and strings give their boolValue; any other value, nil included, counts as false.
bool truth(const Id& value)
{
    if (auto n = dynamic_ref_cast<NSNumber>(value)) return n->boolValue();
    if (auto s = dynamic_ref_cast<NSString>(value)) return s->boolValue();
    return false;
}

}

// Lists isActive among the bindings the class exposes.
void ZAKTBorderedView::initialize() { exposeBinding<ZAKTBorderedView>(kIsActive); }

void ZAKTBorderedView::describeClass(NSClassMembers<ZAKTBorderedView>& m)
{
    m.action("_updateWindowState:", &ZAKTBorderedView::_updateWindowState);
    m.property("isActive", &ZAKTBorderedView::isActive, &ZAKTBorderedView::setActive);
    m.property("themeKey", &ZAKTBorderedView::themeKey, &ZAKTBorderedView::setThemeKey);
}

Ref<NSView> ZAKTBorderedView::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    // Views made in code start active; views decoded by initWithCoder start inactive.
    m_isActive = true;
    return this;
}

void ZAKTBorderedView::setThemeKey(const Ref<NSString>& key)
{
    // Copied so a caller later changing a mutable string cannot change the key.
    m_themeKey = key ? static_ref_cast<NSString>(key->copy()) : nullptr;
}

// --- The isActive binding ---

void ZAKTBorderedView::bind(const Ref<NSString>& binding, const Id& observable, const Ref<NSString>& keyPath,
                            const Ref<NSDictionary>& options)
{
    // Other bindings are handled by NSView, but the view still redraws after any bind.
    if (!binding || !binding->isEqualToString(kIsActive)) {
        NSView::bind(binding, observable, keyPath, options);
        return setNeedsDisplay(true);
    }
    // Binding again replaces the earlier binding.
    if (m_isActiveBindingObservedObject) unbind(kIsActive);
    // Kept so unbind can remove the observer from the same object and key path, and so
    // infoForBinding can report them.
    m_isActiveBindingObservedObject = observable;
    m_isActiveBindingKeyPath = keyPath ? static_ref_cast<NSString>(keyPath->copy()) : nullptr;
    m_isActiveBindingOptions = options ? static_ref_cast<NSDictionary>(options->copy()) : nullptr;
    // The Initial option delivers the current value at once, so the flag matches the model before
    // any change. The private context lets the handler recognise these callbacks.
    if (observable && keyPath)
        observable->addObserver(Id(this), keyPath, NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial,
                                &kIsActiveContext);
    setNeedsDisplay(true);
}

void ZAKTBorderedView::unbind(const Ref<NSString>& binding)
{
    if (!binding || !binding->isEqualToString(kIsActive)) {
        NSView::unbind(binding);
        return setNeedsDisplay(true);
    }
    // An observer was added only when both object and key path were given, so removal needs both
    // too.
    if (m_isActiveBindingObservedObject && m_isActiveBindingKeyPath)
        m_isActiveBindingObservedObject->removeObserver(Id(this), m_isActiveBindingKeyPath, &kIsActiveContext);
    m_isActiveBindingObservedObject = nullptr;
    m_isActiveBindingKeyPath = nullptr;
    m_isActiveBindingOptions = nullptr;
    setNeedsDisplay(true);
}

Ref<NSDictionary> ZAKTBorderedView::infoForBinding(const Ref<NSString>& binding) const
{
    if (!binding || !binding->isEqualToString(kIsActive)) return NSView::infoForBinding(binding);
    // nil means isActive is not bound.
    if (!m_isActiveBindingObservedObject) return nullptr;
    auto info = NSMutableDictionary::dictionary();
    info->setObject(m_isActiveBindingObservedObject, NSObservedObjectKey);
    if (m_isActiveBindingKeyPath) info->setObject(m_isActiveBindingKeyPath, NSObservedKeyPathKey);
    // Always carries an options entry, an empty dictionary when the binding had none.
    info->setObject(m_isActiveBindingOptions ? m_isActiveBindingOptions : NSDictionary::dictionary(), NSOptionsKey);
    return info;
}

void ZAKTBorderedView::observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                                   const Ref<NSDictionary>& change, void* context)
{
    // Callbacks with another context or another key path belong to the superclass.
    if (context != &kIsActiveContext || !keyPath || !m_isActiveBindingKeyPath ||
        !keyPath->isEqualToString(m_isActiveBindingKeyPath))
        return NSView::observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, context);
    auto kind = change ? dynamic_ref_cast<NSNumber>(change->objectForKey(NSKeyValueChangeKindKey)) : nullptr;
    // Only setting changes update the flag; insertion, removal and replacement kinds are ignored.
    // The initial callback also has the setting kind.
    if (!kind || kind->unsignedIntegerValue() != NSKeyValueChangeSetting) return;
    // The value is read again from the observed object rather than taken from the change
    // dictionary.
    Id value = m_isActiveBindingObservedObject ? m_isActiveBindingObservedObject->valueForKeyPath(keyPath) : nullptr;
    // No selection makes the view inactive directly, before any transformer is applied.
    if (value.get() == NSNoSelectionMarker.get()) {
        m_isActive = false;
        return setNeedsDisplay(true);
    }
    // Anything but a number leaves the flag as it is.
    if (!dynamic_ref_cast<NSNumber>(value)) return;
    Ref<NSValueTransformer> transformer;
    // A transformer registered under the named option wins; otherwise a transformer object stored
    // under the other option is used.
    if (m_isActiveBindingOptions) {
        if (auto name =
                dynamic_ref_cast<NSString>(m_isActiveBindingOptions->objectForKey(NSValueTransformerNameBindingOption)))
            transformer = NSValueTransformer::valueTransformerForName(name);
        if (!transformer)
            transformer = dynamic_ref_cast<NSValueTransformer>(
                m_isActiveBindingOptions->objectForKey(NSValueTransformerBindingOption));
    }
    if (transformer) value = transformer->transformedValue(value);
    // With a negating transformer, a YES from the model becomes NO and the view draws inactive.
    m_isActive = truth(value);
    setNeedsDisplay(true);
}

// --- The window's main state ---

void ZAKTBorderedView::stopObservingWindows()
{
    // The flag makes removal run only after a registration, so repeated calls do nothing.
    if (!m_observesWindow) return;
    // Removes this view from every notification at the default centre, not only the two window
    // ones.
    NSNotificationCenter::defaultCenter()->removeObserver(Id(this));
    m_observesWindow = false;
}

// Dropping the registrations before the move keeps the old window's notifications from reaching
// the view.
void ZAKTBorderedView::viewWillMoveToWindow(const Ref<NSWindow>&) { stopObservingWindows(); }

// Only a view in a window observes: without one, a nil object would match
// every window's notifications.
void ZAKTBorderedView::viewDidMoveToWindow()
{
    // Clears any earlier registration so a repeated call does not register twice.
    stopObservingWindows();
    auto w = window();
    if (!w) return;
    auto centre = NSNotificationCenter::defaultCenter();
    centre->addObserver(Id(this),
                        "_updateWindowState:", NSString::stringWithUTF8String(NSWindowDidBecomeMainNotification), w);
    centre->addObserver(Id(this),
                        "_updateWindowState:", NSString::stringWithUTF8String(NSWindowDidResignMainNotification), w);
    m_observesWindow = true;
}

// Only a redraw is needed, because stateMask reads isMainWindow at draw time.
void ZAKTBorderedView::_updateWindowState(const Id&) { setNeedsDisplay(true); }

// --- Dark controls ---

void ZAKTBorderedView::applyDarkBackgroundStyle()
{
    auto theme = ZAKThemedCellDrawing::themeForKey(m_themeKey);
    // Acts only for a dark theme; changing to another theme leaves cells already set to dark as
    // they are.
    if (!theme || theme->backgroundStyle() != ZAKBackgroundStyleDark) return;
    // All descendants are searched, not just direct subviews, so nested controls are covered.
    auto controls = NSViewZAKAppKitExt::descendantsKindOfClass(Ref<NSView>(this), &NSControl::staticClass());
    for (NSUInteger i = 0; i < controls->count(); ++i)
        if (auto control = dynamic_ref_cast<NSControl>(controls->objectAtIndex(i)))
            if (auto cell = control->cell()) cell->setBackgroundStyle(NSBackgroundStyleDark);
}

void ZAKTBorderedView::awakeFromNib() { applyDarkBackgroundStyle(); }

// Each added subview reapplies the style to the whole tree, including controls that were styled
// before.
void ZAKTBorderedView::didAddSubview(const Ref<NSView>&) { applyDarkBackgroundStyle(); }

// --- Drawing ---

NSUInteger ZAKTBorderedView::stateMask() const
{
    auto w = window();
    // Active needs m_isActive plus either a main window or window state being ignored; a true flag
    // in a non-main window with m_respectWindowState set still gives the inactive mask.
    const bool active = ((w && w->isMainWindow()) || !m_respectWindowState) && m_isActive;
    return active ? 0 : NSUInteger(ZAKThemeStateInactive);
}

void ZAKTBorderedView::drawRect(const NSRect& dirtyRect)
{
    auto theme = ZAKThemedCellDrawing::themeForKey(m_themeKey);
    // With no theme under the key, the view draws as a plain NSView.
    if (!theme) return NSView::drawRect(dirtyRect);
    const NSRect b = bounds();
    const CGFloat x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    const NSUInteger mask = stateMask();
    const bool active = mask == 0;

    // Gradients set on the view, one per state, override the theme's; only these get the mask
    // gradient.
    Ref<NSGradient> gradient = active ? m_activeBackgroundGradient : m_inactiveBackgroundGradient;
    double angle = active ? m_activeBackgroundGradientAngle : m_inactiveBackgroundGradientAngle;
    Ref<NSGradient> maskGradient;
    if (gradient) {
        maskGradient =
            NSGradient::initWithStartingColor(NSColor::blackColor(), NSColor::blackColor()->colorWithAlphaComponent(0));
    } else {
        gradient = theme->gradientForStateMask(mask);
        angle = theme->gradientAngleForStateMask(mask);
    }
    auto fill = theme->fillColorForStateMask(mask);

    Ref<NSBezierPath> outline, border;
    // Builds a path that is open at one end. For top, it starts at (x, y), rises to y + h with
    // both corners rounded at radius 8, and returns to (x + w, y). For bottom, it is the mirror
    // image starting from y + h.
    auto roundedEnds = [&](bool top) {
        auto path = NSBezierPath::bezierPath();
        const CGFloat from = top ? y : y + h, to = top ? y + h : y;
        path->moveToPoint(NSMakePoint(x, from));
        path->appendBezierPathWithArcFromPoint(NSMakePoint(x, to), NSMakePoint(x + w / 2, to), 8);
        path->appendBezierPathWithArcFromPoint(NSMakePoint(x + w, to), NSMakePoint(x + w, from), 8);
        path->lineToPoint(NSMakePoint(x + w, from));
        return path;
    };
    // Style 1 is a radius-4 rounded rect that is also the border path. Styles 2 and 3 round one
    // end and get a border path only when that side is in the mask. Other values leave both paths
    // nil, so the bounds are filled and straight lines stroked.
    switch (m_pathStyle) {
    case 1:
        outline = NSBezierPath::bezierPathWithRoundedRect(b, 4, 4);
        border = outline;
        break;
    case 2:
        outline = roundedEnds(true);
        if (m_borderSides & Top) border = roundedEnds(true);
        break;
    case 3:
        outline = roundedEnds(false);
        if (m_borderSides & Bottom) border = roundedEnds(false);
        break;
    default: break;
    }

    if (gradient) {
        // Saving the state confines the outline and mask clips to the gradient, so the borders
        // drawn later are not clipped.
        NSGraphicsContext::saveGraphicsState();
        if (outline) outline->addClip();
        if (maskGradient) {
            // The mask only clips: the fade is the gradient's own alpha.
            auto fade = NSImage::initWithSize(NSMakeSize(w, h));
            // Renders the mask gradient into an offscreen image the size of the view, for use as
            // the clip mask.
            fade->lockFocus();
            maskGradient->drawInRect(NSMakeRect(0, 0, w, h), 0);
            fade->unlockFocus();
            if (auto port = NSGraphicsContext::currentContext()->graphicsPort())
                if (auto pixels = fade->CGImageForDrawing()) port->clipToMask(b, pixels);
        }
        if (outline) gradient->drawInBezierPath(outline, angle);
        else gradient->drawInRect(b, angle);
        NSGraphicsContext::restoreGraphicsState();
    } else if (fill) {
        // Reached only when neither the view nor the theme supplies a gradient.
        fill->set();
        // The clip stays for the borders drawn after the fill.
        if (outline) {
            outline->addClip();
            outline->fill();
        } else {
            NSBezierPath::fillRect(b);
        }
    }

    Ref<NSColor> colour;
    switch (m_borderStyle) {
    case 0: colour = theme->strokeColorForStateMask(mask); break;
    case 1: colour = theme->darkStrokeColorForStateMask(mask); break;
    case 2: colour = theme->gridColorForStateMask(mask); break;
    default: break;
    }
    // No border is drawn when the border style is not 0 to 2 or the theme gives no colour.
    if (!colour) return;
    colour->set();
    // A line width of 0 strokes the thinnest line the device can draw.
    if (border) border->setLineWidth(0);
    // Top and bottom lines sit half a point inside the edge, so a one-point stroke covers one row
    // of pixels.
    struct Line {
        Side side;
        NSPoint from, to;
    } lines[] = {
        {Top, NSMakePoint(x, y + h - 0.5), NSMakePoint(x + w, y + h - 0.5)},
        {Bottom, NSMakePoint(x, y + 0.5), NSMakePoint(x + w, y + 0.5)},
        {Left, NSMakePoint(x, y + 0.5), NSMakePoint(x, y + h + 0.5)},
        {Right, NSMakePoint(x + w, y - 0.5), NSMakePoint(x + w, y + h - 0.5)},
    };
    for (const Line& line : lines) {
        if (!(m_borderSides & line.side)) continue;
        // With a border path, each selected side strokes that whole path; without one, only that
        // side's straight line is drawn.
        if (border) border->stroke();
        else NSBezierPath::strokeLineFromPoint(line.from, line.to);
    }
}

// --- Coding ---

void ZAKTBorderedView::encodeWithCoder(NSCoder* coder) const
{
    // Only the view keys and the theme key are written; the flags, gradients and styles are not.
    encodeViewKeys(coder);
    coder->encodeObject(m_themeKey, kThemeKey);
}

Id ZAKTBorderedView::initWithCoder(NSCoder* coder)
{
    decodeViewKeys(coder);
    // Only the key is archived; everything else starts at zero, so the view
    // is inactive until isActive is set or bound.
    m_isActive = false;
    // A missing key leaves the theme key nil, so drawRect falls back to plain view drawing.
    m_themeKey = coder->containsValueForKey(kThemeKey) ? ZAKThemedCellDrawing::decodeString(coder, kThemeKey) : nullptr;
    return this;
}
