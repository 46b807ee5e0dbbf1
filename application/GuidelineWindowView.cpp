#include "GuidelineWindowView.h"
#include "Foundation/NSClass.h"

#include "AppDefaults.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSWindow.h"
#include "CoreGraphics/CGWholePixelFill.h"

#include "AppKitExtensions/NSImage+ZAKNSImage_Extension.h"
#include "AppNotifications.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "GuidelineStore.h"
#include <algorithm>
#include <cmath>
#include <vector>

NS_CLASS_DEFINE(GuidelineWindowView)

namespace {
constexpr CGFloat kTile = GuidelineGeometry::kTile;
constexpr CGFloat kBox = 13;

// The mouse-in-rectangle rule for an unflipped rectangle, applied to the
// flipped coordinates: the left and top-in-the-flipped-sense edges differ.
bool inBox(NSPoint p, CGFloat x, CGFloat y) { return x <= p.x && p.x < x + kBox && y < p.y && p.y <= y + kBox; }

bool intersects(const NSRect& a, const NSRect& b)
{
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

Ref<NSImage> blackTile(NSSize size)
{
    return NSImage::imageWithSize(size, false, [](NSRect rect) {
        NSColor::blackColor()->setFill();
        NSBezierPath::fillRect(rect);
        return true;
    });
}
}  // namespace

void GuidelineWindowView::describeClass(NSClassMembers<GuidelineWindowView>& m)
{
    m.action("handleSetActived:", &GuidelineWindowView::handleSetActived);
    m.action("handleGuideColorHasChanged:", &GuidelineWindowView::handleGuideColorHasChanged);
    m.action("handleGuideControllerHasChanged:", &GuidelineWindowView::handleGuideControllerHasChanged);
}

Ref<NSView> GuidelineWindowView::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    m_verImage = blackTile(NSMakeSize(1, kTile));
    m_horImage = blackTile(NSMakeSize(kTile, 1));
    auto color = AppDefaults::colorForKey("GuidelineColor");
    fillImageWithColor(m_verImage, color);
    fillImageWithColor(m_horImage, color);
    makePatterns();
    m_horMoverImage = NSImage::imageNamed("hor_mover.pdf"_ns);
    m_verMoverImage = NSImage::imageNamed("ver_mover.pdf"_ns);
    m_firstDraw = true;
    m_dragging = false;
    auto center = NSNotificationCenter::defaultCenter();
    center->addObserver(Id(this), "handleSetActived:", NSString::stringWithUTF8String(SetActivedNotification), nullptr);
    center->addObserver(Id(this),
                        "handleGuideColorHasChanged:", NSString::stringWithUTF8String(GuideColorHasChangedNotification),
                        nullptr);
    center->addObserver(Id(this), "handleGuideControllerHasChanged:",
                        NSString::stringWithUTF8String(GuidelineControllerHasChangedNotification), nullptr);
    m_set = GuidelineStore::getSharedGuidelineStore()->getCurrentSet();
    return this;
}

void GuidelineWindowView::fillImageWithColor(const Ref<NSImage>& image, const Ref<NSColor>& color)
{
    // Replacing the drawing handler drops the cached bitmaps with the old colour.
    auto old = image->representations();
    for (const Id& rep : *old) image->removeRepresentation(dynamic_ref_cast<NSImageRep>(rep));
    const NSSize size = image->size();
    auto filled = NSImage::imageWithSize(size, false, [color](NSRect rect) {
        color->setFill();
        NSBezierPath::fillRect(rect);
        return true;
    });
    auto reps = filled->representations();
    for (const Id& rep : *reps) image->addRepresentation(dynamic_ref_cast<NSImageRep>(rep));
}

void GuidelineWindowView::calcControllerPosition()
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    const NSRect b = bounds();
    m_horControllerPos =
        defaults->integerForKey("HorGuideController"_ns) != 0 ? static_cast<float>(b.size.width - 24) : 0;
    m_verControllerPos =
        defaults->integerForKey("VerGuideController"_ns) != 0 ? static_cast<float>(b.size.height - 24) : 0;
}

void GuidelineWindowView::handleSetActived(const Ref<NSNotification>&)
{
    m_set = GuidelineStore::getSharedGuidelineStore()->getCurrentSet();
    m_dragging = false;
    m_draggingLine = nullptr;
    setNeedsDisplay(true);
}

void GuidelineWindowView::handleGuideColorHasChanged(const Ref<NSNotification>&)
{
    auto color = AppDefaults::colorForKey("GuidelineColor");
    fillImageWithColor(m_verImage, color);
    fillImageWithColor(m_horImage, color);
    makePatterns();
    setNeedsDisplay(true);
}

void GuidelineWindowView::handleGuideControllerHasChanged(const Ref<NSNotification>&)
{
    calcControllerPosition();
    setNeedsDisplay(true);
}

// The repeated tiles of one line are one fill with the tile as its pattern,
// cut to the dirty rectangle; nothing outside it reaches the context. The
// rectangle goes to the context directly: a path object per line costs
// more than filling a short line.
void GuidelineWindowView::fillTiles(const Ref<NSColor>& pattern, const NSRect& tiles, const NSRect& dirtyRect)
{
    const NSRect r = NSIntersectionRect(tiles, dirtyRect);
    if (r.size.width <= 0 || r.size.height <= 0) return;
    pattern->setFill();
    auto context = NSGraphicsContext::currentContext();
    CGContext* port = context ? context->graphicsPort() : nullptr;
    if (!port || port->gstate().focusRingOnly) return NSBezierPath::fillRect(r);
    // Filled on whole pixels, a line between pixels comes out alike in a
    // strip drawn again under a clip of several rectangles and in a full drawing.
    CGContextFillRectOnWholePixels(port, r);
}

// The tiles hold one colour, so their pattern is that colour: a plain fill
// draws the same pixels without a pattern surface per fill.
void GuidelineWindowView::makePatterns() { m_horPattern = m_verPattern = AppDefaults::colorForKey("GuidelineColor"); }

GuidelineGeometry GuidelineWindowView::geometry() const
{
    return {bounds().size, m_horControllerPos, m_verControllerPos};
}

// Only the lines that can reach the dirty rectangle are looked at, found by
// position; they are drawn in list order, so overlapping lines and handles
// come out as a full redraw draws them. Tiles outside the dirty rectangle are
// skipped before they reach the drawing context.
void GuidelineWindowView::drawRect(const NSRect& dirtyRect)
{
    if (m_firstDraw) {
        calcControllerPosition();
        m_firstDraw = false;
    }
    auto set = m_set.get();
    if (!set) return;
    if (drawStepFromHandleRow(*set, dirtyRect)) return;
    const NSSize verMover = m_verMoverImage ? m_verMoverImage->size() : NSZeroSize;
    const NSSize horMover = m_horMoverImage ? m_horMoverImage->size() : NSZeroSize;
    // A rectangle that meets both rows of handles draws every line in list
    // order anyway: putting the strokes down first would only add work.
    const bool meetsHorHandles = m_horMoverImage && m_horControllerPos < NSMaxX(dirtyRect) &&
                                 m_horControllerPos + horMover.width > NSMinX(dirtyRect);
    const bool meetsVerHandles = m_verMoverImage && m_verControllerPos < NSMaxY(dirtyRect) &&
                                 m_verControllerPos + verMover.height > NSMinY(dirtyRect);
    const NSRect strokeRect = findPlaces(*set, dirtyRect, meetsHorHandles, meetsVerHandles);
    auto lines = set->getLinesArray();
    const GuidelineGeometry g = geometry();
    auto context = NSGraphicsContext::currentContext();
    const bool culled =
        strokeRect != dirtyRect &&
        m_culler.findHidden(*lines, meetsHorHandles, meetsHorHandles ? m_horMoverImage : m_verMoverImage, strokeRect,
                            dirtyRect, context ? context->graphicsPort() : nullptr, g);
    const auto& objects = lines->objects();
    const auto& places = m_culler.places();
    for (size_t i = 0; i < places.size(); ++i) {
        const uint8_t shows =
            culled ? m_culler.shows(i) : GuidelineCuller::kStrokeShows | GuidelineCuller::kHandleShows;
        if (!shows) continue;
        if (auto* line = GuidelineCuller::lineAt(objects, places[i]))
            drawLine(*line, g, strokeRect, dirtyRect, shows & GuidelineCuller::kStrokeShows,
                     shows & GuidelineCuller::kHandleShows);
    }
}

NSRect GuidelineWindowView::findPlaces(const GuidelineSet& set, const NSRect& dirtyRect, bool meetsHorHandles,
                                       bool meetsVerHandles)
{
    const NSSize verMover = m_verMoverImage ? m_verMoverImage->size() : NSZeroSize;
    const NSSize horMover = m_horMoverImage ? m_horMoverImage->size() : NSZeroSize;
    // A line reaches the rectangle by its one-point tiles or by its handle,
    // which starts a handle's reach before it; a point more each side
    // absorbs the rounding to the stored 32-bit positions.
    const auto low = [](CGFloat edge, CGFloat moverSize) {
        return static_cast<float>(std::min(edge - 1, edge + Guidelines::kHandleReach - moverSize) - 1);
    };
    const auto high = [](CGFloat edge) { return static_cast<float>(edge + (Guidelines::kHandleReach + 1)); };
    auto& places = m_culler.places();
    places.clear();
    const CGFloat x0 = NSMinX(dirtyRect), x1 = NSMaxX(dirtyRect);
    const CGFloat y0 = NSMinY(dirtyRect), y1 = NSMaxY(dirtyRect);
    constexpr int8_t kHorizontal = Guidelines::kHorizontal, kVertical = Guidelines::kVertical;
    // Where the strokes go again in list order.
    NSRect strokeRect = dirtyRect;
    if (!(meetsHorHandles && meetsVerHandles) &&
        m_strokes.drawTogether(set, dirtyRect, geometry(), m_horPattern, m_verPattern)) {
        // The strokes are down; what remains in list order is every handle
        // that reaches the rectangle and every line crossing such a handle.
        // Those handles lie in one row of handles, and only there can a
        // stroke drawn again change a pixel: elsewhere it covers itself.
        strokeRect = meetsHorHandles ? NSMakeRect(std::floor(m_horControllerPos) - 1, y0, std::ceil(horMover.width) + 2,
                                                  dirtyRect.size.height)
                                     : NSMakeRect(x0, std::floor(m_verControllerPos) - 1, dirtyRect.size.width,
                                                  std::ceil(verMover.height) + 2);
        strokeRect = NSIntersectionRect(strokeRect, dirtyRect);
        if (meetsHorHandles) {
            set.linesOfTypeBetween(kHorizontal, low(y0, horMover.height), high(y1), places);
            const size_t from = places.size();
            set.linesOfTypeBetween(kVertical, static_cast<float>(std::max(x0, CGFloat(m_horControllerPos)) - 2),
                                   static_cast<float>(std::min(x1, m_horControllerPos + horMover.width) + 1), places);
            m_culler.keepLastAtEachPosition(set, from);
        }
        if (meetsVerHandles) {
            set.linesOfTypeBetween(kVertical, low(x0, verMover.width), high(x1), places);
            const size_t from = places.size();
            set.linesOfTypeBetween(kHorizontal, static_cast<float>(std::max(y0, CGFloat(m_verControllerPos)) - 2),
                                   static_cast<float>(std::min(y1, m_verControllerPos + verMover.height) + 1), places);
            m_culler.keepLastAtEachPosition(set, from);
        }
    } else {
        set.linesOfTypeBetween(kVertical, low(x0, verMover.width), high(x1), places);
        set.linesOfTypeBetween(kHorizontal, low(y0, horMover.height), high(y1), places);
    }
    m_culler.sortPlaces();
    return strokeRect;
}

// A drag step among many lines is composed apart (GuidelineDragStep) over
// the clear background of the view's own window; anything else draws the
// general way.
bool GuidelineWindowView::drawStepFromHandleRow(const GuidelineSet& set, const NSRect& dirtyRect)
{
    if (!m_horPattern || m_horPattern != m_verPattern || !set.movingLine() || set.movesInARow() < 2) return false;
    auto context = NSGraphicsContext::currentContext();
    CGContext* port = context ? context->graphicsPort() : nullptr;
    if (!port) return false;
    // What lies beneath is what the window clears its background to.
    auto w = window();
    if (!w || w->contentView().get() != this || (w->backgroundColor() && w->backgroundColor()->alphaComponent() != 0))
        return false;
    const NSRect b = bounds();
    if (b.origin != NSZeroPoint || NSIntegralRect(b) != b) return false;
    const GuidelineHandleMask* hor = m_culler.handleMask(true, m_horMoverImage);
    const GuidelineHandleMask* ver = m_culler.handleMask(false, m_verMoverImage);
    if (!hor || !ver) return false;
    std::vector<NSRect> rects;
    getRectsBeingDrawn(&rects);
    if (rects.empty()) rects.push_back(dirtyRect);
    const GuidelineGeometry g = geometry();
    return m_dragStep.draw(set, rects, *port, {g, m_horPattern, *hor, *ver, m_strokes});
}

void GuidelineWindowView::drawLine(const Guidelines& line, const GuidelineGeometry& geometry, const NSRect& strokeRect,
                                   const NSRect& dirtyRect, bool stroke, bool handle)
{
    const CGFloat v = line.value();
    const bool vertical = !line.isHorizontal();
    if (stroke) fillTiles(vertical ? m_verPattern : m_horPattern, geometry.stroke(vertical, v), strokeRect);
    const Ref<NSImage>& image = vertical ? m_verMoverImage : m_horMoverImage;
    const NSPoint mover = geometry.handle(vertical, v);
    if (handle && image &&
        intersects(NSMakeRect(mover.x, mover.y, image->size().width, image->size().height), dirtyRect))
        drawHandle(!vertical, mover);
}

// Drawn at a point, a handle's pixel rows run upwards; in this flipped view
// on whole pixels that is its upside-down copy laid upright, pixel for
// pixel, which the drawing takes as a plain copy rather than a flip.
void GuidelineWindowView::drawHandle(bool horRow, NSPoint at)
{
    const Ref<NSImage>& image = horRow ? m_horMoverImage : m_verMoverImage;
    auto context = NSGraphicsContext::currentContext();
    CGContext* port = context ? context->graphicsPort() : nullptr;
    const GuidelineHandleMask* mask =
        port && !port->gstate().focusRingOnly ? m_culler.handleMask(horRow, image) : nullptr;
    const CGAffineTransform m = port ? port->getCTM() : CGAffineTransformIdentity;
    const auto whole = [](CGFloat v) { return v == std::floor(v); };
    if (!mask || m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1 || !whole(m.tx) || !whole(m.ty) || !whole(at.x) ||
        !whole(at.y))
        return NSImageAppKitExt::drawAtPoint(image, at, NSCompositeSourceOver);
    const NSCompositingOperation previous = port->gstate().operation;
    port->setCompositingOperation(NSCompositingOperationSourceOver);
    port->drawImage(mask->upsideDown, CGRectMake(0, 0, mask->width, mask->height),
                    CGAffineTransformMakeTranslation(at.x, at.y), 1);
    port->setCompositingOperation(previous);
}

void GuidelineWindowView::mouseDown(const Ref<NSEvent>& event)
{
    const CGFloat H = bounds().size.height;
    NSPoint p = event->locationInWindow();
    p.y = H - p.y;
    m_dragging = false;
    m_draggingLine = nullptr;
    auto set = m_set.get();
    if (set) {
        auto lines = NSArray::arrayWithArray(set->getLinesArray());
        for (const Id& object : *lines) {
            auto line = dynamic_ref_cast<Guidelines>(object);
            if (!line) continue;
            const CGFloat v = line->value();
            const CGFloat edge = v - Guidelines::kHandleReach;
            const bool vertical = !line->isHorizontal();
            // Two boxes along the handle: delete then drag on a vertical
            // line's, drag then delete, sharing a column, on a horizontal one's.
            const NSPoint del =
                vertical ? NSMakePoint(edge, m_verControllerPos + 1) : NSMakePoint(m_horControllerPos + 13, edge);
            const NSPoint drag =
                vertical ? NSMakePoint(edge, m_verControllerPos + 14) : NSMakePoint(m_horControllerPos + 1, edge);
            if (inBox(p, del.x, del.y)) {
                set->removeGuideline(line);
                setNeedsDisplay(true);
            } else if (inBox(p, drag.x, drag.y)) {
                m_dragging = true;
                m_draggingLine = line;
            }
        }
    }
    NSView::mouseDown(event);
}

void GuidelineWindowView::mouseDragged(const Ref<NSEvent>& event)
{
    auto line = m_dragging ? m_draggingLine.get() : nullptr;
    auto set = m_set.get();
    if (!line || !set || set->getLinesArray()->indexOfObjectIdenticalTo(line) == NSNotFound) return;
    const float delta = static_cast<float>(line->isHorizontal() ? event->deltaY() : event->deltaX());
    // Only the strips of the old and the new position are drawn again.
    setNeedsDisplayInRect(lineRect(line));
    line->setValue(line->value() + delta);
    setNeedsDisplayInRect(lineRect(line));
}

NSRect GuidelineWindowView::lineRect(const Ref<Guidelines>& line) const
{
    const NSRect b = bounds();
    const CGFloat v = line->value();
    const CGFloat edge = v - Guidelines::kHandleReach;
    if (!line->isHorizontal()) return NSMakeRect(edge, 0, Guidelines::kStripWidth, b.size.height);
    return NSMakeRect(0, edge, b.size.width, Guidelines::kStripWidth);
}

void GuidelineWindowView::mouseUp(const Ref<NSEvent>& event)
{
    m_dragging = false;
    m_draggingLine = nullptr;
    NSView::mouseUp(event);
}
