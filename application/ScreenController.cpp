#include "ScreenController.h"
#include "Foundation/NSClass.h"

#include <algorithm>

#include "AppKit/NSScreen.h"

NS_CLASS_DEFINE(ScreenController)

Id ScreenController::init()
{
    initWithWindowNibName("Screen"_ns);
    return this;
}

void ScreenController::describeClass(NSClassMembers<ScreenController>& m)
{
    m.outlet("view", &ScreenController::m_view);
}

// The frame starts at the top-left corner of the main screen.
void ScreenController::awakeFromNib()
{
    window()->setRoleName("Screen Frame", WSWindowType::overlay);
    if (auto screen = NSScreen::mainScreen())
        window()->setFrameOrigin(NSMakePoint(0, screen->frame().size.height - window()->frame().size.height));
    window()->setHasShadow(false);
    window()->invalidateShadow();
}

// A resolution larger than the screen is cut to the screen: the window then
// shows the edges that fit (a window manager would move a window reaching
// past the screen until its corner shows, taking the edges away), and its
// view outlines the whole resolution from the same corner.
void ScreenController::setWidth(int32_t width, int32_t height)
{
    auto w = window();
    auto screen = w->screen();
    const CGFloat S = screen ? screen->frame().size.height : 0;
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    NSRect frame = NSMakeRect(0, S - fh, fw, fh);
    if (screen) {
        const NSRect s = screen->frame();
        frame.size.width = std::min<CGFloat>(frame.size.width, NSMaxX(s));
        if (frame.origin.y < NSMinY(s)) {
            frame.size.height -= NSMinY(s) - frame.origin.y;
            frame.origin.y = NSMinY(s);
        }
    }
    if (m_view) m_view->setOutlinedSize(NSMakeSize(fw, fh));
    w->setFrame(frame, true);
}
