/*
 * A button cell that draws its highlighted background, image, title and border sides through
 * shared themed-drawing helpers, looking the theme up from its key on every call. Each drawing
 * override falls back to NSButtonCell when no theme is found. drawInteriorWithFrame runs the steps
 * in order: highlighted background for unbordered cells, the image for the current state, the
 * title unless the cell is image-only, then border sides. Title drawing forces the theme's text
 * colour and may swap in the alternate title. After a type change or decoding, an unbordered cell
 * is made to highlight by its background.
 */
#include "ZAKAppKit/ZAKTButton/ZAKTButtonCell.h"

#include "AppKit/NSAttributedStringKeys.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSLog.h"
#include "ZAKAppKit/ZAKThemes/ZAKThemedCellDrawing.h"

NS_CLASS_DEFINE(ZAKTButtonCell)

namespace Drawing = ZAKThemedCellDrawing;

namespace {
const Ref<NSString> kThemeKey = "themeKey"_ns;
// Archive key strings; renaming any of them stops existing archives from decoding those values.
const Ref<NSString> kButtonTypeKey = "KQButtonType"_ns;
const Ref<NSString> kHighlightModeKey = "highlightBgMode"_ns;
const Ref<NSString> kStateModeKey = "stateBgMode"_ns;
}

Ref<NSCell> ZAKTButtonCell::initTextCell(const Ref<NSString>& text)
{
    NSButtonCell::initTextCell(text);
    // Gray plus background highlighting, so the highlightsBackground checks in the drawing methods
    // can succeed for a pressed cell.
    setHighlightsBy(NSChangeGrayCellMask | NSChangeBackgroundCellMask);
    return this;
}

Ref<NSCell> ZAKTButtonCell::initImageCell(const Id& image)
{
    NSButtonCell::initImageCell(image);
    setHighlightsBy(NSChangeGrayCellMask | NSChangeBackgroundCellMask);
    return this;
}

// Looked up on every call, so a changed key takes effect at the next draw; nil selects the
// platform drawing.
Ref<ZAKTheme> ZAKTButtonCell::theme() const { return Drawing::themeForKey(m_themeKey); }

void ZAKTButtonCell::setThemeKey(const Ref<NSString>& key)
{
    // Redisplays so the new theme shows at once.
    m_themeKey = copiedString(key);
    redisplay();
}

void ZAKTButtonCell::setHighlightBackgroundMode(NSUInteger mode)
{
    m_highlightBackgroundMode = mode;
    redisplay();
}

void ZAKTButtonCell::setBorderSideMask(NSUInteger mask)
{
    m_borderSideMask = mask;
    redisplay();
}

void ZAKTButtonCell::setButtonType(NSButtonType type)
{
    m_buttonType = type;
    // Setting the type resets highlightsBy in the superclass, so the background bit is added back
    // afterwards for unbordered cells.
    NSButtonCell::setButtonType(type);
    if (!isBordered() && !(highlightsBy() & NSChangeBackgroundCellMask))
        setHighlightsBy(highlightsBy() | NSChangeBackgroundCellMask);
}

NSRect ZAKTButtonCell::imageRectForBounds(const NSRect& bounds) const
{
    // Uses the helper's rectangle when it gives one, otherwise the platform's.
    if (auto r = Drawing::imageRectForBounds(*this, m_highlightBackgroundMode, bounds)) return *r;
    return NSButtonCell::imageRectForBounds(bounds);
}

void ZAKTButtonCell::mouseEntered(const Ref<NSEvent>& event)
{
    NSButtonCell::mouseEntered(event);
    NSLog("mouseEntered");
    // Hover highlighting applies only to the recessed bezel; other styles get only the superclass
    // behaviour.
    if (bezelStyle() != NSRecessedBezelStyle) return;
    m_isMouseIn = true;
    setHighlighted(true);
}

void ZAKTButtonCell::mouseExited(const Ref<NSEvent>& event)
{
    NSButtonCell::mouseExited(event);
    if (bezelStyle() != NSRecessedBezelStyle) return;
    m_isMouseIn = false;
    setHighlighted(false);
}

void ZAKTButtonCell::drawBezelWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    // With a theme, the bezel pass draws only the highlighted background and no bezel shape.
    if (!theme()) return NSButtonCell::drawBezelWithFrame(frame, controlView);
    if (isHighlighted() && Drawing::highlightsBackground(*this))
        drawHighlightedBackgroundForStateMask(Drawing::stateMask(*this), frame, controlView);
}

void ZAKTButtonCell::drawInteriorWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    auto theme = this->theme();
    if (!theme) return NSButtonCell::drawInteriorWithFrame(frame, controlView);
    const NSUInteger mask = Drawing::stateMask(*this);
    const NSRect d = drawingRectForBounds(frame);
    // Bordered cells get their highlighted background from the bezel pass; this branch covers
    // unbordered ones so it is not drawn twice.
    if ((mask & ZAKThemeStateHighlighted) && !isBordered() && Drawing::highlightsBackground(*this))
        drawHighlightedBackgroundForStateMask(mask, frame, controlView);
    // Image and title get the full frame; only the border sides use the drawing rect.
    drawImage(imageForStateMask(mask), frame, controlView);
    if (imagePosition() != NSImageOnly) drawTitle(attributedTitle(), frame, controlView);
    Drawing::drawBorderSides(*theme, mask, m_borderSideMask, d);
}

void ZAKTButtonCell::drawHighlightedBackgroundForStateMask(NSUInteger mask, const NSRect& frame,
                                                           const Ref<NSView>& controlView)
{
    auto theme = this->theme();
    if (!theme) return;
    Drawing::drawHighlightedBackground(*this, *theme, mask, m_highlightBackgroundMode, imageForStateMask(mask), frame,
                                       controlView);
}

Ref<NSImage> ZAKTButtonCell::imageForStateMask(NSUInteger) const
{
    // The mask is ignored; only the on state and an alternate image's presence decide.
    return state() == NSOnState && alternateImage() ? alternateImage() : image();
}

void ZAKTButtonCell::drawImage(const Ref<NSImage>& image, const NSRect& frame, const Ref<NSView>& controlView)
{
    if (!theme()) return NSButtonCell::drawImage(image, frame, controlView);
    Drawing::drawImage(*this, image, frame, controlView);
}

NSRect ZAKTButtonCell::drawTitle(const Ref<NSAttributedString>& title, const NSRect& frame,
                                 const Ref<NSView>& controlView)
{
    auto theme = this->theme();
    if (!theme) return NSButtonCell::drawTitle(title, frame, controlView);
    return drawTitleInColor(title, frame, controlView,
                            theme->textColorForBackgroundStyle(backgroundStyle(), Drawing::stateMask(*this)));
}

NSRect ZAKTButtonCell::drawTitleInColor(const Ref<NSAttributedString>& title, const NSRect& frame,
                                        const Ref<NSView>& controlView, const Ref<NSColor>& colour)
{
    NSRect t = frame;
    // Switch and radio cells keep the full frame; others lose 5 points on each side and 2 in
    // height, so an 80x22 frame becomes 70x20.
    if (m_buttonType != NSSwitchButton && m_buttonType != NSRadioButton) {
        t.origin.x += 5;
        t.size.width -= 10;
        t.size.height -= 2;
    }
    auto text =
        NSMutableAttributedString::initWithAttributedString(title ? title : NSAttributedString::initWithString(""_ns));
    const bool hasAlternate = alternateTitle()->length() > 0;
    // Raw masks: highlightsBy 1 is contents only and 3 is contents plus push-in; showsStateBy 0 is
    // none and 1 is contents. Only these exact pairs show the alternate title.
    const bool pressedShowsAlternate = showsStateBy() == 0 && highlightsBy() == 1 && isHighlighted();
    const bool onShowsAlternate = showsStateBy() == 1 && highlightsBy() == 3 && state() == NSOnState;
    if (hasAlternate && (pressedShowsAlternate || onShowsAlternate))
        text->setAttributedString(attributedAlternateTitle());
    // An empty title draws nothing, but the inset rectangle is still returned.
    if (text->length() > 0) {
        // Replaces any foreground colours in the title across its whole range.
        text->addAttribute(NSForegroundColorAttributeName, colour, NSMakeRange(0, text->length()));
        NSButtonCell::drawTitle(text, t, controlView);
    }
    return t;
}

Id ZAKTButtonCell::copy() const
{
    auto clone = dynamic_ref_cast<ZAKTButtonCell>(NSButtonCell::copy());
    if (!clone) return nullptr;
    // Uses the setters, so the copy redisplays and the type setter reapplies the
    // background-highlight rule.
    clone->setThemeKey(m_themeKey);
    clone->setButtonType(NSButtonType(m_buttonType));
    clone->setHighlightBackgroundMode(m_highlightBackgroundMode);
    clone->setStateBackgroundMode(m_stateBackgroundMode);
    return clone;
}

void ZAKTButtonCell::encodeWithCoder(NSCoder* coder) const
{
    NSButtonCell::encodeWithCoder(coder);
    coder->encodeObject(m_themeKey, kThemeKey);
    coder->encodeInteger(NSInteger(m_buttonType), kButtonTypeKey);
    coder->encodeInteger(NSInteger(m_highlightBackgroundMode), kHighlightModeKey);
    coder->encodeInteger(NSInteger(m_stateBackgroundMode), kStateModeKey);
}

Id ZAKTButtonCell::initWithCoder(NSCoder* coder)
{
    NSButtonCell::initWithCoder(coder);
    m_themeKey = Drawing::decodeString(coder, kThemeKey);
    // Each missing integer key decodes as 0.
    m_buttonType = NSUInteger(Drawing::decodeInteger(coder, kButtonTypeKey, 0));
    m_highlightBackgroundMode = NSUInteger(Drawing::decodeInteger(coder, kHighlightModeKey, 0));
    m_stateBackgroundMode = NSUInteger(Drawing::decodeInteger(coder, kStateModeKey, 0));
    // Applied again after decoding, because the archived highlightsBy may lack the background bit.
    if (!isBordered() && !(highlightsBy() & NSChangeBackgroundCellMask))
        setHighlightsBy(highlightsBy() | NSChangeBackgroundCellMask);
    return this;
}
