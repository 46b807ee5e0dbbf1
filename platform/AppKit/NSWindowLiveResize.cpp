// Live resizes: the window server reports when the user starts and stops
// resizing a window; views ask the window whether one runs.
#include <functional>
#include <vector>

#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"

namespace {

void eachView(const Ref<NSView>& view, const std::function<void(NSView&)>& f)
{
    if (!view) return;
    f(*view);
    for (const auto& sub : std::vector<Ref<NSView>>(view->subviews())) eachView(sub, f);
}

}

void NSWindow::setInLiveResize(bool flag)
{
    if (flag == m_inLiveResize) return;
    m_inLiveResize = flag;
    Ref<NSWindow> keep(this);
    eachView(contentView(), [flag](NSView& v) {
        if (flag) v.viewWillStartLiveResize();
        else v.viewDidEndLiveResize();
    });
}

bool NSView::inLiveResize() const
{
    auto w = window();
    return w && w->inLiveResize();
}
