/*
 * Lays out, draws and places the parts of one tab: close button, large image, icon, title, object
 * counter and busy indicator. Each geometry and drawing method first asks a style, either
 * cellStyle or the bar's viewStyle, and uses the underscored default when the style gives no value
 * or reports that it did not draw. By default the close button sits at the left of the drawing
 * rectangle, followed by the large image and the icon, and the title takes what is left. The
 * indicator sits at the right edge with the counter to its left. A zero rectangle means a part is
 * absent, and absent parts are neither drawn nor given room. Setters that affect the close button
 * or the indicator move or show those subviews right away, and calcDrawInfo and setState move
 * both.
 */
#include "KQTabBarView/KQTabBarButtonCell.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSFontManager.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSParagraphStyle.h"
#include "AppKit/NSShadow.h"
#include "AppKit/NSStringDrawing.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "KQTabBarView/KQTabBarButton.h"
#include "KQTabBarView/KQTabBarView.h"

NS_CLASS_DEFINE(KQTabBarButtonCell)

namespace {

// A zero rectangle marks an absent part in every layout and drawing method below.
bool isZero(const NSRect& r) { return NSEqualRects(r, NSZeroRect); }

// Made once and shared by every tab title.
Ref<NSParagraphStyle> titleParagraphStyle()
{
    // Built on the first call, which C++ makes thread-safe, and kept in a heap reference that is
    // never released, so the returned style stays valid until the program exits.
    static auto* style = [] {
        auto s = dynamic_ref_cast<NSMutableParagraphStyle>(NSParagraphStyle::defaultParagraphStyle()->mutableCopy());
        // Titles that do not fit end in an ellipsis and are centred in the title rectangle.
        s->setLineBreakMode(NSLineBreakByTruncatingTail);
        s->setAlignment(NSTextAlignmentCenter);
        return new Ref<NSParagraphStyle>(s);
    }();
    return *style;
}

Ref<NSDictionary> counterAttributes()
{
    static auto* attributes = [] {
        // Counter text is bold 11-point Helvetica in white at 85% alpha, drawn on the counter's
        // rounded fill. It is built once, like the paragraph style.
        auto font = NSFontManager::sharedFontManager()->convertFontToHaveTrait(NSFont::fontWithName("Helvetica"_ns, 11),
                                                                               NSBoldFontMask);
        return new Ref<NSDictionary>(NSDictionary::dictionaryWithEntries(
            {{NSFontAttributeName, font},
             {NSForegroundColorAttributeName, NSColor::whiteColor()->colorWithAlphaComponent(0.85)}}));
    }();
    return *attributes;
}

}  // namespace

void KQTabBarButtonCell::describeClass(NSClassMembers<KQTabBarButtonCell>& m)
{
    m.property("isProcessing", &KQTabBarButtonCell::isProcessing, &KQTabBarButtonCell::setIsProcessing);
    m.property("isEdited", &KQTabBarButtonCell::isEdited, &KQTabBarButtonCell::setIsEdited);
    m.property("objectCount", &KQTabBarButtonCell::objectCount, &KQTabBarButtonCell::setObjectCount);
    m.property("showObjectCount", &KQTabBarButtonCell::showObjectCount, &KQTabBarButtonCell::setShowObjectCount);
    m.property("hasCloseButton", &KQTabBarButtonCell::hasCloseButton, &KQTabBarButtonCell::setHasCloseButton);
    m.property("suppressCloseButton", &KQTabBarButtonCell::suppressCloseButton,
               &KQTabBarButtonCell::setSuppressCloseButton);
    m.property("tabState", &KQTabBarButtonCell::tabState, &KQTabBarButtonCell::setTabState);
}

Ref<NSCell> KQTabBarButtonCell::initTextCell(const Ref<NSString>& text)
{
    KQRolloverButtonCell::initTextCell(text);
    // Only text-cell initialisation sets the default counter colour. A cell made another way keeps
    // a null colour, and counter drawing then falls back to the same default.
    m_objectCountColor = defaultObjectCountColor();
    return Ref<NSCell>(this);
}

// Grey at 0.3 white with 0.45 alpha.
Ref<NSColor> KQTabBarButtonCell::defaultObjectCountColor() { return NSColor::colorWithCalibratedWhite(0.3, 0.45); }

// --- Locked state ---

Id KQTabBarButtonCell::style() const
{
    std::lock_guard lock(m_lock);
    return m_style;
}
void KQTabBarButtonCell::setStyle(const Id& style)
{
    std::lock_guard lock(m_lock);
    // Setting an equal style skips re-placing the subviews.
    if (style == m_style) return;
    m_style = style;
    _updateSubButtons();
}
bool KQTabBarButtonCell::hasCloseButton() const
{
    std::lock_guard lock(m_lock);
    return m_hasCloseButton;
}
void KQTabBarButtonCell::setHasCloseButton(bool flag)
{
    std::lock_guard lock(m_lock);
    if (flag == m_hasCloseButton) return;
    m_hasCloseButton = flag;
    // Changing whether there is a close button re-places it: images, visibility and frame.
    _updateCloseButton();
}
bool KQTabBarButtonCell::suppressCloseButton() const
{
    std::lock_guard lock(m_lock);
    return m_suppressCloseButton;
}
void KQTabBarButtonCell::setSuppressCloseButton(bool flag)
{
    std::lock_guard lock(m_lock);
    if (flag == m_suppressCloseButton) return;
    m_suppressCloseButton = flag;
    // Suppression goes through the same close-button update as the flag itself.
    _updateCloseButton();
}
bool KQTabBarButtonCell::isProcessing() const
{
    std::lock_guard lock(m_lock);
    return m_isProcessing;
}
void KQTabBarButtonCell::setIsProcessing(bool flag)
{
    std::lock_guard lock(m_lock);
    if (flag == m_isProcessing) return;
    m_isProcessing = flag;
    // Changing the processing flag shows or hides the indicator and starts or stops its animation.
    _updateIndicator();
}
bool KQTabBarButtonCell::isEdited() const
{
    std::lock_guard lock(m_lock);
    return m_isEdited;
}
void KQTabBarButtonCell::setIsEdited(bool flag)
{
    std::lock_guard lock(m_lock);
    if (flag == m_isEdited) return;
    m_isEdited = flag;
    // The edited flag selects the close button's image set, so the images are set again.
    _updateCloseButton();
}
Ref<NSImage> KQTabBarButtonCell::icon() const
{
    std::lock_guard lock(m_lock);
    return m_icon;
}
void KQTabBarButtonCell::setIcon(const Ref<NSImage>& icon)
{
    std::lock_guard lock(m_lock);
    // Icon, large image and counter colour are only stored here; the forwarding button redraws
    // afterwards, and the layout reads the new values next time.
    m_icon = icon;
}
Ref<NSImage> KQTabBarButtonCell::largeImage() const
{
    std::lock_guard lock(m_lock);
    return m_largeImage;
}
void KQTabBarButtonCell::setLargeImage(const Ref<NSImage>& image)
{
    std::lock_guard lock(m_lock);
    m_largeImage = image;
}
Ref<NSColor> KQTabBarButtonCell::objectCountColor() const
{
    std::lock_guard lock(m_lock);
    return m_objectCountColor;
}
void KQTabBarButtonCell::setObjectCountColor(const Ref<NSColor>& color)
{
    std::lock_guard lock(m_lock);
    m_objectCountColor = color;
}

void KQTabBarButtonCell::setState(NSInteger state)
{
    // The base class records the state first, so that the styles asked during the re-placing see
    // the new state.
    KQRolloverButtonCell::setState(state);
    _updateSubButtons();
}

// The rectangle is ignored; both subviews are placed from the control view's bounds.
void KQTabBarButtonCell::calcDrawInfo(const NSRect&) { _updateSubButtons(); }

void KQTabBarButtonCell::copyValuesFrom(const NSCell& other)
{
    KQRolloverButtonCell::copyValuesFrom(other);
    auto o = dynamic_cast<const KQTabBarButtonCell*>(&other);
    if (!o) return;
    // Both locks are taken together, which avoids a deadlock whichever order two copies lock them
    // in.
    std::scoped_lock lock(m_lock, o->m_lock);
    m_style = o->m_style;
    m_isProcessing = o->m_isProcessing;
    m_objectCount = o->m_objectCount;
    m_icon = o->m_icon;
    m_largeImage = o->m_largeImage;
    m_showObjectCount = o->m_showObjectCount;
    m_objectCountColor = o->m_objectCountColor;
    m_isEdited = o->m_isEdited;
    m_tabState = o->m_tabState;
    m_hasCloseButton = o->m_hasCloseButton;
    // Copying does not re-place the subviews; calcDrawInfo or a state change does that.
    m_suppressCloseButton = o->m_suppressCloseButton;
}

// --- Relations ---

Ref<KQTabBarView> KQTabBarButtonCell::tabBarView() const
{
    // Every relation goes through the control view. A cell whose control is not a tab button has
    // no bar, close button or indicator, and the methods below then skip those parts.
    auto button = dynamic_ref_cast<KQTabBarButton>(controlView());
    return button ? button->tabBarView() : nullptr;
}
Ref<KQRolloverButton> KQTabBarButtonCell::closeButton() const
{
    auto button = dynamic_ref_cast<KQTabBarButton>(controlView());
    return button ? button->closeButton() : nullptr;
}
Ref<KQProgressIndicator> KQTabBarButtonCell::indicator() const
{
    auto button = dynamic_ref_cast<KQTabBarButton>(controlView());
    return button ? button->indicator() : nullptr;
}
KQTabStyle* KQTabBarButtonCell::viewStyle() const
{
    auto view = tabBarView();
    // The bar's style answers the string and counter-size questions, while cellStyle answers the
    // other geometry and drawing questions.
    return view ? view->styleProtocol() : nullptr;
}

// --- Through the style ---

Ref<NSImage> KQTabBarButtonCell::closeButtonImageOfType(NSUInteger type) const
{
    // Each of these returns the style's answer when it has one and otherwise the underscored
    // default.
    if (auto* s = cellStyle())
        if (auto r = s->closeButtonImageOfTypeForTabCell(type, self())) return *r;
    return _closeButtonImageOfType(type);
}
Ref<NSAttributedString> KQTabBarButtonCell::attributedStringValue() const
{
    if (auto* s = viewStyle())
        if (auto r = s->attributedStringValueForTabCell(self())) return *r;
    return _attributedStringValue();
}
Ref<NSAttributedString> KQTabBarButtonCell::attributedObjectCountStringValue() const
{
    if (auto* s = viewStyle())
        if (auto r = s->attributedObjectCountStringValueForTabCell(self())) return *r;
    return _attributedObjectCountStringValue();
}
NSRect KQTabBarButtonCell::drawingRectForBounds(const NSRect& bounds) const
{
    if (auto* s = cellStyle())
        if (auto r = s->drawingRectForBoundsOfTabCell(bounds, self())) return *r;
    return _drawingRectForBounds(bounds);
}
NSRect KQTabBarButtonCell::titleRectForBounds(const NSRect& bounds) const
{
    if (auto* s = cellStyle())
        if (auto r = s->titleRectForBoundsOfTabCell(bounds, self())) return *r;
    return _titleRectForBounds(bounds);
}
NSRect KQTabBarButtonCell::iconRectForBounds(const NSRect& bounds) const
{
    if (auto* s = cellStyle())
        if (auto r = s->iconRectForBoundsOfTabCell(bounds, self())) return *r;
    return _iconRectForBounds(bounds);
}
NSRect KQTabBarButtonCell::largeImageRectForBounds(const NSRect& bounds) const
{
    auto view = tabBarView();
    // A large image shows only in vertical bars. With no bar or a horizontal bar the answer is a
    // zero rectangle, before any style is asked.
    if (!view || view->orientation() == KQTabBarHorizontalOrientation) return NSZeroRect;
    if (auto* s = cellStyle())
        if (auto r = s->largeImageRectForBoundsOfTabCell(bounds, self())) return *r;
    return _largeImageRectForBounds(bounds);
}
NSRect KQTabBarButtonCell::indicatorRectForBounds(const NSRect& bounds) const
{
    if (auto* s = cellStyle())
        if (auto r = s->indicatorRectForBoundsOfTabCell(bounds, self())) return *r;
    return _indicatorRectForBounds(bounds);
}
NSSize KQTabBarButtonCell::objectCounterSize() const
{
    if (auto* s = viewStyle())
        if (auto r = s->objectCounterSizeOfTabCell(self())) return *r;
    return _objectCounterSize();
}
NSRect KQTabBarButtonCell::objectCounterRectForBounds(const NSRect& bounds) const
{
    if (auto* s = cellStyle())
        if (auto r = s->objectCounterRectForBoundsOfTabCell(bounds, self())) return *r;
    return _objectCounterRectForBounds(bounds);
}
NSSize KQTabBarButtonCell::closeButtonSizeForBounds(const NSRect& bounds) const
{
    if (auto* s = cellStyle())
        if (auto r = s->closeButtonSizeForBoundsOfTabCell(bounds, self())) return *r;
    return _closeButtonSizeForBounds(bounds);
}
NSRect KQTabBarButtonCell::closeButtonRectForBounds(const NSRect& bounds) const
{
    if (auto* s = cellStyle())
        if (auto r = s->closeButtonRectForBoundsOfTabCell(bounds, self())) return *r;
    return _closeButtonRectForBounds(bounds);
}
CGFloat KQTabBarButtonCell::minimumWidthOfCell() const
{
    if (auto* s = cellStyle())
        if (auto r = s->minimumWidthOfTabCell(self())) return *r;
    return _minimumWidthOfCell();
}
CGFloat KQTabBarButtonCell::desiredWidthOfCell() const
{
    if (auto* s = cellStyle())
        if (auto r = s->desiredWidthOfTabCell(self())) return *r;
    return _desiredWidthOfCell();
}

// --- Drawing through the style ---

void KQTabBarButtonCell::drawWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    // A style that draws the whole tab itself returns true and skips the bezel and interior.
    if (auto* s = cellStyle(); s && s->drawTabBarCellWithFrameInView(this, frame, controlView.get())) return;
    drawBezelWithFrame(frame, controlView);
    drawInteriorWithFrame(frame, controlView);
}
void KQTabBarButtonCell::drawBezelWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    // No default bezel exists; without a style nothing is drawn here.
    if (auto* s = cellStyle()) s->drawBezelOfTabCellWithFrameInView(this, frame, controlView.get());
}
void KQTabBarButtonCell::drawInteriorWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    if (auto* s = cellStyle(); s && s->drawInteriorOfTabCellWithFrameInView(this, frame, controlView.get())) return;
    // Geometry uses the control view's bounds; the frame is used only when there is no control
    // view.
    const NSRect bounds = controlView ? controlView->bounds() : frame;
    // Parts are drawn in this order, each only when its rectangle is not zero, so the close button
    // is handled last.
    if (!isZero(largeImageRectForBounds(bounds))) drawLargeImageWithFrame(frame, controlView);
    if (!isZero(iconRectForBounds(bounds))) drawIconWithFrame(frame, controlView);
    if (!isZero(titleRectForBounds(bounds))) drawTitleWithFrame(frame, controlView);
    if (!isZero(objectCounterRectForBounds(bounds))) drawObjectCounterWithFrame(frame, controlView);
    if (!isZero(indicatorRectForBounds(bounds))) drawIndicatorWithFrame(frame, controlView);
    if (!isZero(closeButtonRectForBounds(bounds))) drawCloseButtonWithFrame(frame, controlView);
}
void KQTabBarButtonCell::drawLargeImageWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    if (auto* s = cellStyle(); s && s->drawLargeImageOfTabCellWithFrameInView(this, frame, controlView.get())) return;
    auto view = tabBarView();
    auto image = largeImage();
    // The orientation and the image are checked again here, because this method can also be called
    // directly.
    if (!view || view->orientation() != KQTabBarVerticalOrientation || !image) return;
    const NSRect r = largeImageRectForBounds(controlView ? controlView->bounds() : frame);
    // The corner radius is 3 but at most a quarter of the width; for example, a 32-point image
    // gets 3 and an 8-point one gets 2.
    const CGFloat radius = std::min<CGFloat>(3, r.size.width / 4);
    NSGraphicsContext::saveGraphicsState();
    NSBezierPath::bezierPathWithRoundedRect(r, radius, radius)->addClip();
    image->drawInRect(r, NSZeroRect, NSCompositeSourceOver, 1.0, true, nullptr);
    NSGraphicsContext::restoreGraphicsState();
}
void KQTabBarButtonCell::drawIconWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    if (auto* s = cellStyle(); s && s->drawIconOfTabCellWithFrameInView(this, frame, controlView.get())) return;
    auto image = icon();
    if (!image) return;
    image->drawInRect(iconRectForBounds(controlView ? controlView->bounds() : frame), NSZeroRect, NSCompositeSourceOver,
                      1.0, true, nullptr);
}
void KQTabBarButtonCell::drawTitleWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    if (auto* s = cellStyle(); s && s->drawTitleOfTabCellWithFrameInView(this, frame, controlView.get())) return;
    const NSRect r = titleRectForBounds(controlView ? controlView->bounds() : frame);
    NSGraphicsContext::saveGraphicsState();
    // A faint white shadow one point below the text, set inside a saved state so it does not leak
    // into later drawing.
    auto shadow = NSShadow::shadow();
    shadow->setShadowColor(NSColor::whiteColor()->colorWithAlphaComponent(0.4));
    shadow->setShadowBlurRadius(1.0);
    shadow->setShadowOffset(NSMakeSize(0, -1));
    shadow->set();
    NSAttributedStringExt::drawInRect(attributedStringValue(), r);
    NSGraphicsContext::restoreGraphicsState();
}
void KQTabBarButtonCell::drawObjectCounterWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    if (auto* s = cellStyle(); s && s->drawObjectCounterOfTabCellWithFrameInView(this, frame, controlView.get()))
        return;
    const NSRect r = objectCounterRectForBounds(controlView ? controlView->bounds() : frame);
    auto colour = objectCountColor();
    (colour ? colour : defaultObjectCountColor())->set();
    NSBezierPath::bezierPathWithRoundedRect(r, 7, 7)->fill();
    auto text = attributedObjectCountStringValue();
    const NSSize size = NSAttributedStringExt::size(text);
    // Text is centred in the rounded counter with a 0.25-point nudge to the right. For example, a
    // 20-wide counter with 12-wide text starts the text 4.25 points in.
    const NSPoint at = NSMakePoint(r.origin.x + (r.size.width - size.width) / 2 + 0.25,
                                   r.origin.y + r.size.height / 2 - size.height / 2);
    NSAttributedStringExt::drawInRect(text, NSMakeRect(at.x, at.y, size.width, size.height));
}
void KQTabBarButtonCell::drawIndicatorWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    // The indicator is a subview and draws itself.
    if (auto* s = cellStyle()) s->drawIndicatorOfTabCellWithFrameInView(this, frame, controlView.get());
}
void KQTabBarButtonCell::drawCloseButtonWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    if (auto* s = cellStyle(); s && s->drawCloseButtonOfTabCellWithFrameInView(this, frame, controlView.get())) return;
    auto close = closeButton();
    auto view = tabBarView();
    if (!close) return;
    // When the bar shows close buttons only on hover, visibility follows this cell's hover flag;
    // otherwise a hidden close button is shown again.
    if (view && view->onlyShowCloseOnHover()) close->setHidden(!mouseHovered());
    else if (close->isHidden()) close->setHidden(false);
}

// --- The defaults ---

Ref<NSAttributedString> KQTabBarButtonCell::_attributedStringValue() const
{
    // The title attributes are built on every call; only the paragraph style is shared.
    auto attributes =
        NSDictionary::dictionaryWithEntries({{NSFontAttributeName, NSFont::systemFontOfSize(11)},
                                             {NSForegroundColorAttributeName, NSColor::controlTextColor()},
                                             {NSParagraphStyleAttributeName, titleParagraphStyle()}});
    return NSAttributedString::initWithString(title(), attributes);
}

Ref<NSAttributedString> KQTabBarButtonCell::_attributedObjectCountStringValue() const
{
    // Signed: a negative count reads as itself, not as a wrapped-round huge one.
    auto text = NSString::stringWithFormat("%ld"_ns, long(m_objectCount));
    return NSAttributedString::initWithString(text, counterAttributes());
}

CGFloat KQTabBarButtonCell::_rightMargin() const
{
    auto view = tabBarView();
    if (shouldDisplayCloseButton() && view && view->onlyShowCloseOnHover()) {
        auto image = closeButtonImageOfType(0);
        // When close buttons appear only on hover, the right margin makes room for the close image
        // plus 10; for example, a 12-wide image gives 22. Otherwise the margin is 6.
        return (image ? image->size().width : 0) + 6 + 4;
    }
    return 6;
}

NSRect KQTabBarButtonCell::_drawingRectForBounds(const NSRect& b) const
{
    const CGFloat left = _leftMargin(), right = _rightMargin();
    // Insets by 3 at top and bottom and by the two margins at the sides. For example, bounds of
    // 100 by 22 with a right margin of 6 give a height of 16 and a width of 94 minus the left
    // margin.
    return NSMakeRect(b.origin.x + left, b.origin.y + 3, b.size.width - (left + right), b.size.height - 6);
}

NSSize KQTabBarButtonCell::_closeButtonSizeForBounds(const NSRect& bounds) const
{
    // The close button is 12 points wide and as tall as the drawing rectangle.
    return NSMakeSize(12, drawingRectForBounds(bounds).size.height);
}

NSRect KQTabBarButtonCell::_closeButtonRectForBounds(const NSRect& bounds) const
{
    if (!shouldDisplayCloseButton()) return NSZeroRect;
    const NSRect d = drawingRectForBounds(bounds);
    const NSSize size = closeButtonSizeForBounds(bounds);
    // By default the close button sits at the left end of the drawing rectangle.
    return NSMakeRect(d.origin.x, d.origin.y, size.width, size.height);
}

NSSize KQTabBarButtonCell::kq_scaleImageWithSize(NSSize size, NSSize fit, NSUInteger type)
{
    // An empty or negative size gives a zero size, which also avoids dividing by zero below.
    if (size.width <= 0 || size.height <= 0) return NSZeroSize;
    // The smaller of the two ratios makes the image fit both ways. For example, 32 by 32 into 16
    // by 16 gives 0.5, so 16 by 16. An 8 by 8 image gives 2: type 0 keeps 8 by 8, while type 3
    // gives 16 by 16. Any other type stretches the image to fit.
    const CGFloat ratio = std::min(fit.width / size.width, fit.height / size.height);
    switch (type) {
    case 0:  // proportionally down
        return ratio < 1 ? NSMakeSize(size.width * ratio, size.height * ratio) : size;
    case 3:  // proportionally up or down
        return NSMakeSize(size.width * ratio, size.height * ratio);
    default: return fit;
    }
}

NSRect KQTabBarButtonCell::_largeImageRectForBounds(const NSRect& bounds) const
{
    auto image = largeImage();
    if (!image) return NSZeroRect;
    const NSRect d = drawingRectForBounds(bounds);
    NSRect r = d;
    const NSRect close = closeButtonRectForBounds(bounds);
    // The large image starts 4 points after the close button; its width comes from the scaled
    // size.
    if (!isZero(close)) r.origin.x += close.size.width + 4;
    const NSSize scaled = kq_scaleImageWithSize(image->size(), d.size, 3);
    // Images narrower than 16 points are centred in a 16-point slot.
    if (scaled.width < 16) r.origin.x += (16 - scaled.width) / 2;
    r.origin.y = scaled.height < d.size.height ? d.origin.y : d.origin.y - (d.size.height - scaled.height) / 2;
    r.size = scaled;
    return r;
}

NSRect KQTabBarButtonCell::_iconRectForBounds(const NSRect& bounds) const
{
    auto image = icon();
    if (!image) return NSZeroRect;
    const NSRect d = drawingRectForBounds(bounds);
    NSRect r = d;
    const NSRect close = closeButtonRectForBounds(bounds);
    if (!isZero(close)) {
        r.origin.x += close.size.width + 4;
        r.size.width -= close.size.width + 4;
    }
    // Fitted to its own width and the drawing height with type 0, so an icon is only ever shrunk.
    // For example, a 32 by 32 icon in a 16-high rectangle becomes 16 by 16, and an 8 by 8 icon
    // stays 8 by 8.
    const NSSize scaled = kq_scaleImageWithSize(image->size(), NSMakeSize(image->size().width, d.size.height), 0);
    NSRect out = NSMakeRect(r.origin.x, r.origin.y, scaled.width, scaled.height);
    // When there is a title, counter or indicator, the icon is centred vertically and small icons
    // are centred in a 16 by 16 slot. When the icon is alone, it is centred in all the space left.
    if (title()->length() > 0 || showObjectCount() || isProcessing()) {
        out.origin.y = d.origin.y + (d.size.height - scaled.height) / 2;
        if (scaled.width < 16) out.origin.x += std::ceil((16 - scaled.width) / 2);
        if (scaled.height < 16) out.origin.y += std::ceil((16 - scaled.height) / 2 - 0.5);
    } else {
        out.origin.x = r.origin.x + (r.size.width - scaled.width) / 2;
        out.origin.y = r.origin.y + (r.size.height - scaled.height) / 2;
    }
    // Rounded out to whole points, so the icon is drawn on pixel boundaries.
    return NSIntegralRect(out);
}

NSRect KQTabBarButtonCell::_indicatorRectForBounds(const NSRect& bounds) const
{
    if (!isProcessing()) return NSZeroRect;
    const NSRect d = drawingRectForBounds(bounds);
    // A 16 by 16 square at the right end of the drawing rectangle, centred vertically.
    return NSIntegralRect(NSMakeRect(d.origin.x + d.size.width - 16, d.origin.y + d.size.height / 2 - 8, 16, 16));
}

NSSize KQTabBarButtonCell::_objectCounterSize() const
{
    if (!showObjectCount()) return NSZeroSize;
    const CGFloat textWidth = NSAttributedStringExt::size(attributedObjectCountStringValue()).width;
    // At least 20 points wide, or the text width plus 8, and always 14 high; for example, text 30
    // wide gives 38.
    return NSMakeSize(std::max<CGFloat>(20, textWidth + 8), 14);
}

NSRect KQTabBarButtonCell::_objectCounterRectForBounds(const NSRect& bounds) const
{
    if (!showObjectCount()) return NSZeroRect;
    const NSRect d = drawingRectForBounds(bounds);
    CGFloat width = d.size.width;
    const NSRect indicator = indicatorRectForBounds(bounds);
    // The counter keeps 4 points clear of the indicator when the indicator shows.
    if (!isZero(indicator)) width -= indicator.size.width + 4;
    const NSSize size = objectCounterSize();
    return NSIntegralRect(NSMakeRect(d.origin.x + width - size.width,
                                     std::ceil(d.origin.y + (d.size.height - size.height) / 2), size.width,
                                     size.height));
}

NSRect KQTabBarButtonCell::_titleRectForBounds(const NSRect& bounds) const
{
    const NSRect d = drawingRectForBounds(bounds);
    CGFloat x = d.origin.x, width = d.size.width;
    // Each part on the left takes its width plus 4 and pushes the title right, while the parts on
    // the right only shorten it.
    for (const NSRect& r :
         {closeButtonRectForBounds(bounds), largeImageRectForBounds(bounds), iconRectForBounds(bounds)})
        if (!isZero(r)) {
            x += r.size.width + 4;
            width -= r.size.width + 4;
        }
    for (const NSRect& r : {indicatorRectForBounds(bounds), objectCounterRectForBounds(bounds)})
        if (!isZero(r)) width -= r.size.width + 4;
    auto text = attributedStringValue();
    // An empty title gives a zero rectangle, so no title is drawn.
    if (!text || text->length() == 0) return NSZeroRect;
    const CGFloat height = NSAttributedStringExt::size(text).height;
    // Centred vertically, rounded up to a whole point.
    const CGFloat y = d.origin.y + std::ceil((d.size.height - height) / 2);
    return NSIntegralRect(NSMakeRect(x, y, width, height));
}

CGFloat KQTabBarButtonCell::widthWithTitleWidth(CGFloat titleWidth) const
{
    // The same pieces as the layout, counted along the width: the close image plus 4, 20 for an
    // icon, the counter plus 4, 20 for the indicator, and both margins. The sum is rounded up.
    CGFloat w = _leftMargin();
    if (shouldDisplayCloseButton()) {
        auto image = closeButtonImageOfType(0);
        w += (image ? image->size().width : 0) + 4;
    }
    if (icon()) w += 20;
    w += titleWidth;
    if (showObjectCount()) w += objectCounterSize().width + 4;
    if (isProcessing()) w += 20;
    w += _rightMargin();
    return std::ceil(w);
}

// The minimum keeps room for 30 points of title.
CGFloat KQTabBarButtonCell::_minimumWidthOfCell() const { return widthWithTitleWidth(30); }

CGFloat KQTabBarButtonCell::_desiredWidthOfCell() const
{
    // The desired width fits the whole title on one line.
    return widthWithTitleWidth(NSAttributedStringExt::size(attributedStringValue()).width);
}

// --- Sub-buttons ---

void KQTabBarButtonCell::_updateSubButtons()
{
    // The close button is placed first, then the indicator.
    _updateCloseButton();
    _updateIndicator();
}

void KQTabBarButtonCell::_updateCloseButtonImages()
{
    auto close = closeButton();
    if (!close) return;
    const bool edited = isEdited();
    // Edited tabs use image types 3, 4 and 5 in place of 0, 1 and 2 for the normal, rollover and
    // alternate (pressed) images.
    close->setImage(closeButtonImageOfType(edited ? 3 : 0));
    close->setAlternateImage(closeButtonImageOfType(edited ? 5 : 2));
    close->setRolloverImage(closeButtonImageOfType(edited ? 4 : 1));
}

void KQTabBarButtonCell::_updateCloseButton()
{
    auto close = closeButton();
    if (!close) return;
    // Images are refreshed even when the button ends up hidden, so it has the right ones when it
    // is shown again.
    _updateCloseButtonImages();
    if (!shouldDisplayCloseButton()) return close->setHidden(true);
    auto view = tabBarView();
    if (view && view->isTabBarHidden()) return close->setHidden(true);
    // A style can hide the close button by answering false; no answer or true goes on to the
    // default placement.
    if (auto* s = cellStyle())
        if (auto shown = s->updateCloseButtonOfTabCell(close.get(), this); shown && !*shown)
            return close->setHidden(true);
    auto control = controlView();
    // The close button is a subview, so its frame is taken in the control view's bounds.
    const NSRect r = closeButtonRectForBounds(control ? control->bounds() : NSZeroRect);
    if (isZero(r)) return close->setHidden(true);
    close->setHidden(false);
    close->setFrame(r);
}

void KQTabBarButtonCell::_updateIndicator()
{
    auto indicator = this->indicator();
    if (!indicator) return;
    auto view = tabBarView();
    // The indicator hides when the tab is not processing or the bar is hidden, and otherwise shows
    // only when its rectangle is not zero.
    if (!isProcessing() || (view && view->isTabBarHidden())) {
        indicator->setHidden(true);
    } else {
        auto control = controlView();
        const NSRect r = indicatorRectForBounds(control ? control->bounds() : NSZeroRect);
        if (isZero(r)) {
            indicator->setHidden(true);
        } else {
            indicator->setHidden(false);
            indicator->setFrame(r);
        }
    }
    // Animation runs only while the tab is processing and the indicator is visible; in every other
    // case it is stopped, so a hidden indicator does not keep spinning.
    if (isProcessing() && !indicator->isHidden()) indicator->startAnimation(nullptr);
    else indicator->stopAnimation(nullptr);
}
