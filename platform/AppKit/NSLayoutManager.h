#pragma once
// The layout engine: glyphs for the characters of a text storage, line
// fragments in one or more text containers, and drawing through overridable
// hooks.
//
// Glyph index equals character index: ligatures are off, the second unit of a
// surrogate pair and a mark that shaping merges into its base get
// NSNullGlyph, line and paragraph separators and tabs NSControlGlyph, an
// attachment character a null glyph as wide as its cell.
//
// Coordinates: a container is y down; line fragments have their top-left
// corner as origin; a glyph's location is relative to its fragment (x
// includes the padding, y is the baseline's distance from the fragment's
// top). Drawing takes the container's origin in the (flipped) view.
//
// Glyphs and fragments are kept per paragraph. An edit re-shapes and lays
// out again only the paragraphs it touched; later paragraphs keep their
// glyphs and move. Layout runs as far as queries and drawing need.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "AppKit/NSColor.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSTextContainer.h"
#include "AppKit/NSTextStorage.h"
#include "AppKit/NSTypesetter.h"
#include "CoreGraphics/CGContext.h"

class NSTextView;
class NSTextAttachmentCell;

inline constexpr NSGlyph NSNullGlyph = 0;
inline constexpr NSGlyph NSControlGlyph = 0x00FFFFFF;

// intAttribute: keys.
enum : NSInteger {
    NSGlyphAttributeSoft = 0,
    NSGlyphAttributeElastic = 1,
    NSGlyphAttributeBidiLevel = 2,
    NSGlyphAttributeInscribe = 5
};

class NSLayoutManager : public NSObject {
    NS_OBJECT(NSLayoutManager, NSObject)
protected:
    NSLayoutManager();

public:
    ~NSLayoutManager() override;
    Id init() override;

    // --- Storage and containers ---
    // Not retained (the storage retains its layout managers).
    Ref<NSTextStorage> textStorage() const { return m_storage.get(); }
    // Called by the storage; use NSTextStorage::addLayoutManager.
    void setTextStorage(const Ref<NSTextStorage>& storage);
    // Moves every layout manager of the current storage to the new one.
    void replaceTextStorage(const Ref<NSTextStorage>& storage);
    const std::vector<Ref<NSTextContainer>>& textContainers() const { return m_containers; }
    void addTextContainer(const Ref<NSTextContainer>& container);
    void insertTextContainer(const Ref<NSTextContainer>& container, NSUInteger index);
    void removeTextContainerAtIndex(NSUInteger index);
    Ref<NSTextView> firstTextView() const;
    Ref<NSTypesetter> typesetter() const { return m_typesetter; }
    void setTypesetter(const Ref<NSTypesetter>& typesetter);
    // Metrics are always unhinted here; kept for callers that set it.
    bool usesScreenFonts() const { return m_usesScreenFonts; }
    void setUsesScreenFonts(bool flag) { m_usesScreenFonts = flag; }
    CGFloat defaultLineHeightForFont(const Ref<NSFont>& font) const;

    // --- Invalidation ---
    // The storage's report of an edit (ranges in the text after it).
    virtual void textStorageEdited(const Ref<NSTextStorage>& storage, NSUInteger mask, NSRange newCharRange,
                                   NSInteger delta, NSRange invalidatedCharRange);
    void textContainerChangedGeometry(const Ref<NSTextContainer>& container);
    void invalidateGlyphsForCharacterRange(NSRange range, NSInteger delta, NSRange* actualRange);
    void invalidateLayoutForCharacterRange(NSRange range, NSRange* actualRange);
    void invalidateDisplayForCharacterRange(NSRange range);
    // Layout is lazy: these lay out what they name (and what comes before
    // it); queries do so for what they ask about.
    void ensureGlyphsForCharacterRange(NSRange range);
    void ensureLayoutForTextContainer(const Ref<NSTextContainer>& container);
    void ensureLayoutForCharacterRange(NSRange range);
    void ensureLayoutForBoundingRect(const NSRect& bounds, const Ref<NSTextContainer>& container);

    // --- Glyphs ---
    // From the paragraphs, which follow every edit: layout asks this per
    // glyph, and the storage is only reachable through a weak reference.
    NSUInteger numberOfGlyphs()
    {
        splitParagraphs();
        return m_length;
    }
    bool isValidGlyphIndex(NSUInteger index);
    // Raises NSRangeException past the end.
    NSGlyph glyphAtIndex(NSUInteger index);
    NSGlyph glyphAtIndex(NSUInteger index, bool* isValidIndex);
    NSUInteger characterIndexForGlyphAtIndex(NSUInteger index) { return index; }
    NSUInteger glyphIndexForCharacterAtIndex(NSUInteger index) { return index; }
    NSRange glyphRangeForCharacterRange(NSRange range, NSRange* actualCharacterRange);
    NSRange characterRangeForGlyphRange(NSRange range, NSRange* actualGlyphRange);
    // NSGlyphAttributeBidiLevel answers the glyph's embedding level (odd:
    // right to left); other keys answer 0.
    NSInteger intAttribute(NSInteger attribute, NSUInteger glyphIndex);
    void setIntAttribute(NSInteger attribute, NSInteger value, NSUInteger glyphIndex);
    // The shaped advance plus kern (a tab's is set by layout).
    CGFloat advanceForGlyphAtIndex(NSUInteger index);
    Ref<NSFont> fontForGlyphAtIndex(NSUInteger index);
    // The attachment cell at a glyph, or nil.
    Ref<NSTextAttachmentCell> attachmentCellForGlyphAtIndex(NSUInteger index);
    // The line fragment an attachment cell is offered for its frame, while
    // laid out and while drawn alike: the line's origin and width, as tall as
    // one line of the font at the attachment, so a cell can centre itself on
    // the text around it.
    NSRect proposedLineFragmentForAttachment(NSUInteger index, NSRect line);

    // --- Layout results ---
    NSRange glyphRangeForTextContainer(const Ref<NSTextContainer>& container);
    Ref<NSTextContainer> textContainerForGlyphAtIndex(NSUInteger index, NSRange* effectiveGlyphRange);
    NSRect usedRectForTextContainer(const Ref<NSTextContainer>& container);
    NSRect lineFragmentRectForGlyphAtIndex(NSUInteger index, NSRange* effectiveGlyphRange);
    NSRect lineFragmentUsedRectForGlyphAtIndex(NSUInteger index, NSRange* effectiveGlyphRange);
    NSPoint locationForGlyphAtIndex(NSUInteger index);
    // locationForGlyphAtIndex and advanceForGlyphAtIndex of each glyph of a
    // range, in one pass: for callers that walk a line glyph by glyph.
    void getGlyphLocations(NSRange range, NSPoint* locations, CGFloat* advances);
    // The typesetter's baseline offset of the glyph's line fragment: from
    // the fragment's bottom up to the baseline.
    CGFloat baselineOffsetForGlyphAtIndex(NSUInteger index);
    // The empty fragment after a final line break (or of an empty text).
    NSRect extraLineFragmentRect();
    NSRect extraLineFragmentUsedRect();
    Ref<NSTextContainer> extraLineFragmentTextContainer();
    NSRange glyphRangeForBoundingRect(const NSRect& bounds, const Ref<NSTextContainer>& container);
    NSRect boundingRectForGlyphRange(NSRange range, const Ref<NSTextContainer>& container);
    // The glyph under the point, or the nearest one on the nearest line;
    // fraction is how far through the glyph the point lies (0 to 1).
    NSUInteger glyphIndexForPoint(NSPoint point, const Ref<NSTextContainer>& container, CGFloat* fraction = nullptr);
    CGFloat fractionOfDistanceThroughGlyphForPoint(NSPoint point, const Ref<NSTextContainer>& container);
    // The caret position for a point: before or after the nearest glyph.
    NSUInteger characterIndexForInsertionAtPoint(NSPoint point, const Ref<NSTextContainer>& container);
    // Highlight rectangles of a character range; an empty range gives the
    // caret rectangle (one point wide).
    std::vector<NSRect> rectArrayForCharacterRange(NSRange range, NSRange selectedRange,
                                                   const Ref<NSTextContainer>& container);

    // --- Set by the typesetter ---
    void setTextContainer(const Ref<NSTextContainer>& container, NSRange glyphRange);
    void setLineFragmentRect(const NSRect& rect, NSRange glyphRange, const NSRect& usedRect, CGFloat baselineOffset);
    void setLocation(NSPoint location, NSUInteger glyphIndex);
    void setAdvance(CGFloat advance, NSUInteger glyphIndex);
    void setExtraLineFragmentRect(const NSRect& rect, const NSRect& usedRect, const Ref<NSTextContainer>& container);

    // --- Drawing (origin: the container's origin in the current, flipped, view) ---
    virtual void drawBackgroundForGlyphRange(NSRange range, NSPoint origin);
    virtual void drawGlyphsForGlyphRange(NSRange range, NSPoint origin);
    // One call per run of glyphs with equal attributes and direction on a
    // line; positions are baseline points in the view, in logical order (a
    // right-to-left run's go right to left). The context is the current
    // one, or null when there is none (the default then draws nothing).
    virtual void showCGGlyphs(const NSGlyph* glyphs, const NSPoint* positions, NSUInteger count,
                              const Ref<NSFont>& font, const CGAffineTransform& textMatrix,
                              const Ref<NSDictionary>& attributes, CGContext* context);
    virtual void showAttachmentCell(const Ref<NSTextAttachmentCell>& cell, const NSRect& rect,
                                    NSUInteger characterIndex);
    // baselineOffset is the typesetter's (see baselineOffsetForGlyphAtIndex).
    virtual void drawUnderlineForGlyphRange(NSRange glyphRange, NSInteger underlineType, CGFloat baselineOffset,
                                            const NSRect& lineFragmentRect, NSRange lineFragmentGlyphRange,
                                            NSPoint containerOrigin);
    virtual void drawStrikethroughForGlyphRange(NSRange glyphRange, NSInteger strikethroughType, CGFloat baselineOffset,
                                                const NSRect& lineFragmentRect, NSRange lineFragmentGlyphRange,
                                                NSPoint containerOrigin);
    // The rectangle the default underline fills, in the view.
    NSRect underlineRectForGlyphRange(NSRange glyphRange, NSInteger underlineType, const NSRect& lineFragmentRect,
                                      NSPoint containerOrigin);
    NSRect strikethroughRectForGlyphRange(NSRange glyphRange, NSInteger strikethroughType,
                                          const NSRect& lineFragmentRect, NSPoint containerOrigin);
    virtual void fillBackgroundRectArray(const std::vector<NSRect>& rects, NSRange characterRange,
                                         const Ref<NSColor>& color);

    // With non-contiguous layout allowed, the used rectangle of a text not
    // yet laid out to its end is an estimate from the paragraphs laid out,
    // and idle time on the main run loop lays out the rest in slices (each
    // well under a frame), after which the views size themselves anew.
    bool allowsNonContiguousLayout() const { return m_allowsNonContiguousLayout; }
    void setAllowsNonContiguousLayout(bool flag) { m_allowsNonContiguousLayout = flag; }
    // Whether part of the text is not laid out yet.
    bool hasNonContiguousLayout();
    // The first character not laid out yet (tests and benchmarks see how far
    // layout went).
    NSUInteger firstUnlaidCharacterIndex() const;

private:
    // The records of glyphs, fragments and paragraphs, and the inline
    // helpers that read them, are the layout manager's own business:
    // NSLayoutManagerRecords.h.
    struct Glyph;
    struct Fragment;
    struct AdvanceTable;
    struct FontRun;
    struct ShapingExtras;
    struct Shaping;
    struct Paragraph;
    // Closer than this, laying out everything before a place costs little.
    static constexpr NSUInteger kNearCharacters = 4096;
    // Paragraphs [start, end) laid out further on than the laid-out start of
    // the text, from an estimated top; taken over when layout reaches it.
    struct Island {
        size_t start = 0, end = 0;
        CGFloat top = 0;
    };
    void invalidateAll();
    // The text is split into paragraphs only as far as layout and questions
    // need: m_paragraphs holds the characters [0, m_splitEnd), which ends
    // with a paragraph's end. A question far past that point splits only
    // around its place (the far part), and one record, the gap, stands for
    // the characters between, split when layout or questions reach them;
    // records after the gap get higher numbers as it is split.
    void splitParagraphs()
    {
        if (!m_split) startSplit();
    }
    void startSplit();
    bool hasGap() const { return m_gapAt != SIZE_MAX; }
    bool allSplit() const { return !hasGap() && m_splitEnd >= m_length; }
    // Splits on until the paragraph exists (and is not the gap) or the text
    // ends; whether it exists.
    bool splitTo(size_t paragraph);
    // Opens a far part at the character's paragraph, past a gap.
    void openFarPart(NSUInteger index);
    // Splits the gap where the character lies: from its front or back when
    // near them, else the far part moves there.
    void splitGapAt(NSUInteger index);
    // Splits the gap's front through the character (at least a step); how
    // far the records after the gap moved.
    std::ptrdiff_t splitGapFront(NSUInteger index);
    // Splits the gap's back down to the character and at least `count`
    // paragraphs; how far the records after the gap moved.
    std::ptrdiff_t splitGapBack(NSUInteger index, size_t count);
    // Records taken from the gap went in: later numbers move.
    void gapSplit(size_t gap, size_t added, bool closed, bool owes);
    // Forgets the gap and the far part after it.
    void dropFarPart();
    // Paragraphs expected in [from, to): the gap counts at the paragraphs
    // per character split so far.
    CGFloat paragraphsBetween(size_t from, size_t to) const;
    CGFloat paragraphsPerCharacter() const;
    // The paragraph about `count` paragraphs after `from`, split (or a far
    // part opened) as needed.
    size_t paragraphAfter(size_t from, CGFloat count);
    // Splits on until the character's paragraph exists.
    void splitThroughCharacter(NSUInteger index);
    // Splits the whole text; the number of paragraphs.
    size_t paragraphCount();
    // Whether every paragraph is laid out from the start.
    bool laidOutToEnd() const;
    // Splits text[start, end) into paragraphs.
    std::vector<Paragraph> paragraphsIn(NSUInteger start, NSUInteger end) const;
    // An edit moves the start of every later paragraph, and when it adds
    // or removes lines, their fragments. The move is owed rather than made:
    // paragraphs from m_owedFrom on start m_owedCharacters later and lie
    // m_owedY lower than stored, and the next edit settles only those
    // between the two edits, so typing costs the same anywhere in a long
    // text.
    NSUInteger startOf(size_t paragraph) const;
    CGFloat owedY(size_t paragraph) const { return paragraph >= m_owedFrom ? m_owedY : 0; }
    // Where layout stood after the paragraph (laid-out paragraphs only).
    NSTypesetter::LayoutPosition afterOf(size_t paragraph) const;
    // A laid-out paragraph's fragment, its glyph range absolute.
    Fragment fragmentOf(size_t paragraph, size_t index) const;
    bool holds(size_t paragraph, NSUInteger characterIndex) const;
    // Settles what is owed so that it is owed from the paragraph on.
    void moveOwedTo(size_t paragraph);
    // Layout asks about one paragraph many times in a row.
    size_t paragraphIndex(NSUInteger characterIndex);
    size_t findParagraph(NSUInteger characterIndex);
    void shape(size_t paragraph);
    // The glyph at an index (its paragraph shaped first); an empty one past
    // the end.
    Glyph glyphAt(NSUInteger index);
    // The shaping of the paragraph holding a glyph (shaped first) and the
    // glyph's index in it; null past the end.
    Shaping* shapingOf(NSUInteger index, uint32_t& local);
    // A glyph's location in its fragment; NSZeroPoint outside any.
    NSPoint locationIn(const Shaping& s, uint32_t index);
    // The locations and advances of glyphs from to end of a laid-out
    // paragraph's shaping that starts at glyph start.
    void readFragments(const Shaping& s, NSUInteger start, NSUInteger from, NSUInteger end, NSPoint* locations,
                       CGFloat* advances);
    AdvanceTable* advanceTable(const Ref<NSFont>& font, CGFloat kern);
    // Before a glyph's location or advance changes after layout, its
    // paragraph's glyphs get locations of their own.
    void makeLocationsExplicit(Shaping& s);
    // The paragraph being laid out keeps its glyphs' advances, locations
    // and bidi levels unpacked here, where the typesetter reads and sets
    // them glyph by glyph; they are packed back when its layout ends.
    struct Laying {
        Shaping* s = nullptr;
        NSUInteger start = 0;
        std::vector<CGFloat> shaped, advances;
        std::vector<NSPoint> locations;
        std::vector<uint8_t> levels;
        // The index in the paragraph being laid out, or SIZE_MAX.
        size_t at(NSUInteger index) const { return s && index - start < shaped.size() ? index - start : SIZE_MAX; }
    };
    void beginLaying(Shaping& s, NSUInteger start);
    void endLaying();
    // Lays out paragraphs until the one at the index is laid out (SIZE_MAX:
    // all, with the extra fragment).
    void layOutThrough(size_t paragraph);
    // Lays out until a fragment of the container reaches below y.
    void layOutBelow(int container, CGFloat y);
    // Lays out one paragraph from the position, which it moves on.
    void layOutParagraph(size_t index, NSTypesetter::LayoutPosition& position);
    void moveParagraphs(size_t from, size_t to, CGFloat dy);

    // Non-contiguous layout (NSLayoutManagerNonContiguous.cpp).
    bool hasIsland() const { return m_island.end > m_island.start; }
    void clearIsland()
    {
        m_island = {};
        forgetUsedEdges();
    }
    bool isLaidOut(size_t paragraph) const;
    bool islandsAllowed() const;
    // Whether a paragraph lies so far past the laid-out start that layout
    // goes there directly.
    bool farAhead(size_t paragraph) const;
    CGFloat prefixBottom() const;
    CGFloat islandBottom() const;
    CGFloat averageParagraphHeight() const;
    // Where a paragraph not laid out yet is expected, and which paragraph is
    // expected at a y below the laid-out start.
    CGFloat estimatedTop(size_t paragraph) const;
    size_t estimatedParagraphAt(CGFloat y);
    // The first laid-out paragraph that reaches below y, in the part that
    // holds y.
    size_t firstParagraphReaching(CGFloat y) const;
    // Lays out the paragraph, directly when it lies far ahead and that is
    // allowed; its number then (splitting the gap renumbers).
    size_t ensureParagraphLaidOut(size_t paragraph);
    void ensureParagraphsLaidOut(size_t first, size_t last);
    // Lays out what reaches into [top, bottom) of the container.
    void layOutRect(int container, CGFloat top, CGFloat bottom);
    void layOutIsland(size_t paragraph, CGFloat top);
    void extendIslandTo(size_t paragraph);
    // Lays out up to `count` paragraphs above the island.
    void extendIslandBack(size_t count);
    void mergeIsland();
    // Takes the island over once what is laid out from the start reaches it.
    void joinIsland();
    void keepIslandBelowPrefix();
    // The used rectangle while the text is not laid out to its end, with
    // non-contiguous layout allowed; nullopt otherwise.
    std::optional<NSRect> estimatedUsedRect();
    void ensureLayout() { layOutThrough(SIZE_MAX); }
    // Lays out the rest in slices when the run loop is idle.
    void scheduleIdleLayout();
    void layOutIdleSlice();
    // Re-splits and re-shapes the paragraphs an edit touched; later
    // paragraphs move (or lose their layout when they cannot simply move).
    void replaceParagraphs(NSRange newRange, NSInteger delta);
    // Its steps (NSLayoutManagerLayout.cpp). The paragraphs an edit replaced
    // and how they were laid out: NSLayoutManagerRecords.h.
    struct ParagraphEdit;
    // An edit reaching past the split part: the table ends before it.
    void dropSplitParagraphsFrom(size_t first);
    ParagraphEdit describeEdit(size_t first, size_t last, NSInteger delta, bool wholeTextSplit) const;
    // Puts the paragraphs of the new text in place of the edited ones.
    void putFreshParagraphs(ParagraphEdit& edit, NSInteger delta, NSUInteger splitEnd);
    // Laid-out runs before or after the edit keep their layout.
    void keepRunsOutsideEdit(const ParagraphEdit& edit);
    // Lays the new paragraphs out where the old ones were, when what follows
    // can simply move, else leaves it to lazy layout.
    void layOutEditedParagraphs(const ParagraphEdit& edit);
    void moveLaterParagraphs(const ParagraphEdit& edit, CGFloat dy, CGFloat top, CGFloat editedBottom);
    int containerIndex(const Ref<NSTextContainer>& container) const;
    std::optional<Fragment> fragmentOfGlyph(NSUInteger index);
    // The union of the used rectangles (the empty ones left out) of every
    // laid-out fragment of a single container; nullopt when none has area.
    // Its left and right edges are kept as fragments come and go, its top
    // and bottom are those of the first and last fragments, so a long text
    // is not visited whole at each question.
    std::optional<NSRect> laidOutUsedRect();
    void forgetUsedEdges() { m_usedEdges.valid = false; }
    // A laid-out paragraph's fragments are about to go.
    void fragmentsLeaving(size_t paragraph);
    void fragmentArrived(const Fragment& fragment);
    // Calls fn(absolute fragment) for the laid-out fragments of paragraphs
    // [from, to); fn answers false to stop.
    template <class F> void forEachFragment(size_t from, size_t to, F&& fn) const;
    // The glyph range of one run of equal attributes and direction, from a
    // glyph, limited to the range.
    NSRange drawingRunAt(NSUInteger index, NSRange limit);
    // x extent of glyphs on one line (visual, left to right), in container space.
    std::pair<CGFloat, CGFloat> glyphSpan(NSRange range);

    Weak<NSTextStorage> m_storage;
    std::vector<Ref<NSTextContainer>> m_containers;
    Ref<NSTypesetter> m_typesetter;
    bool m_usesScreenFonts = true;
    bool m_split = false, m_layingOut = false, m_extraValid = false;
    bool m_allowsNonContiguousLayout = false, m_idleScheduled = false;
    std::vector<Paragraph> m_paragraphs;
    size_t m_owedFrom = 0;  // never past the end of the table
    NSInteger m_owedCharacters = 0;
    CGFloat m_owedY = 0;
    NSUInteger m_length = 0;    // of the text, once split has started
    NSUInteger m_splitEnd = 0;  // characters split into m_paragraphs
    size_t m_laidOut = 0;       // paragraphs [0, m_laidOut) are laid out
    size_t m_gapAt = SIZE_MAX;  // the gap's record, when there is one
    Island m_island;
    size_t m_layingParagraph = 0;
    size_t m_cursor = 0;  // the paragraph found last
    NSRect m_extraRect, m_extraUsed;
    int m_extraContainer = -1;
    int m_currentContainer = 0;
    // The left and right edges of the laid-out fragments' used rectangles
    // (single container, empty ones left out), with how many reach each.
    struct UsedEdges {
        bool valid = false;
        CGFloat left = 0, right = 0;
        size_t atLeft = 0, atRight = 0;
    };
    UsedEdges m_usedEdges;
    Laying m_laying;
    // By font and kern's bits; each table holds its font, so no other font
    // takes its address while the key stands.
    std::map<std::pair<const NSFont*, uint64_t>, std::unique_ptr<AdvanceTable>> m_advanceTables;
    AdvanceTable* m_lastAdvanceTable = nullptr;
    // The x of each glyph of the line read last, as callers walk a line
    // glyph by glyph; any change to layout moves the generation on.
    struct LineCache {
        const Shaping* s = nullptr;
        size_t fragment = 0;
        uint64_t generation = 0;
        std::vector<CGFloat> x;
    };
    LineCache m_lineCache;
    uint64_t m_generation = 1;
};
