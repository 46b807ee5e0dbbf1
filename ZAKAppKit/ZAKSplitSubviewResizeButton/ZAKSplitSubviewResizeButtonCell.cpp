#include "ZAKAppKit/ZAKSplitSubviewResizeButton/ZAKSplitSubviewResizeButtonCell.h"

#include <algorithm>
#include <vector>

#include "AppKit/NSApplication.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSRunLoop.h"
#include "QXSplitView/QXSplitView.h"

NS_CLASS_DEFINE(ZAKSplitSubviewResizeButtonCell)

namespace {

// Makes a change of the pane that only the pane across the divider the grip
// faces takes up: the other panes keep their sizes (their limits pinned to
// them while the split view lays out), as when that divider is dragged.
template <class Change> void changeBesideNeighbour(const Ref<QXSplitSubview>& pane, bool towardsNext, Change change)
{
    auto sv = pane->splitView();
    if (!sv) return change();
    std::vector<Ref<QXSplitSubview>> panes;
    for (const auto& v : sv->subviews())
        if (auto p = dynamic_ref_cast<QXSplitSubview>(v); p && !p->isHidden()) panes.push_back(p);
    const auto at = std::find(panes.begin(), panes.end(), pane);
    if (at == panes.end()) return change();
    const auto neighbour =
        towardsNext ? (at + 1 == panes.end() ? panes.end() : at + 1) : (at == panes.begin() ? panes.end() : at - 1);
    if (neighbour == panes.end()) return change();
    struct Pinned {
        Ref<QXSplitSubview> pane;
        double min, max;
    };
    std::vector<Pinned> pinned;
    for (auto it = panes.begin(); it != panes.end(); ++it) {
        if (it == at || it == neighbour || (*it)->isCollapsed()) continue;
        Pinned p{*it, 0, 0};
        (*it)->QX___setMinAndMaxTo((*it)->QX___visibleDimension(), &p.min, &p.max);
        pinned.push_back(p);
    }
    change();
    sv->adjustSubviews();
    for (const auto& p : pinned) p.pane->setMinDimension(p.min, p.max);
}

}  // namespace

Id ZAKSplitSubviewResizeButtonCell::init()
{
    NSButtonCell::init();
    auto bundle = NSBundle::bundleForClass(staticClass());
    auto path = bundle->pathForResource("ZAKSplitSubviewResizeButtonResizeImage"_ns, "png"_ns);
    setImage(path ? NSImage::initByReferencingFile(path) : nullptr);
    sendActionOn(NSLeftMouseDownMask | NSLeftMouseDraggedMask);
    setRefusesFirstResponder(false);
    setContinuous(false);
    setTag(0);
    setShowsFirstResponder(true);
    // Momentary change: while pressed the cell shows its alternate contents,
    // which is the look of highlighting by contents.
    setButtonType(NSMomentaryChangeButton);
    setTitle(""_ns);
    setEnabled(true);
    setImagePosition(NSImageRight);
    setBordered(true);
    setBezeled(true);
    setBezelStyle(NSSmallSquareBezelStyle);
    return this;
}

Ref<QXSplitSubview> ZAKSplitSubviewResizeButtonCell::superQXSplitSubviewOfView(const Ref<NSView>& view)
{
    for (auto v = view ? view->superview() : nullptr; v; v = v->superview())
        if (v->isMemberOfClass(QXSplitSubview::staticClass())) return static_ref_cast<QXSplitSubview>(v);
    return nullptr;
}

bool ZAKSplitSubviewResizeButtonCell::trackMouse(const Ref<NSEvent>&, const NSRect&, const Ref<NSView>& controlView,
                                                 bool)
{
    const Ref<QXSplitSubview> pane = superQXSplitSubviewOfView(controlView);
    if (!pane) return true;
    const NSEventMask mask = NSLeftMouseUpMask | NSLeftMouseDraggedMask;
    auto app = NSApplication::sharedApplication();
    // Only a drag starts the resize; a click leaves the pane alone.
    auto event = app->nextEventMatchingMask(mask, NSDate::distantFuture(), NSEventTrackingRunLoopMode, false);
    if (!event || event->type() != NSEventTypeLeftMouseDragged) return true;
    // The peeked event is taken now, so its movement counts once.
    event = app->nextEventMatchingMask(mask, NSDate::distantFuture(), NSEventTrackingRunLoopMode, true);
    const bool outwards = imagePosition() == NSImageRight;
    auto window = controlView->window();
    while (event && event->type() != NSEventTypeLeftMouseUp) {
        const float delta = float(event->deltaX());
        const float proposed = outwards ? float(pane->dimension()) + delta : float(pane->dimension()) - delta;
        if (proposed > pane->minDimension() && proposed < pane->maxDimension()) {
            changeBesideNeighbour(pane, outwards, [&] { pane->setDimension(proposed); });
        } else if (proposed < pane->minDimension() && pane->canCollapse()) {
            changeBesideNeighbour(pane, outwards, [&] { pane->collapse(); });
            break;
        }
        event = window ? window->nextEventMatchingMask(mask) : nullptr;
    }
    return true;
}
