// A text view with the line-number ruler beside it: a click beside a line
// marks it with an arrow; lines 4 and 9 start marked. The first line shows
// characters the monospaced face lacks.
#include "AppKit/NSFont.h"
#include "AppKit/NSScrollView.h"
#include "AppKit/NSTextView.h"
#include "GalleryPage.h"
#include "ZAKAppKit/ZAKLineNumberRuler/ZAKLineNumberRulerWithMarker.h"

namespace {

Ref<NSView> makeLineNumbers(NSRect bounds)
{
    auto scroll = NSObject::alloc<NSScrollView>();
    scroll->initWithFrame(bounds);
    scroll->setHasVerticalScroller(true);
    scroll->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    const NSSize size = scroll->contentView()->bounds().size;
    auto text = NSObject::alloc<NSTextView>();
    text->initWithFrame(NSMakeRect(0, 0, size.width, size.height));
    text->setFont(NSFont::fontWithName("Menlo"_ns, 11));
    // The monospaced face has no check mark and no ideographs: they come
    // from fallback faces.
    text->setString(
        "// Guidelines follow the pointer: café \u2713 \u6F22\nstruct Guideline {\n    double position;\n    bool "
        "vertical;\n};\n\n"
        "double snapped(double value, double step)\n{\n    return step > 0 ? std::round(value / step) * step : value;\n"
        "}\n\nint main()\n{\n    Guideline g{120.5, true};\n    g.position = snapped(g.position, 8);\n"
        "    return g.vertical ? 0 : 1;\n}\n"_ns);
    scroll->setDocumentView(text);
    auto ruler = NSObject::alloc<ZAKLineNumberRulerWithMarker>()->initWithScrollView(scroll);
    scroll->setVerticalRulerView(ruler);
    scroll->setHasVerticalRuler(true);
    scroll->setRulersVisible(true);
    if (auto marking = dynamic_ref_cast<ZAKLineNumberRulerWithMarker>(ruler)) {
        marking->addMarkerWithLineNumber(4);
        marking->addMarkerWithLineNumber(9);
    }
    return scroll;
}

}  // namespace

GALLERY_PAGE(lineNumbers, {"line-numbers", "Line Numbers", {420, 300}, makeLineNumbers});
