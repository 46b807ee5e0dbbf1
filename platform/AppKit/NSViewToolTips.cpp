/*
 * Keeps a view's tool-tip text and tagged tool-tip rectangles, and tells the shared ToolTipManager
 * when a tip goes away. Tags come from one process-wide atomic counter, so the first rectangle
 * gets 1 and each later one a new number.
 */
#include <algorithm>
#include <atomic>

#include "AppKit/NSView.h"
#include "AppKit/ToolTipManager.h"

// Tool-tip rectangles of views; ToolTipManager shows them.

namespace {
std::atomic<NSToolTipTag> g_lastTag{0};
}

void NSView::setToolTip(const Ref<NSString>& tip)
{
    m_toolTip = tip;
    if (!tip || tip->length() == 0) ToolTipManager::shared().viewDidRemoveToolTip(this, 0);
}

NSToolTipTag NSView::addToolTipRect(const NSRect& rect, const Id& owner, void* userData)
{
    const NSToolTipTag tag = ++g_lastTag;
    auto text = dynamic_ref_cast<NSString>(owner);
    // An NSString owner is kept as the text with an empty owner reference; any other owner is held
    // weakly with no text.
    m_toolTipRects.push_back({tag, rect, text ? Weak<NSObject>() : Weak<NSObject>(owner), text, userData});
    return tag;
}

void NSView::removeToolTip(NSToolTipTag tag)
{
    if (std::erase_if(m_toolTipRects, [&](const ToolTipRect& r) { return r.tag == tag; }))
        ToolTipManager::shared().viewDidRemoveToolTip(this, tag);
}

void NSView::removeAllToolTips()
{
    for (const auto& r : std::exchange(m_toolTipRects, {})) ToolTipManager::shared().viewDidRemoveToolTip(this, r.tag);
}
