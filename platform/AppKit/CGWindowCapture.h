#pragma once
// Capturing a window of this process: its frame view (content and
// decorations drawn by the process) rendered afresh into a rectangle of any
// graphics context. Windows of other programs are never captured.
#include "CoreGraphics/CGContext.h"
#include "Foundation/NSTypes.h"

using CGSConnectionID = int32_t;

// This process's one connection to the window server.
CGSConnectionID CGSMainConnectionID();

// Draws the window numbered windowNumber, scaled to fill the rectangle (in
// the context's user space, y up). Answers NO, drawing nothing, for another
// connection, an unknown window number or a null context. No options exist:
// options is ignored.
bool CGContextCopyWindowCaptureContentsToRect(CGContextRef context, CGRect rect, CGSConnectionID connection,
                                              NSInteger windowNumber, int options);
