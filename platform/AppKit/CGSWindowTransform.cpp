#include "AppKit/CGSWindowTransform.h"

#include <cmath>

#include "WindowServer/WindowServer.h"

namespace {

bool usable(const CGAffineTransform& t)
{
    for (CGFloat v : {t.a, t.b, t.c, t.d, t.tx, t.ty})
        if (!std::isfinite(v)) return false;
    return t.a * t.d - t.b * t.c != 0;
}

}

CGError CGSSetWindowTransform(CGSConnectionID connection, NSInteger windowNumber, const CGAffineTransform& transform)
{
    if (connection != CGSMainConnectionID() || windowNumber <= 0 || !usable(transform)) return kCGErrorIllegalArgument;
    auto& server = WindowServer::shared();
    const auto window = WSWindowID(windowNumber);
    if (!server.windowInfo(window)) return kCGErrorIllegalArgument;
    server.setTransform(window, transform);
    return kCGErrorSuccess;
}

CGAffineTransform CGSGetWindowTransform(CGSConnectionID connection, NSInteger windowNumber)
{
    if (connection != CGSMainConnectionID() || windowNumber <= 0) return CGAffineTransformIdentity;
    auto info = WindowServer::shared().windowInfo(WSWindowID(windowNumber));
    return info ? info->transform : CGAffineTransformIdentity;
}
