#pragma once
// Draws the current set's guidelines with their handles and lets the user
// delete a line (delete box) or drag it (drag box).
#include "AppKit/NSColor.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSView.h"
#include "CoreGraphics/CGImage.h"
#include "GuidelineHandleRow.h"
#include "GuidelineSet.h"

#include <vector>

class NSNotification;

class GuidelineWindowView : public NSView {
    NS_OBJECT(GuidelineWindowView, NSView)
protected:
    GuidelineWindowView() = default;

public:
    Ref<NSView> initWithFrame(const NSRect& frame) override;

    bool isFlipped() const override { return true; }
    Ref<NSView> opaqueAncestor() { return this; }

    static void fillImageWithColor(const Ref<NSImage>& image, const Ref<NSColor>& color);
    void calcControllerPosition();

    void handleSetActived(const Ref<NSNotification>& notification);
    void handleGuideColorHasChanged(const Ref<NSNotification>& notification);
    void handleGuideControllerHasChanged(const Ref<NSNotification>& notification);

    void drawRect(const NSRect& dirtyRect) override;
    void mouseDown(const Ref<NSEvent>& event) override;
    void mouseDragged(const Ref<NSEvent>& event) override;
    void mouseUp(const Ref<NSEvent>& event) override;

    Ref<GuidelineSet> set() const { return m_set.get(); }
    float horControllerPos() const { return m_horControllerPos; }
    float verControllerPos() const { return m_verControllerPos; }
    Ref<Guidelines> draggingLine() const { return m_dragging ? m_draggingLine.get() : nullptr; }

    static void describeClass(NSClassMembers<GuidelineWindowView>& m);

    // The strip a line and its handle cover.
    NSRect lineRect(const Ref<Guidelines>& line) const;

private:
    void makePatterns();
    bool drawStrokesTogether(const GuidelineSet& set, const NSRect& dirtyRect);
    bool drawStrokeBand(int type, const GuidelineSet& set, const NSRect& dirtyRect, CGContext& port);
    bool drawStepFromHandleRow(const GuidelineSet& set, const NSRect& dirtyRect);
    Ref<CGImage> imageWithStrokes(size_t width, size_t height, const std::vector<CGRect>& strokes) const;
    // The pixel a stroke of the guideline colour leaves, drawn as the strokes are.
    uint32_t strokePixel();
    void drawLine(const Ref<Guidelines>& line, NSSize size, const NSRect& strokeRect, const NSRect& dirtyRect,
                  bool stroke = true, bool handle = true);
    bool findHidden(const NSArray& lines, bool horRow, const NSRect& strokeRect, const NSRect& dirtyRect);
    static void fillTiles(const Ref<NSColor>& pattern, const NSRect& tiles, const NSRect& dirtyRect);
    static void fillOnWholePixels(CGContext& port, const NSRect& rect);

    Ref<NSImage> m_horImage, m_verImage, m_horMoverImage, m_verMoverImage;
    Ref<NSColor> m_horPattern, m_verPattern;
    Weak<GuidelineSet> m_set;
    float m_horControllerPos = 0;
    float m_verControllerPos = 0;
    bool m_firstDraw = true;
    bool m_dragging = false;
    // Held weakly: deleting the line or switching sets must not leave a drag
    // that writes into a freed guideline.
    Weak<Guidelines> m_draggingLine;
    // The places of the lines one drawing visits, each with the line the
    // set's index holds there, kept to reuse its memory.
    std::vector<std::pair<NSUInteger, Guidelines*>> m_places;
    std::vector<uint64_t> m_placeBits;
    std::vector<Guidelines*> m_placeLines;
    void sortPlaces();
    void keepLastAtEachPosition(const GuidelineSet& set, size_t from);
    // The line at a found place: the index's own when the list still holds
    // it there, else whatever guideline the list holds now.
    static Guidelines* lineAt(const std::vector<Id>& objects, const std::pair<NSUInteger, Guidelines*>& found)
    {
        NSObject* object = objects[found.first].get();
        return object == found.second ? found.second : dynamic_cast<Guidelines*>(object);
    }
    std::vector<std::pair<float, float>> m_runs;
    // Per kind of line, the strokes of all its lines drawn once across a
    // band: the vertical lines' in a band of rows, the horizontal lines' in a
    // band of columns. A thin strip (a drag step's) copies its part of the
    // band, which costs the same however many lines cross it.
    struct StrokeBand {
        Ref<CGImage> image;
        uint64_t generation = 0;
        Ref<NSColor> colour;
        float first = 0, last = 0;  // the extent of its strokes along the lines' positions
    };
    StrokeBand m_strokeBands[2];
    const StrokeBand* strokeBand(int type, const GuidelineSet& set);
    void composeStrip(const GuidelineSet& set, const Guidelines& moving, const StrokeBand& band, const NSRect& strip,
                      CGContext& port);
    // While one line is dragged, the row of handles it moves along, kept
    // apart from it (see GuidelineHandleRow), with what it was made from.
    GuidelineHandleRow m_handleRow;
    struct HandleRowKey {
        const Guidelines* line = nullptr;
        uint64_t still = 0;
        uint32_t stroke = 0;
        NSSize size = NSZeroSize;
        float horController = 0, verController = 0;
        bool operator==(const HandleRowKey&) const = default;
    };
    HandleRowKey m_handleRowKey;
    NSUInteger m_handleRowPlace = 0;  // the moving line's place in the list
    bool m_handleRowBuilt = false;
    NSRect m_handleRowRect = NSZeroRect;
    Ref<CGImage> m_strip;
    std::vector<uint8_t> m_stripStrokes;
    Ref<NSColor> m_strokePixelColour;
    uint32_t m_strokePixel = 0;
    // Per row of handles, which pixels of the handle image its drawing
    // changes (alpha above 0) and which it covers whatever lay under them
    // (alpha 1), taken either way up.
    struct HandleMask {
        const NSImage* image = nullptr;
        int width = 0, height = 0;
        std::vector<uint64_t> touches, covers;  // a word per row
        // The image's pixels with the rows reversed: how it shows in this
        // flipped view, so drawn upright it is a plain copy.
        Ref<CGImage> upsideDown;
    };
    HandleMask m_handleMasks[2];
    const HandleMask* handleMask(bool horRow);
    void drawHandle(bool horRow, NSPoint at);
    // For each place a drawing visits, whether its stroke (1) and its handle
    // (2) show: what a later opaque stroke or handle covers entirely is left out.
    std::vector<uint8_t> m_shows;
    std::vector<uint64_t> m_covered;
};
