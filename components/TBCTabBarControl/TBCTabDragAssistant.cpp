/*
 * Runs tab drags between tab bar controls through one shared engine. startDraggingCell records the
 * source bar and cell, opens a gap in the source bar, puts the cell's index on the drag
 * pasteboard, starts the 30-per-second animation timer and hands over to the system drag. While
 * the drag runs, the bars report entry, updates and exit. Exit may show a window with a picture of
 * the tab view, fading it in or swapping images. The drag ends in performDragOperation (a drop on
 * a bar) or draggedImageEndedAt (a tear-off or a put-back). Both paths close with finishDrag,
 * which clears all shared drag state, so the engine can start a new drag.
 */
#include "TBCTabBarControl/TBCTabDragAssistant.h"

#include <cmath>

#include "AppKit/NSCursor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSPasteboard.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "TBCTabBarControl/TBCTabBarControl.h"

NS_CLASS_DEFINE(TBCTabDragAssistant)

namespace {

constexpr NSTimeInterval kFrameInterval = 1.0 / 30.0;

bool isVertical(const Ref<TBCTabBarControl>& bar) { return bar->orientation() == TBCVerticalOrientation; }

// A transparent 1 x 1 image: the system drag shows nothing of its own while
// the tab window follows the pointer.
Ref<NSImage> transparentPixel()
{
    return NSImage::imageWithSize(NSMakeSize(1, 1), false, [](NSRect r) {
        NSColor::clearColor()->setFill();
        NSRectFillUsingOperation(r, NSCompositingOperationCopy);
        return true;
    });
}

// Without an answer the tab stays in its bars: tearing off is opt-in.
bool delegateAllowsTearOff(const Ref<TBCTabBarControl>& bar, NSTabViewItem* item)
{
    auto* delegate = bar->tabBarDelegate();
    if (!delegate) return false;
    return delegate->tabViewShouldDropTabViewItemInTabBar(bar->tabView().get(), item, nullptr).value_or(false);
}

}  // namespace

void TBCTabDragAssistant::describeClass(NSClassMembers<TBCTabDragAssistant>& m)
{
    m.action("animateDrag:", &TBCTabDragAssistant::animateDrag);
    m.action("fadeInDragWindow:", &TBCTabDragAssistant::fadeInDragWindow);
    m.action("fadeOutDragWindow:", &TBCTabDragAssistant::fadeOutDragWindow);
    m.action("_expandWindowTimerFired:", &TBCTabDragAssistant::_expandWindowTimerFired);
}

Ref<TBCTabDragAssistant> TBCTabDragAssistant::sharedDragAssistant()
{
    // Built on first use and kept for the rest of the process, so every bar reaches the same
    // engine and the same drag state.
    static Ref<TBCTabDragAssistant> shared = NSObject::make<TBCTabDragAssistant>();
    return shared;
}

Id TBCTabDragAssistant::init()
{
    NSObject::init();
    // The bars that have shown gaps during the current drag, so finishDrag can remove the gaps
    // from each of them and not only from the source.
    m_participatingTabBars = NSMutableSet::set();
    return this;
}

void TBCTabDragAssistant::encodeWithCoder(NSCoder*) const { }

Id TBCTabDragAssistant::initWithCoder(NSCoder*)
{
    // There is one engine per process; a decoded one is that engine.
    return sharedDragAssistant();
}

std::vector<NSInteger> TBCTabDragAssistant::sineCurveWidthsForCellFrame(const NSRect& cellFrame, bool vertical)
{
    // The constants are rough values of pi and pi/2, and the gap sizes
    // depend on them to the point.
    const double full = vertical ? cellFrame.size.height : cellFrame.size.width;
    // The curve runs over a size a little larger than the cell. For a 100-point-wide horizontal
    // cell, size is 106. Step 0 gives 0, step 4 gives 53 and step 6 gives 90; the last entry is
    // the full 100.
    const double size = vertical ? full + 1 : full + 6;
    std::vector<NSInteger> widths;
    widths.reserve(8);
    for (int i = 0; i < 7; ++i)
        widths.push_back(NSInteger(size - (std::sin(i * 0.125 * 3.1417 + 1.57085) * size * 0.5 + size * 0.5)));
    // The last step is the cell's exact size, so a fully open gap matches the frame the dropped
    // cell will take.
    widths.push_back(NSInteger(full));
    return widths;
}

void TBCTabDragAssistant::postNotification(const char* name)
{
    NSNotificationCenter::defaultCenter()->postNotificationName(NSString::stringWithUTF8String(name), nullptr);
}

void TBCTabDragAssistant::startDraggingCell(const Ref<TBCTabBarCell>& cell, const Ref<TBCTabBarControl>& bar,
                                            const Ref<NSEvent>& mouseDownEvent)
{
    // A second drag can't start while one runs, and a missing cell or bar starts nothing.
    if (m_isDragging || !cell || !bar) return;
    // The bar must outlive the drag it runs.
    Ref<TBCTabBarControl> source = bar;
    m_isDragging = true;
    m_sourceTabBar = source;
    m_destinationTabBar = source;
    m_participatingTabBars->addObject(source);
    m_draggedCell = cell;
    // Found by identity, so an equal but distinct cell is not matched. This is the index the
    // pasteboard carries and the one a put-back restores.
    m_draggedCellIndex = NSInteger(source->cells()->indexOfObjectIdenticalTo(cell));

    const NSRect cellFrame = cell->frame();
    // Computed once from the starting frame, so every gap in every bar opens to this one cell's
    // size.
    m_sineCurveWidths = sineCurveWidthsForCellFrame(cellFrame, isVertical(source));

    // The overflow and add buttons stay hidden for the drag.
    if (auto button = source->overflowPopUpButton()) button->setHidden(true);
    if (auto button = source->addTabButton()) button->setHidden(true);
    NSCursor::closedHandCursor()->set();

    auto image = cell->dragImage();
    if (auto indicator = cell->indicator()) indicator->removeFromSuperview();
    // The dragged cell is passed along so the source bar gets its gap where the cell stood.
    distributePlaceholdersInTabBar(source, cell);

    NSPoint origin = cellFrame.origin;
    // In a flipped view the drag image's origin must be the cell's bottom edge, one cell height
    // below its top-left corner.
    if (source->isFlipped()) origin.y += cellFrame.size.height;
    cell->setHighlighted(false);

    auto pasteboard = NSPasteboard::pasteboardWithName(NSDragPboard);
    // The pasteboard holds one string: the dragged cell's index in decimal, under the tab bar item
    // type.
    pasteboard->declareTypes(NSArray::arrayWithObject(NSString::stringWithUTF8String(TBCTabBarControlItemPBType)),
                             nullptr);
    pasteboard->setString(NSString::stringWithFormat("%ld"_ns, long(m_draggedCellIndex)),
                          NSString::stringWithUTF8String(TBCTabBarControlItemPBType));

    // The timer repeats and is added to both run loop modes, so the animation keeps stepping while
    // the system drag tracks the mouse in event-tracking mode.
    m_animationTimer = NSTimer::timerWithTimeInterval(kFrameInterval, Id(this), "animateDrag:", nullptr, true);
    auto loop = NSRunLoop::currentRunLoop();
    loop->addTimer(m_animationTimer, NSDefaultRunLoopMode);
    loop->addTimer(m_animationTimer, NSEventTrackingRunLoopMode);
    postNotification(TBCTabDragDidBeginNotification);

    auto* item = dynamic_cast<NSTabViewItem*>(cell->representedObject().get());
    // When tearing off is allowed, the system drag shows a transparent pixel and does not slide
    // back, and the tab's own window follows the pointer. Otherwise the cell's image is dragged
    // and slides back if the drag fails.
    if (delegateAllowsTearOff(source, item)) {
        m_currentTearOffStyle = source->tearOffStyle();
        m_draggedTab = NSObject::alloc<TBCTabDragWindowController>()->initWithImage(image, 0, m_currentTearOffStyle);
        // The drag origin moves down one cell height here, since the tab window stands for the
        // image.
        origin.y -= cellFrame.size.height;
        source->dragImage(transparentPixel(), origin, NSZeroSize, mouseDownEvent, pasteboard, Id(source), false);
    } else {
        source->dragImage(image, origin, NSZeroSize, mouseDownEvent, pasteboard, Id(source), true);
    }
}

void TBCTabDragAssistant::draggingBeganAt(NSPoint screenPoint)
{
    // Only a drag that may tear off has a window to place.
    if (!m_draggedTab) return;
    auto window = m_draggedTab->window();
    window->setFrameTopLeftPoint(screenPoint);
    window->orderFront(nullptr);
    // A source with a single tab is treated at once as if the pointer had left it, so the window
    // steps aside from the start.
    if (m_sourceTabBar && m_sourceTabBar->tabView()->numberOfTabViewItems() == 1) {
        draggingExitedTabBar(m_sourceTabBar);
        // The picture of the whole window stands for the tab instead; the
        // miniature does so itself.
        if (m_currentTearOffStyle == TBCTearOffAlphaWindow) window->setAlphaValue(0);
    }
}

void TBCTabDragAssistant::draggingMovedTo(NSPoint screenPoint)
{
    if (m_draggedTab) {
        auto window = m_draggedTab->window();
        // Centering is switched on at an exit in miniwindow style. The window is not moved while
        // its own animation runs, so the two don't fight over the frame.
        if (m_centersDragWindows) {
            if (!m_draggedTab->isAnimating()) {
                const NSPoint mouse = NSEvent::mouseLocation();
                NSRect frame = window->frame();
                frame.origin = NSMakePoint(mouse.x - frame.size.width / 2, mouse.y - frame.size.height / 2);
                window->setFrame(frame, false);
            }
        } else {
            window->setFrameTopLeftPoint(screenPoint);
        }
        // The tab view's picture hangs below the tab window, shifted by the offset, one tab-window
        // height lower.
        if (m_draggedView) {
            const CGFloat tabHeight = window->frame().size.height;
            m_draggedView->window()->setFrameTopLeftPoint(NSMakePoint(
                screenPoint.x - m_dragWindowOffset.width, screenPoint.y - tabHeight + m_dragWindowOffset.height));
        }
    }
}

void TBCTabDragAssistant::draggingEnteredTabBar(const Ref<TBCTabBarControl>& bar, NSPoint point)
{
    if (!m_isDragging || !bar) return;
    // In miniwindow style, a null destination means the pointer is coming back from outside every
    // bar, so the tab window's images swap back.
    if (m_currentTearOffStyle == TBCTearOffMiniwindow && !m_destinationTabBar && m_draggedTab)
        m_draggedTab->switchImages();
    m_destinationTabBar = bar;
    m_currentMouseLoc = point;
    if (auto button = bar->overflowPopUpButton()) button->setHidden(true);
    if (auto button = bar->addTabButton()) button->setHidden(true);
    auto cells = bar->cells();
    auto first = cells->count() ? dynamic_ref_cast<TBCTabBarCell>(cells->objectAtIndex(0)) : nullptr;
    // A bar whose first cell is already a placeholder has its gaps from an earlier entry;
    // spreading them again would double them.
    if (!first || !first->isPlaceholder()) distributePlaceholdersInTabBar(bar);
    m_participatingTabBars->addObject(bar);

    // Entering a bar while the view picture is shown reverses any fade in progress and fades that
    // window out.
    if (m_currentTearOffStyle == TBCTearOffAlphaWindow && m_draggedView && m_draggedTab) {
        stopFadeTimer();
        m_draggedTab->window()->orderFront(nullptr);
        startFadeTimer("fadeOutDragWindow:");
    }
}

void TBCTabDragAssistant::draggingUpdatedInTabBar(const Ref<TBCTabBarControl>& bar, NSPoint point)
{
    if (!m_isDragging) return;
    // Only the bar and point are kept; performDragOperation reads the destination kept here.
    if (m_destinationTabBar != bar) m_destinationTabBar = bar;
    m_currentMouseLoc = point;
}

void TBCTabDragAssistant::draggingExitedTabBar(const Ref<TBCTabBarControl>& bar)
{
    if (!m_isDragging || !bar || !m_draggedCell) return;
    auto* item = dynamic_cast<NSTabViewItem*>(m_draggedCell->representedObject().get());
    if (auto* delegate = bar->tabBarDelegate()) {
        // Leaving is allowed unless the delegate answers no, the opposite default from tearing
        // off.
        if (!delegate->tabViewShouldAllowTabViewItemToLeaveTabBar(bar->tabView().get(), item, bar.get()).value_or(true))
            return;
    }
    // A null destination stands for outside every bar. draggedImageEndedAt and
    // draggingEnteredTabBar rely on it, and (-1, -1) marks no pointer position.
    m_destinationTabBar = nullptr;
    m_currentMouseLoc = NSMakePoint(-1, -1);

    // Leaving again while a fade runs turns the fade round.
    if (m_fadeTimer) {
        stopFadeTimer();
        startFadeTimer("fadeInDragWindow:");
        return;
    }
    if (!m_draggedTab) return;

    auto barWindow = bar->window();
    if (m_currentTearOffStyle == TBCTearOffMiniwindow) {
        // The reduced picture is made once per drag: the window's miniwindow image first,
        // otherwise a copy of the view picture.
        if (!m_draggedTab->alternateImage()) {
            auto image = barWindow ? _miniwindowImageOfWindow(barWindow) : nullptr;
            if (!image) {
                NSUInteger mask = 0;
                auto viewImage = _imageForViewOfCell(m_draggedCell, &mask);
                image = viewImage ? static_ref_cast<NSImage>(viewImage->copy()) : nullptr;
            }
            // A zero side is rejected before the scaling divides by it.
            if (image && image->size().width > 0 && image->size().height > 0) {
                image->setScalesWhenResized(true);
                const NSSize size = image->size();
                // The longer side becomes 125. An 800 x 500 picture becomes 125 x 78.125.
                image->setSize(size.height < size.width ? NSMakeSize(125, size.height / size.width * 125)
                                                        : NSMakeSize(size.width / size.height * 125, 125));
                m_draggedTab->setAlternateImage(image);
            }
        }
    } else {
        // The view picture's window is made once per drag, fully transparent, and shown later by a
        // fade or by setting its alpha.
        if (!m_draggedView) {
            NSUInteger mask = 0;
            auto image = _imageForViewOfCell(m_draggedCell, &mask);
            if (image) {
                m_draggedView =
                    NSObject::alloc<TBCTabDragWindowController>()->initWithImage(image, mask, TBCTearOffAlphaWindow);
                m_draggedView->window()->setAlphaValue(0);
            }
        }
        if (m_draggedView && barWindow) {
            const NSPoint origin = barWindow->frame().origin;
            auto viewWindow = m_draggedView->window();
            viewWindow->setFrameOrigin(
                NSMakePoint(origin.x - m_dragWindowOffset.width, origin.y + m_dragWindowOffset.height));
            // Placed at the bar window's origin, less the offset, and ordered just below the tab
            // window.
            viewWindow->orderWindow(NSWindowBelow, m_draggedTab->window()->windowNumber());
        }
    }

    // The tab is its window's only one: the window itself seems to follow
    // the pointer, so it steps aside.
    if (bar == m_sourceTabBar && m_sourceTabBar->tabView()->numberOfTabViewItems() == 1) {
        // A negative saved alpha means none is saved yet, so a second exit does not record the 0
        // set here.
        if (barWindow && m_hiddenSourceWindowAlpha < 0) {
            m_hiddenSourceWindowAlpha = barWindow->alphaValue();
            barWindow->setAlphaValue(0);
        }
        // In alpha style only the view picture is shown, at 0.75, and no fade starts. In
        // miniwindow style the tab window is set to 0.75, then its images swap below.
        if (m_currentTearOffStyle == TBCTearOffAlphaWindow) {
            if (m_draggedView) m_draggedView->window()->setAlphaValue(0.75);
            return;
        }
        m_draggedTab->window()->setAlphaValue(0.75);
    }

    if (m_currentTearOffStyle == TBCTearOffAlphaWindow) {
        startFadeTimer("fadeInDragWindow:");
    } else {
        m_draggedTab->switchImages();
        m_centersDragWindows = true;
    }
}

void TBCTabDragAssistant::performDragOperation()
{
    // Held locally, since finishDrag clears the member before this method ends.
    auto destination = m_destinationTabBar;
    if (!m_isDragging || !destination || !m_draggedCell || !m_sourceTabBar) return;
    auto source = m_sourceTabBar;
    auto cell = m_draggedCell;
    auto item = dynamic_ref_cast<NSTabViewItem>(cell->representedObject());
    auto cells = destination->cells();

    // The target is taken afresh: the last animation step may have seen
    // another bar or a pointer since moved. Only a gap is replaced.
    m_targetCell = targetCellForTabBar(destination);
    NSUInteger i = m_targetCell ? cells->indexOfObjectIdenticalTo(m_targetCell) : NSUInteger(NSNotFound);
    // With no usable target, the last cell is taken, or index 0 in an empty bar. With three cells
    // and no target, i is 2.
    if (i == NSUInteger(NSNotFound) || i >= cells->count()) i = cells->count() ? cells->count() - 1 : 0;
    auto there = i < cells->count() ? dynamic_ref_cast<TBCTabBarCell>(cells->objectAtIndex(i)) : nullptr;
    if (there && there->isPlaceholder()) cells->replaceObjectAtIndex(i, cell);
    else cells->insertObject(cell, there ? i : cells->count());
    cell->setControlView(destination);

    NSInteger newIndex = 0;
    if (destination == source) {
        // The gaps go before the index is read, so newIndex counts tabs only.
        removeAllPlaceholdersFromTabBar(destination);
        newIndex = NSInteger(cells->indexOfObjectIdenticalTo(cell));
        auto tabView = destination->tabView();
        const Id savedDelegate = tabView->delegate();
        const bool wasSelected = tabView->selectedTabViewItem() == item;
        // The delegate is detached while the item is removed and reinserted, so it sees no
        // selection change. The selection is then given back if the item had it.
        tabView->setDelegate(nullptr);
        tabView->removeTabViewItem(item);
        tabView->insertTabViewItem(item, newIndex);
        if (wasSelected) tabView->selectTabViewItem(item);
        tabView->setDelegate(savedDelegate);
        destination->update(false);
    } else {
        // The source bar stops tracking the cell's rectangles before it gives the cell up.
        source->removeTrackingRect(cell->closeButtonTrackingTag());
        source->removeTrackingRect(cell->cellTrackingTag());
        source->removeTabForCell(cell);
        // Counts the tabs before the cell, skipping gaps. With the cells [A, gap, cell], newIndex
        // is 1.
        for (const auto& entry : cells->objects()) {
            if (entry.get() == cell.get()) break;
            if (!static_ref_cast<TBCTabBarCell>(entry)->isPlaceholder()) ++newIndex;
        }
        source->tabView()->removeTabViewItem(item);
        destination->tabView()->insertTabViewItem(item, newIndex);
        // The cell starts just right of the tab before it, so an animating bar slides it in from
        // there.
        if (newIndex > 0 && destination->automaticallyAnimates() && NSUInteger(newIndex) <= cells->count()) {
            NSRect frame = static_ref_cast<TBCTabBarCell>(cells->objectAtIndex(NSUInteger(newIndex - 1)))->frame();
            frame.origin.x += frame.size.width;
            cell->setFrame(frame);
        }
        destination->bindPropertiesForCell(cell, item);
        destination->tabView()->selectTabViewItem(item);
    }

    // The delegate hears of a drop only if the tab changed bar or position.
    if (destination != source || newIndex != m_draggedCellIndex) {
        if (auto* delegate = source->tabBarDelegate())
            delegate->tabViewDidDropTabViewItemInTabBar(source->tabView().get(), item.get(), destination.get());
    }
    postNotification(TBCTabDragDidEndNotification);
    finishDrag();
}

void TBCTabDragAssistant::draggedImageEndedAt(NSPoint screenPoint, NSDragOperation)
{
    // After a drop on a bar, finishDrag has already cleared the dragging flag, so this returns at
    // once.
    if (!m_isDragging || !m_sourceTabBar || !m_draggedCell) return;
    auto source = m_sourceTabBar;
    auto item = dynamic_ref_cast<NSTabViewItem>(m_draggedCell->representedObject());
    auto* delegate = source->tabBarDelegate();

    bool tornOff = false;
    // A tear-off needs the pointer outside every bar and the delegate's consent.
    if (delegate && !m_destinationTabBar && delegateAllowsTearOff(source, item.get())) {
        if (auto answer = delegate->tabViewNewTabBarForDraggedTabViewItemAtPoint(source->tabView().get(), item.get(),
                                                                                 screenPoint)) {
            // No answer puts the tab back silently. An answer holding no bar is logged, then the
            // tab is put back.
            if (*answer) {
                tearOff(*answer);
                tornOff = true;
            } else {
                NSLog("Delegate returned no control to add to.");
            }
        }
    }
    if (!tornOff) putDraggedCellBack();
    postNotification(TBCTabDragDidEndNotification);
    finishDrag();
}

void TBCTabDragAssistant::tearOff(const Ref<TBCTabBarControl>& bar)
{
    auto source = m_sourceTabBar;
    auto cell = m_draggedCell;
    auto item = dynamic_ref_cast<NSTabViewItem>(cell->representedObject());
    // The cell becomes the first of the new bar and leaves the source's tracking and tabs.
    bar->cells()->insertObject(cell, 0);
    source->removeTrackingRect(cell->closeButtonTrackingTag());
    source->removeTrackingRect(cell->cellTrackingTag());
    source->removeTabForCell(cell);
    bar->bindPropertiesForCell(cell, item);
    cell->setControlView(bar);
    source->tabView()->removeTabViewItem(item);
    bar->tabView()->addTabViewItem(item);
    bar->update(false);
    // The window is shown from the current pointer position.
    if (auto window = bar->window()) showTornOffWindow(window, NSEvent::mouseLocation());
    if (auto* delegate = source->tabBarDelegate())
        delegate->tabViewDidDropTabViewItemInTabBar(source->tabView().get(), item.get(), bar.get());
}

void TBCTabDragAssistant::putDraggedCellBack()
{
    // The gaps go first: the index counts the bar's tabs, not its gaps.
    auto source = m_sourceTabBar;
    removeAllPlaceholdersFromTabBar(source);
    auto cells = source->cells();
    // Clamped into range: a negative index gives 0, and index 5 among 3 cells gives 3 (the end).
    const NSUInteger index = std::min(NSUInteger(std::max<NSInteger>(m_draggedCellIndex, 0)), cells->count());
    cells->insertObject(m_draggedCell, index);
    m_draggedCell->setControlView(source);
    source->update(false);
}

void TBCTabDragAssistant::finishDrag()
{
    auto source = m_sourceTabBar;
    auto item = m_draggedCell ? dynamic_ref_cast<NSTabViewItem>(m_draggedCell->representedObject()) : nullptr;
    // A source left with no tabs asks its delegate to close the window. Otherwise a window hidden
    // during the drag gets its alpha back.
    if (source && source->tabView() && source->tabView()->numberOfTabViewItems() == 0) {
        if (auto* delegate = source->tabBarDelegate())
            delegate->tabViewCloseWindowForLastTabViewItem(source->tabView().get(), item.get());
    } else if (source && m_hiddenSourceWindowAlpha >= 0) {
        // The tab came back: so does its window.
        if (auto window = source->window()) window->setAlphaValue(m_hiddenSourceWindowAlpha);
    }
    // Reset to the sentinel, so the next drag saves a fresh alpha.
    m_hiddenSourceWindowAlpha = -1;
    stopFadeTimer();
    if (m_draggedTab) m_draggedTab->window()->orderOut(nullptr);
    if (m_draggedView) m_draggedView->window()->orderOut(nullptr);
    m_draggedTab = nullptr;
    m_draggedView = nullptr;
    m_centersDragWindows = false;
    m_isDragging = false;
    if (source) {
        removeAllPlaceholdersFromTabBar(source);
        source->setDidDrag(false);
    }
    m_sourceTabBar = nullptr;
    m_destinationTabBar = nullptr;
    // A snapshot of the set is walked, then the set is emptied, so every visited bar loses its
    // gaps.
    const auto bars = m_participatingTabBars->allObjects();
    for (const auto& bar : bars->objects()) removeAllPlaceholdersFromTabBar(static_ref_cast<TBCTabBarControl>(bar));
    m_participatingTabBars->removeAllObjects();
    m_draggedCell = nullptr;
    // Stopping the repeating timer ends the animation steps; without it, the timer keeps firing
    // after the drag.
    if (m_animationTimer) m_animationTimer->invalidate();
    m_animationTimer = nullptr;
    m_sineCurveWidths.clear();
    m_targetCell = nullptr;
}
