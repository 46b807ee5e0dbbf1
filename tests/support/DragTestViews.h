#pragma once
// Two views for drag-and-drop tests: one that starts a drag of a text under
// a pasteboard type from every mouse-down, and one registered for that type
// that takes what is dropped. A test program that includes this defines the
// classes once (NS_CLASS_DEFINE(TextDragSource), NS_CLASS_DEFINE(TextDropTarget)).
#include <functional>
#include <string>
#include <vector>

#include "AppKit/NSDragging.h"
#include "AppKit/NSPasteboard.h"
#include "AppKit/NSView.h"

inline const Ref<NSString> kDragTestType = "com.example.drag-test"_ns;

class TextDragSource : public NSView, public NSDraggingSource {
    NS_OBJECT(TextDragSource, NSView)
protected:
    TextDragSource() = default;

public:
    std::string text = "dragged";
    std::vector<NSPoint> moves;  // the image's corner on the screen
    // Called at each move of the image, after the screen shows the step before.
    std::function<void()> onMove;

    void mouseDown(const Ref<NSEvent>& event) override
    {
        auto board = NSPasteboard::pasteboardWithName(NSDragPboard);
        board->declareTypes(NSArray::arrayWithObject(kDragTestType), nullptr);
        board->setString(NSString::stringWithUTF8String(text), kDragTestType);
        const NSPoint p = convertPoint(event->locationInWindow(), nullptr);
        dragImage(nullptr, p, NSZeroSize, event, board, Ref<NSObject>(this), false);
    }
    void draggedImageMovedTo(const Ref<NSImage>&, NSPoint p) override
    {
        moves.push_back(p);
        if (onMove) onMove();
    }
};

class TextDropTarget : public NSView, public NSDraggingDestination {
    NS_OBJECT(TextDropTarget, NSView)
protected:
    TextDropTarget() = default;

public:
    std::vector<std::string> dropped;
    Id lastSource;

    Ref<NSView> initWithFrame(const NSRect& frame) override
    {
        NSView::initWithFrame(frame);
        registerForDraggedTypes(NSArray::arrayWithObject(kDragTestType));
        return this;
    }
    std::optional<NSDragOperation> draggingEntered(const Ref<NSDraggingInfo>&) override { return NSDragOperationCopy; }
    std::optional<bool> performDragOperation(const Ref<NSDraggingInfo>& info) override
    {
        lastSource = info->draggingSource();
        auto text = info->draggingPasteboard()->stringForType(kDragTestType);
        dropped.push_back(text ? text->UTF8String() : "");
        return true;
    }
};
