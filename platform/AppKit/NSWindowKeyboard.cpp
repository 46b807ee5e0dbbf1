#include <algorithm>

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSButton.h"
#include "AppKit/NSClipView.h"
#include "AppKit/NSControl.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSPanel.h"
#include "AppKit/NSText.h"
#include "AppKit/NSWindow.h"
#include "WindowServer/USKeyboardLayout.h"

// Keyboard focus inside a window: the key-view loop, the view a window
// focuses when it becomes key, the keys the window answers itself and the
// focus ring round the focused view.

namespace {

// The views of the loop, in tree order: a view that takes the keyboard (or
// is a control, which may take it once enabled) stands for everything inside
// it.
void collectKeyViewCandidates(const Ref<NSView>& view, std::vector<Ref<NSView>>& out)
{
    for (auto& sub : view->subviews()) {
        if (sub->acceptsFirstResponder() || dynamic_ref_cast<NSControl>(sub)) {
            out.push_back(sub);
            continue;
        }
        collectKeyViewCandidates(sub, out);
    }
}

// The content's candidates; a content view that takes the keyboard itself
// keeps its own stops.
std::vector<Ref<NSView>> keyViewCandidates(const Ref<NSView>& content)
{
    std::vector<Ref<NSView>> out;
    if (content->acceptsFirstResponder()) out.push_back(content);
    else collectKeyViewCandidates(content, out);
    return out;
}

bool anyKeyViewSetByHand(const Ref<NSView>& view)
{
    for (auto& sub : view->subviews())
        if (sub->hasKeyViewSetByHand() || anyKeyViewSetByHand(sub)) return true;
    return false;
}

// Reading order: a view joins the row of the view above it when its middle
// lies within that view's height; rows go down, views in a row go right.
std::vector<Ref<NSView>> inReadingOrder(std::vector<Ref<NSView>> views)
{
    struct Placed {
        Ref<NSView> view;
        NSRect rect;
    };
    std::vector<Placed> placed;
    for (auto& v : views) placed.push_back({v, v->convertRectToView(v->bounds(), nullptr)});
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (NSMaxY(a.rect) != NSMaxY(b.rect)) return NSMaxY(a.rect) > NSMaxY(b.rect);
        return NSMinX(a.rect) < NSMinX(b.rect);
    });
    std::vector<Ref<NSView>> ordered;
    for (size_t rowStart = 0; rowStart < placed.size();) {
        const NSRect head = placed[rowStart].rect;
        size_t rowEnd = rowStart + 1;
        while (rowEnd < placed.size() && NSMidY(placed[rowEnd].rect) >= NSMinY(head) &&
               NSMidY(placed[rowEnd].rect) <= NSMaxY(head))
            ++rowEnd;
        std::stable_sort(placed.begin() + long(rowStart), placed.begin() + long(rowEnd),
                         [](const Placed& a, const Placed& b) { return NSMinX(a.rect) < NSMinX(b.rect); });
        for (size_t i = rowStart; i < rowEnd; ++i) ordered.push_back(placed[i].view);
        rowStart = rowEnd;
    }
    return ordered;
}

bool isPlainKey(const Ref<NSEvent>& event, NSUInteger allowed)
{
    const NSUInteger held =
        event->modifierFlags() & (NSShiftKeyMask | NSControlKeyMask | NSAlternateKeyMask | NSCommandKeyMask);
    return (held & ~allowed) == 0;
}

Ref<NSButton> buttonWithKeyEquivalent(const Ref<NSView>& view, const Ref<NSString>& key)
{
    if (!view) return nullptr;
    for (auto& sub : view->subviews()) {
        if (sub->isHiddenOrHasHiddenAncestor()) continue;
        if (auto button = dynamic_ref_cast<NSButton>(sub); button && button->keyEquivalent()->isEqualToString(key))
            return button;
        if (auto found = buttonWithKeyEquivalent(sub, key)) return found;
    }
    return nullptr;
}

// A view inside a key view that keeps its own stops (a text view holding
// controls) is outside the loop: moving on from it is that view's move,
// asked of it with the view as sender.
bool handOverToEnclosingKeyView(const Ref<NSView>& view, const SEL& move)
{
    if (view->nextKeyView() || view->previousKeyView()) return false;
    for (auto holder = view->superview(); holder; holder = holder->superview()) {
        if (!holder->nextKeyView() || !holder->respondsToSelector(move)) continue;
        holder->performSelector(move, view);
        return true;
    }
    return false;
}

}

// --- The key-view loop ---

void NSWindow::recalculateKeyViewLoop()
{
    if (!m_contentView) return;
    const auto ordered = inReadingOrder(keyViewCandidates(m_contentView));
    for (size_t i = 0; i < ordered.size(); ++i) ordered[i]->linkNextKeyView(ordered[(i + 1) % ordered.size()]);
}

// Overlays (borderless windows) are driven by their content, not by a loop
// the window makes.
void NSWindow::prepareKeyViewLoop()
{
    if (!m_contentView || !(m_styleMask & NSTitledWindowMask)) return;
    if (m_autorecalculatesKeyViewLoop || !anyKeyViewSetByHand(m_contentView)) recalculateKeyViewLoop();
}

Ref<NSView> NSWindow::firstValidKeyView(KeyViewUse use)
{
    if (!m_contentView || !(m_styleMask & NSTitledWindowMask)) return nullptr;
    prepareKeyViewLoop();
    for (auto& view : inReadingOrder(keyViewCandidates(m_contentView)))
        if (view->canBecomeKeyView() && (use == KeyViewUse::tab || view->takesInitialFocus())) return view;
    return nullptr;
}

void NSWindow::selectNextKeyView(const Id& sender)
{
    if (auto start = keyViewStart(sender)) return selectKeyViewFollowingView(start);
    auto initial = dynamic_ref_cast<NSView>(initialFirstResponder());
    if (initial && initial->canBecomeKeyView()) {
        m_keyViewSelectionDirection = NSSelectingNext;
        makeFirstResponder(initial);
        m_keyViewSelectionDirection = NSDirectSelection;
        return;
    }
    if (initial) return selectKeyViewFollowingView(initial);
    if (auto first = firstValidKeyView()) {
        m_keyViewSelectionDirection = NSSelectingNext;
        makeFirstResponder(first);
        m_keyViewSelectionDirection = NSDirectSelection;
    }
}

void NSWindow::selectPreviousKeyView(const Id& sender)
{
    if (auto start = keyViewStart(sender)) return selectKeyViewPrecedingView(start);
    if (auto initial = dynamic_ref_cast<NSView>(initialFirstResponder())) return selectKeyViewPrecedingView(initial);
    // Backwards from nothing: the last view of the loop.
    auto first = firstValidKeyView();
    if (!first) return;
    auto last = first->previousValidKeyView();
    m_keyViewSelectionDirection = NSSelectingPrevious;
    makeFirstResponder(last ? last : first);
    m_keyViewSelectionDirection = NSDirectSelection;
}

void NSWindow::selectKeyViewFollowingView(const Ref<NSView>& view)
{
    if (!view) return;
    prepareKeyViewLoop();
    if (handOverToEnclosingKeyView(view, "insertTab:")) return;
    auto next = view->nextValidKeyView();
    if (!next) return;
    m_keyViewSelectionDirection = NSSelectingNext;
    makeFirstResponder(next);
    m_keyViewSelectionDirection = NSDirectSelection;
}

void NSWindow::selectKeyViewPrecedingView(const Ref<NSView>& view)
{
    if (!view) return;
    prepareKeyViewLoop();
    if (handOverToEnclosingKeyView(view, "insertBacktab:")) return;
    auto previous = view->previousValidKeyView();
    if (!previous) return;
    m_keyViewSelectionDirection = NSSelectingPrevious;
    makeFirstResponder(previous);
    m_keyViewSelectionDirection = NSDirectSelection;
}

Ref<NSView> NSWindow::keyViewStart(const Id& sender) const
{
    if (auto view = dynamic_ref_cast<NSView>(sender); view && view->window().get() == this) return view;
    auto first = firstResponder();
    // A field editor stands in for the control it edits.
    if (auto editor = dynamic_ref_cast<NSText>(first); editor && editor->isFieldEditor())
        if (auto control = dynamic_ref_cast<NSView>(editor->delegate()); control && control->window().get() == this)
            return control;
    if (auto view = dynamic_ref_cast<NSView>(first); view && view->window().get() == this) return view;
    return nullptr;
}

void NSWindow::selectInitialKeyView()
{
    if (auto initial = initialFirstResponder(); initial && makeFirstResponder(initial)) return;
    auto first = firstValidKeyView(KeyViewUse::initialFocus);
    if (!first) return;
    m_keyViewSelectionDirection = NSSelectingNext;
    makeFirstResponder(first);
    m_keyViewSelectionDirection = NSDirectSelection;
}

// --- Keys the window answers ---

bool NSWindow::handleKeyViewKey(const Ref<NSEvent>& event)
{
    if (event->keyCode() != kVK_Tab || !isPlainKey(event, NSShiftKeyMask)) return false;
    if (event->modifierFlags() & NSShiftKeyMask) selectPreviousKeyView(nullptr);
    else selectNextKeyView(nullptr);
    return true;
}

bool NSWindow::handleEscapeKey(const Ref<NSEvent>& event)
{
    if (event->keyCode() != kVK_Escape || !isPlainKey(event, 0)) return false;
    // A cancel button took Escape as its key equivalent before the views saw
    // it; without one, a dialog with a close button closes, as dialogs do on
    // the Linux desktops. Document windows stay.
    const bool dialog =
        dynamic_cast<NSPanel*>(this) || !(m_styleMask & (NSResizableWindowMask | NSMiniaturizableWindowMask));
    if (!(m_styleMask & NSClosableWindowMask) || !dialog || cancelButton()) return false;
    performClose(nullptr);
    return true;
}

bool NSWindow::handleCloseKey(const Ref<NSEvent>& event)
{
    if (!(m_styleMask & NSClosableWindowMask)) return false;
    const NSUInteger held =
        event->modifierFlags() & (NSShiftKeyMask | NSControlKeyMask | NSAlternateKeyMask | NSCommandKeyMask);
    auto key = event->charactersIgnoringModifiers();
    if (held != NSControlKeyMask || !key || !key->lowercaseString()->isEqualToString("w"_ns)) return false;
    performClose(nullptr);
    return true;
}

Ref<NSButton> NSWindow::defaultButton() const { return buttonWithKeyEquivalent(m_contentView, "\r"_ns); }

Ref<NSButton> NSWindow::cancelButton() const { return buttonWithKeyEquivalent(m_contentView, "\x1b"_ns); }

// --- The focus ring ---

Ref<NSView> NSWindow::keyboardFocusRingView() const
{
    if (!isKeyWindow()) return nullptr;
    Ref<NSView> view;
    auto first = firstResponder();
    if (auto editor = dynamic_ref_cast<NSText>(first); editor && editor->isFieldEditor())
        view = dynamic_ref_cast<NSView>(editor->delegate());
    else view = dynamic_ref_cast<NSView>(first);
    if (!view || view->window().get() != this || view->isHiddenOrHasHiddenAncestor()) return nullptr;
    if (view->focusRingType() == NSFocusRingTypeNone || NSIsEmptyRect(view->focusRingMaskBounds())) return nullptr;
    return view;
}

void NSWindow::updateKeyboardFocusRing()
{
    auto now = keyboardFocusRingView();
    auto before = m_focusRingView.get();
    if (now == before) return;
    if (before && before->window().get() == this) before->noteFocusRingMaskChanged();
    if (now) now->noteFocusRingMaskChanged();
    m_focusRingView = now;
}

void NSWindow::drawKeyboardFocusRing(const NSRect& area)
{
    auto view = keyboardFocusRingView();
    if (!view) return;
    auto context = NSGraphicsContext::currentContext();
    if (!context) return;
    CGContext* port = context->graphicsPort();
    const NSRect shown = focusRingArea(view);
    const NSRect clip = NSIntersectionRect(shown, area);
    if (NSIsEmptyRect(clip)) return;
    const CGAffineTransform base = baseToSurfaceTransform();
    port->saveGState();
    port->setCTM(base);
    port->clipToRect(clip);
    port->setCTM(CGAffineTransformConcat(view->transformToWindow(), base));
    // The ring goes round the outside of the mask; where that would be cut
    // (a button flush with the window's edge or with a bar's), it lies
    // just inside the mask instead, whole.
    constexpr CGFloat kRingWidth = 3, kRingCornerRadius = 3;
    NSRect mask = view->focusRingMaskBounds();
    // A view larger than its clip view shows (a table wider than its scroll
    // view) is ringed round the part that shows.
    if (const NSRect seen = NSIntersectionRect(mask, view->convertRectFromView(shown, nullptr)); !NSIsEmptyRect(seen))
        mask = seen;
    const NSRect outer = view->convertRectToView(NSInsetRect(mask, -kRingWidth, -kRingWidth), nullptr);
    if (!NSContainsRect(shown, outer)) mask = NSInsetRect(mask, kRingWidth, kRingWidth);
    if (!NSIsEmptyRect(mask))
        DrawFocusRingForPath(*NSBezierPath::bezierPathWithRoundedRect(mask, kRingCornerRadius, kRingCornerRadius));
    port->restoreGState();
}

NSRect NSWindow::focusRingArea(const Ref<NSView>& view) const
{
    // Rings are not cut by the views that hold the focused one, only by the
    // clip views that scroll it and by the content area (or, outside the
    // content view, by the window).
    NSRect area = NSMakeRect(0, 0, m_frame.size.width, m_frame.size.height);
    for (auto holder = view->superview(); holder; holder = holder->superview())
        if (dynamic_ref_cast<NSClipView>(holder) || holder == m_contentView)
            area = NSIntersectionRect(area, holder->convertRectToView(holder->visibleRect(), nullptr));
    return area;
}
