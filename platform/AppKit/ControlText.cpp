#include "AppKit/ControlText.h"

#include <list>
#include <memory>
#include <unordered_map>

#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CGFont.h"

namespace ControlText {

namespace {

// Looked up each time (the font registry keeps loaded faces), so no face
// outlives the drawing layer's caches at exit.
Ref<CGFont> face(bool bold)
{
    static const Ref<NSString> family = "DejaVu Sans"_ns;
    auto font = CGFont::fontWithFamily(family, bold ? 200 : 80, 0);
    return font ? font : CGFont::fontWithFamily(family, 80, 0);
}

using Shaped = std::shared_ptr<const std::vector<CGShapedGlyph>>;

// The shaped glyphs of recent texts, per thread. Cells and controls draw the
// same titles and values on every redraw, and shaping is most of what a
// short text costs. Found again by weight, size and text; the least recently
// used go first.
class ShapeCache {
public:
    static ShapeCache& forCurrentThread()
    {
        thread_local ShapeCache cache;
        return cache;
    }

    Shaped shaped(const CGFont& font, const std::u16string& text, Style style)
    {
        auto make = [&] { return std::make_shared<const std::vector<CGShapedGlyph>>(font.shape(text, style.size)); };
        if (text.size() > kLongestText) return make();
        Key key{text, style.size, style.bold};
        if (auto it = m_index.find(key); it != m_index.end()) {
            m_entries.splice(m_entries.begin(), m_entries, it->second);
            return it->second->second;
        }
        m_entries.emplace_front(key, make());
        m_index.emplace(std::move(key), m_entries.begin());
        if (m_entries.size() > kEntries) {
            m_index.erase(m_entries.back().first);
            m_entries.pop_back();
        }
        return m_entries.front().second;
    }

private:
    static constexpr size_t kEntries = 2048, kLongestText = 128;

    struct Key {
        std::u16string text;
        CGFloat size;
        bool bold;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            return std::hash<std::u16string>()(k.text) ^ (std::hash<CGFloat>()(k.size) << 1) ^ size_t(k.bold);
        }
    };
    using Entries = std::list<std::pair<Key, Shaped>>;
    Entries m_entries;
    std::unordered_map<Key, Entries::iterator, KeyHash> m_index;
};

}  // namespace

std::vector<CGFloat> caretOffsets(const std::u16string& text, Style style)
{
    std::vector<CGFloat> offsets{0};
    auto font = face(style.bold);
    if (!font) {
        for (size_t i = 0; i < text.size(); ++i) offsets.push_back(offsets.back() + style.size * 0.6);
        return offsets;
    }
    offsets.reserve(text.size() + 1);
    for (const auto& g : *ShapeCache::forCurrentThread().shaped(*font, text, style))
        offsets.push_back(offsets.back() + g.advance);
    offsets.resize(text.size() + 1, offsets.back());
    return offsets;
}

CGFloat width(const std::u16string& text, Style style) { return caretOffsets(text, style).back(); }

CGFloat lineHeight(Style style)
{
    auto font = face(style.bold);
    if (!font) return style.size * 1.2;
    return (font->ascender() - font->descender()) * style.size / font->unitsPerEm();
}

CGFloat drawInRect(const std::u16string& text, const NSRect& rect, Style style, const Ref<NSColor>& colour,
                   NSUInteger alignment)
{
    auto context = NSGraphicsContext::currentContext();
    auto font = face(style.bold);
    // Shaped once: the width places the text and the advances place its glyphs.
    const Shaped shaped = font ? ShapeCache::forCurrentThread().shaped(*font, text, style) : nullptr;
    CGFloat w = 0;
    if (shaped)
        for (const auto& g : *shaped) w += g.advance;
    else w = width(text, style);
    CGFloat x = rect.origin.x;
    if (alignment == 1) x = NSMaxX(rect) - w;
    if (alignment == 2) x = rect.origin.x + (rect.size.width - w) / 2;
    if (!context || !font || text.empty()) return x;
    auto port = context->port();
    const CGFloat ascent = font->ascender() * style.size / font->unitsPerEm();
    const CGFloat descent = -font->descender() * style.size / font->unitsPerEm();
    const CGFloat pad = (rect.size.height - ascent - descent) / 2;
    const CGFloat baseline = port->userSpaceIsYUp() ? rect.origin.y + pad + descent : rect.origin.y + pad + ascent;
    std::vector<uint32_t> glyphs;
    std::vector<CGPoint> positions;
    glyphs.reserve(shaped->size());
    positions.reserve(shaped->size());
    CGFloat pen = x;
    for (const auto& g : *shaped) {
        glyphs.push_back(g.glyph);
        positions.push_back({pen, baseline});
        pen += g.advance;
    }
    NSGraphicsContext::saveGraphicsState();
    NSRectClip(rect);
    (colour ? colour : NSColor::controlTextColor())->setFill();
    port->showGlyphs(font, style.size, glyphs, positions, text);
    NSGraphicsContext::restoreGraphicsState();
    return x;
}

}
