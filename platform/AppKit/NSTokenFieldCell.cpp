/*
 * Keeps the token cell's tokens as an array and converts between them and text. Strings are split
 * at the tokenizing set and at line breaks. The string value joins each token's text with the
 * first tokenizing character and a space. Drawing lays the tokens out left to right as padded
 * capsules, centred vertically in the title rect. Nothing is drawn while an editor covers the
 * cell.
 */
#include "AppKit/NSTokenFieldCell.h"

#include "Foundation/NSClass.h"

#include <unicode/uniset.h>

#include <cmath>

#include "AppKit/ControlText.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSNull.h"

NS_CLASS_DEFINE(NSTokenFieldCell)

namespace {

// Space between a token's text and its capsule edge, on each side.
constexpr CGFloat kTokenPadding = 5;
// Space between neighbouring capsules.
constexpr CGFloat kTokenGap = 3;

}  // namespace

Ref<NSCell> NSTokenFieldCell::initTextCell(const Ref<NSString>& text)
{
    m_tokenizing = defaultTokenizingCharacterSet();
    m_tokens = NSArray::array();
    NSTextFieldCell::initTextCell(text);
    return this;
}

Ref<NSCharacterSet> NSTokenFieldCell::defaultTokenizingCharacterSet()
{
    return NSCharacterSet::characterSetWithCharactersInString(","_ns);
}

void NSTokenFieldCell::setTokenizingCharacterSet(const Ref<NSCharacterSet>& set)
{
    // The given set is stored as a copy. Null restores the comma set.
    m_tokenizing = set ? static_ref_cast<NSCharacterSet>(set->copy()) : defaultTokenizingCharacterSet();
}

// --- Tokens ---

Ref<NSString> NSTokenFieldCell::displayStringOfToken(const Id& token)
{
    // Null and NSNull show as empty text. Any other token shows its description.
    if (!token || token == Id(NSNull::null())) return ""_ns;
    return token->description();
}

Ref<NSArray> NSTokenFieldCell::tokensOfString(const Ref<NSString>& text) const
{
    if (!text) return NSArray::array();
    // A null set falls back to the comma, and line breaks always separate as well. For example, "
    // a, ,b\nc" gives ["a","b","c"], because pieces that are empty after trimming are dropped.
    auto separators =
        NSMutableCharacterSet::characterSetWithSet(m_tokenizing ? m_tokenizing : defaultTokenizingCharacterSet());
    separators->formUnionWithCharacterSet(NSCharacterSet::newlineCharacterSet());
    std::vector<Id> tokens;
    auto pieces = text->componentsSeparatedByCharactersInSet(separators);
    for (NSUInteger i = 0; i < pieces->count(); ++i) {
        auto piece = static_ref_cast<NSString>(pieces->objectAtIndex(i))
                         ->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceCharacterSet());
        if (piece->length()) tokens.push_back(piece);
    }
    return NSArray::arrayWithVector(std::move(tokens));
}

void NSTokenFieldCell::setObjectValue(const Id& value)
{
    // An array is copied into a new one. A string is cut into tokens.
    if (auto array = dynamic_ref_cast<NSArray>(value)) m_tokens = NSArray::arrayWithArray(array);
    else if (auto text = dynamic_ref_cast<NSString>(value)) m_tokens = tokensOfString(text);
    else m_tokens = NSArray::array();
    redisplay();
}

Id NSTokenFieldCell::objectValue() const { return m_tokens ? m_tokens : NSArray::array(); }

void NSTokenFieldCell::setStringValue(const Ref<NSString>& value)
{
    m_tokens = tokensOfString(value);
    redisplay();
}

Ref<NSString> NSTokenFieldCell::tokenJoiner() const
{
    // With no set, or an empty one, the joiner is ", ".
    if (!m_tokenizing || m_tokenizing->unicodeSet().size() == 0) return ", "_ns;
    // The joiner uses the set's lowest code point, so a set of ';' and ',' joins with the comma.
    const UChar32 first = m_tokenizing->unicodeSet().charAt(0);
    // A code point above U+FFFF becomes a UTF-16 surrogate pair. For example, U+1F600 gives D83D
    // DE00.
    std::u16string joiner = first > 0xFFFF
                                ? std::u16string{char16_t(0xD7C0 + (first >> 10)), char16_t(0xDC00 | (first & 0x3FF))}
                                : std::u16string(1, char16_t(first));
    joiner += u' ';
    return NSString::stringWithUTF16(std::move(joiner));
}

Ref<NSString> NSTokenFieldCell::stringValue() const
{
    const std::u16string joiner = tokenJoiner()->utf16();
    std::u16string out;
    const NSUInteger n = m_tokens ? m_tokens->count() : 0;
    for (NSUInteger i = 0; i < n; ++i) {
        // The joiner goes only between tokens, so ["a","b"] gives "a, b".
        if (i) out += joiner;
        out += displayStringOfToken(m_tokens->objectAtIndex(i))->utf16();
    }
    return NSString::stringWithUTF16(std::move(out));
}

// --- Drawing ---

std::vector<NSRect> NSTokenFieldCell::tokenRectsForBounds(const NSRect& bounds) const
{
    std::vector<NSRect> rects;
    const NSRect area = titleRectForBounds(bounds);
    // Capsules are one text line plus 2 points high, capped at the title area's height and centred
    // in it. For example, an area 22 high with a 15.2 line gives 18, placed 2 points down.
    const CGFloat height = std::min(area.size.height, std::ceil(ControlText::lineHeight(m_textStyle)) + 2);
    const CGFloat y = area.origin.y + std::floor((area.size.height - height) / 2);
    CGFloat x = area.origin.x;
    const NSUInteger n = m_tokens ? m_tokens->count() : 0;
    for (NSUInteger i = 0; i < n; ++i) {
        const CGFloat w =
            std::ceil(ControlText::width(displayStringOfToken(m_tokens->objectAtIndex(i))->utf16(), m_textStyle));
        rects.push_back(NSMakeRect(x, y, w + 2 * kTokenPadding, height));
        x += w + 2 * kTokenPadding + kTokenGap;
    }
    return rects;
}

NSSize NSTokenFieldCell::cellSizeForBounds(const NSRect& bounds) const
{
    NSSize size = NSTextFieldCell::cellSizeForBounds(bounds);
    // Lays the tokens out in a very wide frame so none is cut off, then widens the size to the
    // last capsule's right edge plus 4.
    const auto rects = tokenRectsForBounds(NSMakeRect(0, 0, 1e6, size.height));
    if (!rects.empty()) size.width = std::max(size.width, NSMaxX(rects.back()) + 4);
    return size;
}

void NSTokenFieldCell::drawInteriorWithFrame(const NSRect& frame, const Ref<NSView>& view)
{
    // The editor over the cell shows the text being edited.
    if (currentEditor()) return;
    const NSUInteger n = m_tokens ? m_tokens->count() : 0;
    // With no tokens, the base cell's drawing is used.
    if (n == 0) return NSTextFieldCell::drawInteriorWithFrame(frame, view);
    const auto rects = tokenRectsForBounds(frame);
    NSGraphicsContext::saveGraphicsState();
    // Clips to the title area, so capsules past its right edge are cut off.
    NSRectClip(titleRectForBounds(frame));
    // A disabled cell draws its capsules at half opacity.
    const CGFloat alpha = m_enabled ? 1 : 0.5;
    for (NSUInteger i = 0; i < n; ++i) {
        const NSRect r = rects[i];
        const CGFloat radius = r.size.height / 2;
        auto capsule = NSBezierPath::bezierPathWithRoundedRect(NSInsetRect(r, 0.5, 0.5), radius, radius);
        NSColor::colorWithCalibratedRed(0.87, 0.91, 0.98, alpha)->setFill();
        capsule->fill();
        NSColor::colorWithCalibratedRed(0.55, 0.66, 0.88, alpha)->setStroke();
        capsule->setLineWidth(1);
        capsule->stroke();
        // The text is inset by the padding so it sits inside the capsule.
        ControlText::drawInRect(displayStringOfToken(m_tokens->objectAtIndex(i))->utf16(),
                                NSInsetRect(r, kTokenPadding, 0), m_textStyle, effectiveTextColor(), 0);
    }
    NSGraphicsContext::restoreGraphicsState();
}

void NSTokenFieldCell::copyValuesFrom(const NSCell& other)
{
    NSTextFieldCell::copyValuesFrom(other);
    // Only a token cell hands over its tokens and set. Any other cell passes just the base values.
    auto o = dynamic_cast<const NSTokenFieldCell*>(&other);
    if (!o) return;
    m_tokens = o->m_tokens;
    m_tokenizing = o->m_tokenizing;
}
