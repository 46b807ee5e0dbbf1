#include "AppKit/NSLayoutManager.h"

#include <algorithm>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSTextAttachment.h"
#include "AppKit/NSTextView.h"
#include "AppKit/TextCharacters.h"
#include "AppKit/TextFonts.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNumber.h"

// Storage, containers, glyph generation and what the typesetter sets. What
// an edit invalidates and the lazy layout after it are in
// NSLayoutManagerLayout.cpp, the answers about laid-out text in
// NSLayoutManagerGeometry.cpp, drawing in NSLayoutManagerDrawing.cpp and
// the paragraph table in NSLayoutManagerParagraphs.cpp.

NS_CLASS_DEFINE(NSLayoutManager)

using TextCharacters::isLineEnd;
using TextFonts::defaultFont;
using TextFonts::fontIn;

Id NSLayoutManager::init()
{
    m_typesetter = NSTypesetter::sharedSystemTypesetter();
    return Ref<NSLayoutManager>(this);
}

// --- Storage and containers ---

void NSLayoutManager::setTextStorage(const Ref<NSTextStorage>& storage)
{
    m_storage = storage;
    invalidateAll();
}

void NSLayoutManager::replaceTextStorage(const Ref<NSTextStorage>& storage)
{
    Ref<NSLayoutManager> self(this);
    auto old = textStorage();
    if (!old) {
        if (storage) storage->addLayoutManager(self);
        return;
    }
    auto managers = old->layoutManagers();
    for (const auto& manager : managers) {
        old->removeLayoutManager(manager);
        if (storage) storage->addLayoutManager(manager);
    }
    for (const auto& manager : managers)
        for (const auto& container : manager->textContainers())
            if (auto view = container->textView()) view->layoutManagerDidReplaceTextStorage(old, storage);
}

void NSLayoutManager::addTextContainer(const Ref<NSTextContainer>& container)
{
    insertTextContainer(container, m_containers.size());
}

void NSLayoutManager::insertTextContainer(const Ref<NSTextContainer>& container, NSUInteger index)
{
    if (!container) return;
    m_containers.insert(m_containers.begin() +
                            static_cast<std::ptrdiff_t>(std::min<NSUInteger>(index, m_containers.size())),
                        container);
    container->setLayoutManager(Ref<NSLayoutManager>(this));
    invalidateAll();
}

void NSLayoutManager::removeTextContainerAtIndex(NSUInteger index)
{
    if (index >= m_containers.size()) return;
    m_containers[index]->setLayoutManager(nullptr);
    m_containers.erase(m_containers.begin() + static_cast<std::ptrdiff_t>(index));
    invalidateAll();
}

Ref<NSTextView> NSLayoutManager::firstTextView() const
{
    for (const auto& c : m_containers)
        if (auto view = c->textView()) return view;
    return nullptr;
}

void NSLayoutManager::setTypesetter(const Ref<NSTypesetter>& typesetter)
{
    m_typesetter = typesetter ? typesetter : NSTypesetter::sharedSystemTypesetter();
    invalidateAll();
}

CGFloat NSLayoutManager::defaultLineHeightForFont(const Ref<NSFont>& font) const
{
    return (font ? font : defaultFont())->defaultLineHeight();
}

// --- Glyph generation ---

// Shapes each run of equal attributes within the paragraph on its own, so
// that shaping a paragraph again gives what shaping the whole text gave.
void NSLayoutManager::shape(size_t index)
{
    Paragraph& paragraph = m_paragraphs[index];
    if (paragraph.s) return;
    paragraph.s = std::make_unique<Shaping>();
    paragraph.s->glyphs.assign(paragraph.length, Glyph{});
    auto storage = textStorage();
    if (!storage || paragraph.length == 0) return;
    const UTF16Pieces text = storage->utf16Pieces();
    const NSUInteger start = startOf(index);
    NSUInteger i = start, end = start + paragraph.length;
    while (i < end) {
        NSRange run;
        Ref<NSDictionary> attributes = storage->attributesAtIndex(i, &run);
        NSUInteger runEnd = std::min(NSMaxRange(run), end);
        Ref<NSFont> font = fontIn(attributes);
        CGFloat kern = 0;
        if (auto n = dynamic_ref_cast<NSNumber>(attributes->objectForKey(NSKernAttributeName))) kern = n->doubleValue();
        auto attachment = dynamic_ref_cast<NSTextAttachment>(attributes->objectForKey(NSAttachmentAttributeName));
        auto shaped = font->cgFont()->shape(text.substr(i, runEnd - i), font->pointSize());
        for (NSUInteger k = i; k < runEnd; ++k) {
            Glyph& g = paragraph.s->glyphs[k - start];
            char16_t c = text[k];
            if (isLineEnd(c) || c == u'\t') {
                g.glyph = NSControlGlyph;
            } else if (c == NSAttachmentCharacter && attachment && attachment->attachmentCell()) {
                g.glyph = NSNullGlyph;
                g.advance = g.natural = attachment->attachmentCell()->cellSize().width;
            } else {
                const auto& s = shaped[k - i];
                g.glyph = s.glyph;
                g.advance = g.natural = s.advance + (g.glyph != NSNullGlyph || s.advance > 0 ? kern : 0);
            }
        }
        auto& fonts = paragraph.s->fonts;
        if (!fonts.empty() && fonts.back().second == font) fonts.back().first = runEnd - start;
        else fonts.emplace_back(runEnd - start, font);
        i = runEnd;
    }
}

NSLayoutManager::Glyph* NSLayoutManager::glyphPtr(NSUInteger index)
{
    // Asked for every glyph drawn or laid out: the paragraph is looked at once.
    const size_t k = paragraphIndex(index);
    if (k >= m_paragraphs.size()) return nullptr;
    const NSUInteger start = startOf(k);
    Paragraph& p = m_paragraphs[k];
    if (index < start || index - start >= p.length) return nullptr;
    if (!p.s) shape(k);
    return &p.s->glyphs[index - start];
}

NSUInteger NSLayoutManager::firstUnlaidCharacterIndex() const
{
    if (!m_split) return 0;
    return m_laidOut < m_paragraphs.size() ? startOf(m_laidOut) : m_splitEnd;
}

// --- Glyphs ---

bool NSLayoutManager::isValidGlyphIndex(NSUInteger index) { return index < numberOfGlyphs(); }

NSGlyph NSLayoutManager::glyphAtIndex(NSUInteger index)
{
    if (!isValidGlyphIndex(index)) NSException::raise(NSRangeException, "glyphAtIndex: index out of bounds");
    return glyphPtr(index)->glyph;
}

NSGlyph NSLayoutManager::glyphAtIndex(NSUInteger index, bool* isValidIndex)
{
    bool valid = isValidGlyphIndex(index);
    if (isValidIndex) *isValidIndex = valid;
    return valid ? glyphPtr(index)->glyph : NSNullGlyph;
}

NSRange NSLayoutManager::glyphRangeForCharacterRange(NSRange range, NSRange* actualCharacterRange)
{
    NSUInteger n = numberOfGlyphs();
    NSUInteger start = std::min(range.location, n), end = std::min(NSMaxRange(range), n);
    NSRange r = NSMakeRange(start, end - start);
    if (actualCharacterRange) *actualCharacterRange = r;
    return r;
}

NSRange NSLayoutManager::characterRangeForGlyphRange(NSRange range, NSRange* actualGlyphRange)
{
    return glyphRangeForCharacterRange(range, actualGlyphRange);
}

NSInteger NSLayoutManager::intAttribute(NSInteger attribute, NSUInteger glyphIndex)
{
    if (attribute != NSGlyphAttributeBidiLevel || !isValidGlyphIndex(glyphIndex)) return 0;
    ensureParagraphLaidOut(paragraphIndex(glyphIndex));
    return glyphPtr(glyphIndex)->bidiLevel;
}

void NSLayoutManager::setIntAttribute(NSInteger attribute, NSInteger value, NSUInteger glyphIndex)
{
    if (attribute != NSGlyphAttributeBidiLevel || !isValidGlyphIndex(glyphIndex)) return;
    glyphPtr(glyphIndex)->bidiLevel = static_cast<uint8_t>(value);
}

CGFloat NSLayoutManager::advanceForGlyphAtIndex(NSUInteger index)
{
    if (!isValidGlyphIndex(index)) return 0;
    return glyphPtr(index)->advance;
}

Ref<NSFont> NSLayoutManager::fontForGlyphAtIndex(NSUInteger index)
{
    if (!isValidGlyphIndex(index)) return fontIn(nullptr);
    const size_t k = paragraphIndex(index);
    shape(k);
    const Paragraph& p = m_paragraphs[k];
    NSUInteger local = index - startOf(k);
    for (const auto& [end, font] : p.s->fonts)
        if (local < end) return font;
    return fontIn(nullptr);
}

NSRect NSLayoutManager::proposedLineFragmentForAttachment(NSUInteger index, NSRect line)
{
    line.size.height = defaultLineHeightForFont(fontForGlyphAtIndex(index));
    return line;
}

Ref<NSTextAttachmentCell> NSLayoutManager::attachmentCellForGlyphAtIndex(NSUInteger index)
{
    // An attachment with a cell has a null glyph: most glyphs need no look-up.
    if (const Glyph* g = isValidGlyphIndex(index) ? glyphPtr(index) : nullptr; g && g->glyph != NSNullGlyph)
        return nullptr;
    auto storage = textStorage();
    if (!storage || index >= storage->length() || storage->utf16Pieces()[index] != NSAttachmentCharacter)
        return nullptr;
    auto attachment =
        dynamic_ref_cast<NSTextAttachment>(storage->attributeAtIndex(NSAttachmentAttributeName, index, nullptr));
    return attachment ? attachment->attachmentCell() : nullptr;
}

// --- Set by the typesetter ---

void NSLayoutManager::setTextContainer(const Ref<NSTextContainer>& container, NSRange)
{
    int c = containerIndex(container);
    if (c >= 0) m_currentContainer = c;
}

void NSLayoutManager::setLineFragmentRect(const NSRect& rect, NSRange glyphRange, const NSRect& usedRect,
                                          CGFloat baselineOffset)
{
    if (!m_layingOut || m_layingParagraph >= m_paragraphs.size()) return;
    Paragraph& p = m_paragraphs[m_layingParagraph];
    if (!p.s) return;
    const NSUInteger first = startOf(m_layingParagraph);
    NSUInteger start = std::clamp(glyphRange.location, first, first + p.length);
    NSUInteger end = std::clamp(NSMaxRange(glyphRange), start, first + p.length);
    const CGFloat owed = owedY(m_layingParagraph);
    p.s->fragments.push_back({NSOffsetRect(rect, 0, -owed), NSOffsetRect(usedRect, 0, -owed),
                              NSMakeRange(start - first, end - start), baselineOffset, m_currentContainer});
    int f = static_cast<int>(p.s->fragments.size() - 1);
    for (NSUInteger i = start; i < end; ++i) p.s->glyphs[i - first].fragment = f;
    fragmentArrived(p.s->fragments.back());
}

void NSLayoutManager::setLocation(NSPoint location, NSUInteger glyphIndex)
{
    if (Glyph* g = isValidGlyphIndex(glyphIndex) ? glyphPtr(glyphIndex) : nullptr) g->location = location;
}

void NSLayoutManager::setAdvance(CGFloat advance, NSUInteger glyphIndex)
{
    if (Glyph* g = isValidGlyphIndex(glyphIndex) ? glyphPtr(glyphIndex) : nullptr) g->advance = advance;
}

void NSLayoutManager::setExtraLineFragmentRect(const NSRect& rect, const NSRect& usedRect,
                                               const Ref<NSTextContainer>& container)
{
    m_extraRect = rect;
    m_extraUsed = usedRect;
    m_extraContainer = containerIndex(container);
}
