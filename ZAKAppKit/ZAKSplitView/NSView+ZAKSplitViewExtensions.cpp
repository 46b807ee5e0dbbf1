/*
 * Walks up the superview chain from a view, skipping the view itself, and returns the first
 * ancestor of the wanted class, subclasses included; a null view or no match gives null.
 */
#include "ZAKAppKit/ZAKSplitView/NSView+ZAKSplitViewExtensions.h"

#include "ZAKAppKit/ZAKSplitView/ZAKSplitSubview.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitView.h"

namespace {

template <class T> Ref<T> enclosing(const NSView* view)
{
    for (auto v = view ? view->superview() : nullptr; v; v = v->superview())
        if (auto found = dynamic_ref_cast<T>(v)) return found;
    return nullptr;
}

}

Ref<ZAKSplitView> NSViewZAKAppKitExt::enclosingZAKSplitView(const NSView* view)
{
    return enclosing<ZAKSplitView>(view);
}

Ref<ZAKSplitSubview> NSViewZAKAppKitExt::enclosingZAKSplitSubview(const NSView* view)
{
    return enclosing<ZAKSplitSubview>(view);
}
