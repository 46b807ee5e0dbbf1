// Whole buttons of one bezel kind painted in the theme's colours. The cell's
// own drawing never calls them; subclasses do.
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSMatrix.h"
#include "Foundation/NSClass.h"
#include "ZAKAppKit/ZAKTButton/ZAKTButtonCell.h"
#include "ZAKAppKit/ZAKThemes/ZAKThemedCellDrawing.h"

namespace Drawing = ZAKThemedCellDrawing;

namespace {

// Values compared with controlSize() in the painters below; in drawCheckInFrame the final else
// gives every size other than Regular and Small the Mini box.
enum ControlSize : NSUInteger { Regular = 0, Small = 1, Mini = 2 };

// Two half circles of radius h / 2 joined by straight edges.
Ref<NSBezierPath> capsule(const NSRect& s)
{
    // With s = (0, 0, 40, 20): r = 10 and the arc centres are (10, 10.5) and (30, 10.5). The left
    // arc runs counter-clockwise from 90 to 270 degrees over the left end. The right arc runs from
    // 270 to 90 over the right end, joined by a line along the bottom. closePath then draws the
    // top edge back. The centres sit half a point above the rect's mid line. A width under the
    // height puts the centres in reverse order.
    const CGFloat r = s.size.height / 2;
    auto path = NSBezierPath::bezierPath();
    path->appendBezierPathWithArcWithCenter(NSMakePoint(s.origin.x + r, s.origin.y + r + 0.5), r, 90, 270, false);
    path->appendBezierPathWithArcWithCenter(NSMakePoint(s.origin.x + s.size.width - r, s.origin.y + r + 0.5), r, 270,
                                            90, false);
    path->closePath();
    return path;
}

// Moves the origin by (dx, dy) and adds (dw, dh) to the size; the painters pass negative sizes to
// inset. For example, grown(base, 4, 4, -8, -12) takes 4 points off the left and right, 4 off the
// origin side and 8 off the far side.
NSRect grown(const NSRect& r, CGFloat dx, CGFloat dy, CGFloat dw, CGFloat dh)
{
    return NSMakeRect(r.origin.x + dx, r.origin.y + dy, r.size.width + dw, r.size.height + dh);
}

// Matches the object's own class or its direct superclass only; a class two levels below name does
// not match.
bool classIsNamed(const NSObject& object, const char* name)
{
    const NSClass& cls = object.realClass();
    return cls.name() == name || (cls.superclass() && cls.superclass()->name() == name);
}

// A disabled button's lines fade to the theme's disabled alpha, so the
// button reads as disabled also where the theme strokes every state alike.
Ref<NSColor> lineColor(const ZAKTheme& theme, const Ref<NSColor>& colour, NSUInteger mask)
{
    // A null colour, or a mask without the disabled bit, passes the colour through unchanged. The
    // min keeps a colour that is already fainter: with a disabled alpha of 0.5, alpha 1 becomes
    // 0.5 while alpha 0.3 stays 0.3.
    if (!colour || !(mask & ZAKThemeStateDisabled)) return colour;
    return colour->colorWithAlphaComponent(
        std::min(colour->alphaComponent(), CGFloat(theme.alphaValueForStateMask(ZAKThemeStateDisabled))));
}

// The 1-point edge in the state's stroke colour, faded when disabled; the painters call it after
// the fill and shading so it lies on top of them.
void strokeEdge(const ZAKTheme& theme, const Ref<NSBezierPath>& path, NSUInteger mask)
{
    lineColor(theme, theme.strokeColorForStateMask(mask), mask)->setStroke();
    path->setLineWidth(1);
    path->stroke();
}

// Pressing shades the face and the on state tints it with the selection
// colour, over whatever the theme filled: several themes answer one gradient
// for every state.
constexpr CGFloat kPressedShade = 0.22;
constexpr CGFloat kOnTint = 0.4;

}

// Maps the cell's look to the state mask the painters ask the theme's fill for, and a disabled
// cell always gets the disabled mask. A cell that shows state and highlights by gray and
// background (optionally also by push-in) asks for the highlighted fill while on and the plain one
// while off, whatever the press. Any other cell asks for the on fill only while highlighted. So
// the theme's highlighted and on fills stand for on and pressed here.
NSUInteger ZAKTButtonCell::painterFillMask() const
{
    if (!isEnabled()) return ZAKThemeStateDisabled;
    const NSUInteger grayAndBackground = NSChangeGrayCellMask | NSChangeBackgroundCellMask;
    if (showsStateBy() == grayAndBackground &&
        (highlightsBy() == grayAndBackground || highlightsBy() == (grayAndBackground | NSPushInCellMask)))
        return state() == NSOnState ? NSUInteger{ZAKThemeStateHighlighted} : 0;
    return isHighlighted() ? NSUInteger{ZAKThemeStateOn} : 0;
}

void ZAKTButtonCell::outlinePath(const ZAKTheme& theme, const Ref<NSBezierPath>& path, NSUInteger mask,
                                 bool shadowWhenEnabled) const
{
    // The save and restore keep the shadow off the gradient, shading and edge drawn after this. A
    // disabled cell never casts one. An enabled cell does when the caller forces it or the theme
    // applies shadows, and only if the theme has a drop shadow.
    NSGraphicsContext::saveGraphicsState();
    if (isEnabled() && (shadowWhenEnabled || theme.applyShadows()))
        if (auto shadow = theme.dropShadow()) shadow->set();
    lineColor(theme, theme.darkStrokeColorForStateMask(mask), mask)->setStroke();
    path->setLineWidth(1);
    path->stroke();
    NSGraphicsContext::restoreGraphicsState();
}

bool ZAKTButtonCell::isPressedFace() const { return isEnabled() && isHighlighted(); }

// A press darkens the face with black at kPressedShade alpha and wins over the on tint. The tint
// needs a non-zero showsStateBy(), so a cell that does not show state keeps its plain face when
// on. Disabled cells, and cells in neither case, are left as the fill drew them.
void ZAKTButtonCell::shadeFace(const Ref<NSBezierPath>& path) const
{
    if (!isEnabled()) return;
    if (isPressedFace()) NSColor::blackColor()->colorWithAlphaComponent(kPressedShade)->setFill();
    else if (showsStateBy() != 0 && state() == NSOnState)
        NSColor::alternateSelectedControlColor()->colorWithAlphaComponent(kOnTint)->setFill();
    else return;
    path->fill();
}

void ZAKTButtonCell::paintTitleAndImage(const ZAKTheme& theme, const NSRect& titleRect, const NSRect& imageRect)
{
    // Image-only cells skip the title and NSNoImage cells skip the image; any other position draws
    // both, the title first, each into the rect it was given.
    if (imagePosition() != NSImageOnly) {
        // The shaded face takes the selected-text colour: the pressed title
        // colour of the dark themes is meant for a light flat fill.
        if (isPressedFace())
            drawTitleInColor(attributedTitle(), titleRect, controlView(),
                             theme.selectedTextColorForBackgroundStyle(backgroundStyle(), Drawing::stateMask(*this)));
        else drawTitle(attributedTitle(), titleRect, controlView());
    }
    if (imagePosition() != NSNoImage) drawImage(image(), imageRect, controlView());
}

void ZAKTButtonCell::drawTexturedRoundedButtonInFrame(const NSRect& f)
{
    auto theme = this->theme();
    if (!theme) return;
    // Example f = (0, 0, 100, 24): s = (1.5, 0.5, 97, 20), and at the regular size y moves up to
    // 1.5.
    NSRect s = NSMakeRect(f.origin.x + 1.5, f.origin.y + 0.5, f.size.width - 3, f.size.height - 4);
    if (controlSize() == Regular) s.origin.y = f.origin.y + 1.5;
    auto path = NSBezierPath::bezierPathWithRoundedRect(s, 4, 4);
    const NSUInteger mask = Drawing::stateMask(*this);
    // Layer order matters, and the other painters keep it too: the shadowed outline, then the
    // gradient, the press or on shading and the edge stroke, each covering the one before, then
    // title and image over all.
    outlinePath(*theme, path, mask, false);
    if (auto gradient = theme->gradientForStateMask(painterFillMask())) gradient->drawInBezierPath(path, 90);
    shadeFace(path);
    strokeEdge(*theme, path, mask);
    paintTitleAndImage(*theme, s, s);
}

void ZAKTButtonCell::drawRoundRectButtonInFrame(const NSRect& f)
{
    auto theme = this->theme();
    if (!theme) return;
    NSRect s = NSMakeRect(f.origin.x + 1.5, f.origin.y, f.size.width - 3, f.size.height);
    // Regular and small buttons lose 3 points of height; mini ones start a point higher and lose
    // 5; any other size keeps the full frame height.
    if (controlSize() == Regular || controlSize() == Small) s.size.height = f.size.height - 3;
    else if (controlSize() == Mini) {
        s.origin.y = f.origin.y + 1;
        s.size.height = f.size.height - 5;
    }
    auto path = capsule(s);
    const NSUInteger mask = Drawing::stateMask(*this);
    outlinePath(*theme, path, mask, false);
    if (auto gradient = theme->gradientForStateMask(painterFillMask())) gradient->drawInBezierPath(path, 90);
    shadeFace(path);
    strokeEdge(*theme, path, mask);
    // The title rect sits 1 point above the image rect in y.
    paintTitleAndImage(*theme, NSOffsetRect(s, 0, 1), s);
}

void ZAKTButtonCell::drawSmallSquareButtonInFrame(const NSRect& f)
{
    auto theme = this->theme();
    if (!theme) return;
    // The height comes from the control view, not from the frame.
    const CGFloat viewHeight = controlView() ? controlView()->bounds().size.height : 0;
    // With no control view the height comes out as -3.
    const NSRect s = NSMakeRect(f.origin.x + 1.5, f.origin.y + 0.5, f.size.width - 3, viewHeight - 3);
    auto path = NSBezierPath::bezierPathWithRect(s);
    const NSUInteger mask = Drawing::stateMask(*this);
    // Unlike the other painters, this one casts its shadow even when the theme applies none, and
    // it fills with the theme's complex gradient.
    outlinePath(*theme, path, mask, true);
    if (auto gradient = theme->complexGradientForStateMask(painterFillMask())) gradient->drawInBezierPath(path, 90);
    shadeFace(path);
    strokeEdge(*theme, path, mask);
    paintTitleAndImage(*theme, s, s);
}

void ZAKTButtonCell::drawRoundedButtonInFrame(const NSRect& f)
{
    auto theme = this->theme();
    if (!theme) return;
    // Example at the regular size, f = (0, 0, 80, 32): base = (0.5, 0.5, 79, 31) and s = (4.5,
    // 4.5, 71, 19). Mini keeps base's size and moves it by -1 in y.
    const NSRect base = NSMakeRect(f.origin.x + 0.5, f.origin.y + 0.5, f.size.width - 1, f.size.height - 1);
    NSRect s = base;
    if (controlSize() == Regular) s = grown(base, 4, 4, -8, -12);
    else if (controlSize() == Small) s = grown(base, 4, 4, -8, -11);
    else if (controlSize() == Mini) s = NSOffsetRect(base, 0, -1);
    auto path = capsule(s);
    // This style has no outline, gradient or edge. An enabled cell gets the flat theme fill, and a
    // disabled one shows only its title and image.
    if (isEnabled()) {
        theme->fillColorForStateMask(painterFillMask())->setFill();
        path->fill();
    }
    // Below the regular size the title rect is offset by 1 in y.
    paintTitleAndImage(*theme, controlSize() == Regular ? s : NSOffsetRect(s, 0, 1), s);
}

void ZAKTButtonCell::drawRecessedButtonInFrame(const NSRect& f)
{
    auto theme = this->theme();
    if (!theme) return;
    const NSRect base = NSMakeRect(f.origin.x + 0.5, f.origin.y + 0.5, f.size.width - 1, f.size.height - 1);
    NSRect s = base;
    if (controlSize() == Regular) s = grown(base, 1, 1, -2, -4);
    else if (controlSize() == Small) s = grown(base, 1, 1, -2, -3);
    else if (controlSize() == Mini) s = NSOffsetRect(base, 0, -1);
    auto path = capsule(s);
    if (isEnabled()) {
        // Hover asks for the highlighted fill. The on state overrides it with the on fill and
        // clears m_isMouseIn, so drawing an on button also resets its hover flag.
        NSUInteger fill = m_isMouseIn ? NSUInteger{ZAKThemeStateHighlighted} : 0;
        if (state() == NSOnState) {
            fill = ZAKThemeStateOn;
            m_isMouseIn = false;
        }
        theme->fillColorForStateMask(fill)->setFill();
        path->fill();
    }
    paintTitleAndImage(*theme, controlSize() == Regular ? s : NSOffsetRect(s, 0, 1), s);
}

void ZAKTButtonCell::drawCheckInFrame(const NSRect& f, bool isRadio)
{
    auto theme = this->theme();
    if (!theme) return;
    const NSUInteger size = controlSize();
    CGFloat y = f.origin.y + 0.5;
    if (auto view = controlView()) {
        const CGFloat height = view->bounds().size.height;
        // Compared by exact class name, so a subclass of NSMatrix takes the branches below. In a
        // matrix the cell is centred within one row's height: a height of 60, 3 rows and a cell 18
        // high give y += 10 - 9 = 1.
        if (view->realClass().name() == "NSMatrix") {
            auto matrix = dynamic_ref_cast<NSMatrix>(view);
            // A matrix without rows counts as one row.
            const NSInteger rows = matrix && matrix->numberOfRows() > 0 ? matrix->numberOfRows() : 1;
            y += (height / 2) / CGFloat(rows) - f.size.height / 2;
        } else if (!classIsNamed(*view, "ZAKHUDTableView") && !classIsNamed(*view, "ZAKHUDOutlineView")) {
            y += height / 2 - f.size.height / 2;
        }
    }
    NSRect k = NSMakeRect(f.origin.x + 0.5, y, f.size.width, f.size.height);
    NSRect t = k;
    // The box is 13 by 12, 11 by 10 or 9 by 8 and sits 2, 3 or 5 points above the frame's y; a
    // radio box is made square at the larger side. t keeps the unmoved frame for the title.
    if (size == Regular) k = NSMakeRect(k.origin.x, k.origin.y + 2, 13, 12);
    else if (size == Small) k = NSMakeRect(k.origin.x, k.origin.y + 3, 11, 10);
    else k = NSMakeRect(k.origin.x, k.origin.y + 5, 9, 8);
    if (isRadio) k.size.width = k.size.height = size == Regular ? 13 : size == Small ? 11 : 9;

    const CGFloat w = f.size.width;
    // imagePosition places the box relative to the title. Image-only centres the box in the frame
    // width with a small per-size nudge. Positions not listed leave the box at the left and the
    // title over the whole frame.
    switch (imagePosition()) {
    case NSImageOnly:
        k.origin.x += size == Regular ? -0.5 : size == Small ? 0 : 0.5;
        k.origin.x += (w - k.size.width) / 2;
        break;
    case NSImageRight:
        // Right, regular, w = 100: the box's x is 100 - 13 - 1.5 = 85.5, and the title ends 5
        // points short of it.
        k.origin.x = w - k.size.width - 1.5;
        t.origin.x += 2;
        t.size.width = k.origin.x - t.origin.x - 5;
        if (size == Regular) t.origin.y -= 2;
        else if (size == Small) t.origin.y -= 1;
        break;
    case NSImageLeft: {
        // Left, regular, frame x 0: the box is at 0.5 + 2 = 2.5 and the title starts at 2.5 + 13 +
        // 5 = 20.5, its width shortened by that 20.5.
        const CGFloat shift = size == Regular ? 2 : size == Small ? 3 : 4;
        const CGFloat gap = size == Regular ? 5 : size == Small ? 6 : 4;
        k.origin.x += shift;
        t.origin.x = k.origin.x + k.size.width + gap;
        t.size.width -= k.origin.x + k.size.width + gap;
        if (size == Regular) t.origin.y -= 2;
        else if (size == Small) t.origin.y -= 1;
        break;
    }
    default: break;
    }

    auto path = isRadio ? NSBezierPath::bezierPathWithOvalInRect(k) : NSBezierPath::bezierPathWithRoundedRect(k, 2, 2);
    const NSUInteger mask = Drawing::stateMask(*this);
    outlinePath(*theme, path, mask, false);
    // The box's own fill mask: a press asks for the highlighted gradient, unlike painterFillMask.
    const NSUInteger fill = !isEnabled()      ? NSUInteger{ZAKThemeStateDisabled}
                            : isHighlighted() ? NSUInteger{ZAKThemeStateHighlighted}
                                              : 0;
    if (auto gradient = theme->gradientForStateMask(fill)) gradient->drawInBezierPath(path, 90);
    strokeEdge(*theme, path, mask);

    const CGFloat midX = k.origin.x + k.size.width / 2, midY = k.origin.y + k.size.height / 2;
    if (state() == NSOnState) {
        if (isRadio) {
            // The radio dot is the box inset on every side: a regular 13-point box with inset 4
            // leaves a 5-point dot, filled in the stroke colour without the disabled fade.
            const CGFloat inset = size == Regular ? 4 : size == Small ? 3.5 : 3;
            theme->strokeColorForStateMask(mask)->setFill();
            NSBezierPath::bezierPathWithOvalInRect(NSInsetRect(k, inset, inset))->fill();
        } else {
            auto mark = NSBezierPath::bezierPath();
            mark->moveToPoint(NSMakePoint(k.origin.x + 3, midY - 2));
            mark->lineToPoint(NSMakePoint(midX, midY + 2));
            mark->lineToPoint(NSMakePoint(midX, midY + 2));
            mark->lineToPoint(NSMakePoint(k.origin.x + k.size.width - 1, k.origin.y - 2));
            // The check is 1.5 points wide at the mini size and 2 at the others.
            mark->setLineWidth(size == Mini ? 1.5 : 2);
            theme->strokeColorForStateMask(mask)->setStroke();
            mark->stroke();
        }
    } else if (state() == NSMixedState) {
        // The mixed state draws a 2-point bar across the box's middle, 3 points in from each side.
        auto bar = NSBezierPath::bezierPath();
        bar->moveToPoint(NSMakePoint(k.origin.x + 3, midY));
        bar->lineToPoint(NSMakePoint(k.origin.x + k.size.width - 3, midY));
        bar->setLineWidth(2);
        theme->strokeColorForStateMask(mask)->setStroke();
        bar->stroke();
    }
    // A title is drawn only when there is one and the cell isn't image-only, into the title rect
    // the switch produced.
    if (imagePosition() != NSImageOnly && attributedTitle()->length() > 0)
        drawTitle(attributedTitle(), t, controlView());
}
