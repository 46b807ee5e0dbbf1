#include "AppKit/CGWindowCapture.h"

#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSWindow.h"

CGSConnectionID CGSMainConnectionID() { return 1; }

bool CGContextCopyWindowCaptureContentsToRect(CGContextRef context, CGRect rect, CGSConnectionID connection,
                                              NSInteger windowNumber, int)
{
    if (!context || connection != CGSMainConnectionID() || windowNumber <= 0) return false;
    for (const auto& window : NSWindow::allWindows()) {
        if (window->windowNumber() != windowNumber) continue;
        auto frameView = window->frameView();
        if (!frameView) return false;
        auto rep = frameView->bitmapImageRepForCachingDisplayInRect(frameView->bounds());
        if (!rep) return false;
        frameView->cacheDisplayInRect(frameView->bounds(), rep);
        auto image = rep->CGImage();
        if (!image) return false;
        context->drawImageInRect(rect, image);
        return true;
    }
    return false;
}
