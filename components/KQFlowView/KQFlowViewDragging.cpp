// URLs dropped onto items, and items dragged out, both through the data
// source.
#include <cmath>

#include "AppKit/NSImage.h"
#include "Foundation/NSURL.h"
#include "KQFlowView/KQFlowView.h"

namespace {

// How far the pointer moves from a press on an item before a drag starts.
constexpr CGFloat kDragDistance = 4;

bool carriesURLs(const Ref<NSDraggingInfo>& info)
{
    auto board = info ? info->draggingPasteboard() : nullptr;
    auto urls = board ? board->readObjectsForClasses({&NSURL::staticClass()}, nullptr) : nullptr;
    return urls && urls->count() > 0;
}

}

// The item under the pointer is highlighted while the data source would
// take the drop there.
NSDragOperation KQFlowView::proposeDrop(const Ref<NSDraggingInfo>& info)
{
    auto* source = dynamic_cast<KQFlowViewDataSource*>(m_dataSource.get().get());
    NSUInteger index = NSNotFound;
    NSDragOperation operation = NSDragOperationNone;
    if (source && carriesURLs(info)) {
        index = indexOfItemAtPoint(convertPointFromView(info->draggingLocation(), nullptr));
        if (index != NSNotFound)
            operation = source->flowViewValidateDropProposedIndex(this, info, index).value_or(NSDragOperationNone);
    }
    setHighlightedLayer(operation != NSDragOperationNone ? imageLayerAtIndex(index) : nullptr);
    return operation;
}

std::optional<NSDragOperation> KQFlowView::draggingEntered(const Ref<NSDraggingInfo>& info)
{
    return proposeDrop(info);
}

std::optional<NSDragOperation> KQFlowView::draggingUpdated(const Ref<NSDraggingInfo>& info)
{
    return proposeDrop(info);
}

void KQFlowView::draggingExited(const Ref<NSDraggingInfo>&) { setHighlightedLayer(nullptr); }

std::optional<bool> KQFlowView::performDragOperation(const Ref<NSDraggingInfo>& info)
{
    auto* source = dynamic_cast<KQFlowViewDataSource*>(m_dataSource.get().get());
    if (!source || !carriesURLs(info)) return false;
    const NSUInteger index = indexOfItemAtPoint(convertPointFromView(info->draggingLocation(), nullptr));
    if (index == NSNotFound) return false;
    return source->flowViewAcceptDropAtIndex(this, info, index).value_or(false);
}

void KQFlowView::concludeDragOperation(const Ref<NSDraggingInfo>&) { setHighlightedLayer(nullptr); }

void KQFlowView::draggingEnded(const Ref<NSDraggingInfo>&) { setHighlightedLayer(nullptr); }

void KQFlowView::startItemDrag(const Ref<NSEvent>& event)
{
    auto press = m_itemPress;
    const NSUInteger index = m_itemPressIndex;
    if (!press || !event) return;
    const NSPoint a = press->locationInWindow(), b = event->locationInWindow();
    if (std::hypot(b.x - a.x, b.y - a.y) < kDragDistance) return;
    m_itemPress = nullptr;
    auto* source = dynamic_cast<KQFlowViewDataSource*>(m_dataSource.get().get());
    auto content = imageLayerAtIndex(index);
    if (!source || !content) return;
    auto board = NSPasteboard::pasteboardWithName(NSDragPboard);
    if (!source->flowViewWriteItemAtIndexToPasteboard(this, index, board.get()).value_or(false)) return;
    // The item's picture, at the size and place it has on the screen.
    const NSRect place = rectInViewForLayer(content);
    auto picture = dynamic_ref_cast<CGImage>(content->contents());
    auto image = picture && !NSIsEmptyRect(place) ? NSImage::initWithCGImage(picture, place.size) : nullptr;
    // The image's lower-left corner, the bottom edge in this flipped view.
    const NSPoint corner = NSMakePoint(NSMinX(place), isFlipped() ? NSMaxY(place) : NSMinY(place));
    dragImage(image, corner, NSZeroSize, press, board, Id(this), true);
}
