/*
 * A pane of a ZAKSplitView that carries its own collapse settings and may hold a
 * ZAKSplitViewToolbar. Collapsing and expanding are asked of the enclosing split view, which is
 * found by walking up the superviews. Outside a split view the pane never reads as collapsed, and
 * setting that state does nothing. Its settings are exposed by name through describeClass.
 */
#include "ZAKAppKit/ZAKSplitView/ZAKSplitSubview.h"

#include "AppKit/NSApplication.h"
#include "Foundation/NSClass.h"
#include "ZAKAppKit/ZAKSplitView/NSView+ZAKSplitViewExtensions.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitView.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitViewToolbar.h"

NS_CLASS_DEFINE(ZAKSplitSubview)

void ZAKSplitSubview::describeClass(NSClassMembers<ZAKSplitSubview>& m)
{
    m.action("toggleCollapse:", &ZAKSplitSubview::toggleCollapse);
    m.action("installToolbar", &ZAKSplitSubview::installToolbar);
    m.property("isCollapsible", &ZAKSplitSubview::isCollapsible, &ZAKSplitSubview::setIsCollapsible);
    m.property("resizesWithSplitView", &ZAKSplitSubview::resizesWithSplitView,
               &ZAKSplitSubview::setResizesWithSplitView);
    m.property("siblingResizeMode", &ZAKSplitSubview::siblingResizeMode, &ZAKSplitSubview::setSiblingResizeMode);
    m.property("minSize", &ZAKSplitSubview::minSize, &ZAKSplitSubview::setMinSize);
    m.property("maxSize", &ZAKSplitSubview::maxSize, &ZAKSplitSubview::setMaxSize);
    m.property("isCollapsed", &ZAKSplitSubview::isCollapsed, &ZAKSplitSubview::setIsCollapsed);
}

Ref<NSView> ZAKSplitSubview::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    // A pane made in code resizes with the split view and cannot collapse; min and max start at
    // zero.
    m_resizesWithSplitView = true;
    m_isCollapsible = false;
    m_siblingResizeMode = 0;
    m_minSize = 0;
    m_maxSize = 0;
    return this;
}

ZAKSplitSubview::~ZAKSplitSubview()
{
    // The toolbar is detached from its superview when the pane goes.
    if (m_toolbar) m_toolbar->removeFromSuperview();
}

Ref<ZAKSplitView> ZAKSplitSubview::splitView() const { return NSViewZAKAppKitExt::enclosingZAKSplitView(this); }

bool ZAKSplitSubview::isCollapsed() const
{
    auto sv = splitView();
    return sv && sv->isSubviewCollapsed(Ref<NSView>(const_cast<ZAKSplitSubview*>(this)));
}

void ZAKSplitSubview::setIsCollapsed(bool collapsed)
{
    auto sv = splitView();
    if (!sv) return;
    if (collapsed) sv->collapseSubview(this);
    else sv->expandSubview(this);
}

Ref<NSView> ZAKSplitSubview::splitSubviewToExpand() const
{
    auto sv = splitView();
    // Mode 0 picks the subview before this one, and mode 1 the one after. Any other mode gives
    // null.
    if (!sv || (m_siblingResizeMode != 0 && m_siblingResizeMode != 1)) return nullptr;
    const auto& views = sv->subviews();
    for (size_t k = 0; k < views.size(); ++k) {
        if (views[k].get() != this) continue;
        const NSInteger sibling = NSInteger(k) + (m_siblingResizeMode == 0 ? -1 : 1);
        // E.g. with subviews A, B, C: B in mode 1 gives C, and A in mode 0 gives null, as there is
        // no subview before it.
        if (sibling < 0 || size_t(sibling) >= views.size()) return nullptr;
        return views[size_t(sibling)];
    }
    return nullptr;
}

void ZAKSplitSubview::toggleCollapse(const Id&)
{
    // A pane that cannot collapse only beeps.
    if (!m_isCollapsible) return NSBeep();
    setIsCollapsed(!isCollapsed());
}

void ZAKSplitSubview::installToolbar()
{
    auto bar = NSObject::make<ZAKSplitViewToolbar>();
    const double height = bar->height();
    // Makes room at the bottom of the current last subview. With a 24-point bar, a frame of (0, 0,
    // 200, 300) becomes (0, 24, 200, 276), and the bar then takes the strip at y 0 across the
    // pane's width.
    if (!subviews().empty()) {
        const Ref<NSView> last = subviews().back();
        NSRect f = last->frame();
        f.size.height -= height;
        f.origin.y += height;
        last->setFrame(f);
    }
    setToolbar(bar);
    bar->setFrame(NSMakeRect(0, 0, frame().size.width, height));
    addSubview(bar);
}

Ref<ZAKSplitViewToolbar> ZAKSplitSubview::toolbar() const { return m_toolbar; }

void ZAKSplitSubview::setToolbar(const Ref<ZAKSplitViewToolbar>& toolbar) { m_toolbar = toolbar; }

// Only the view keys are written, so the pane's own settings are not archived.
void ZAKSplitSubview::encodeWithCoder(NSCoder* coder) const { encodeViewKeys(coder); }

Id ZAKSplitSubview::initWithCoder(NSCoder* coder)
{
    decodeViewKeys(coder);
    // An unarchived pane gets the same defaults as one made in code, except that it does not
    // resize with the split view.
    m_resizesWithSplitView = false;
    m_isCollapsible = false;
    m_siblingResizeMode = 0;
    m_minSize = 0;
    m_maxSize = 0;
    return this;
}
