#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewController.h"

#include <mutex>

#include "AppKit/NSBundleNibLoading.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorViewController)

using Controller = ZAKTextViewInspectorViewController;

void ZAKTextViewInspectorViewController::describeClass(NSClassMembers<ZAKTextViewInspectorViewController>& m)
{
    m.outlet("noSelectionView", &Controller::m_noSelectionView);
    m.outlet("multipleSelectionView", &Controller::m_multipleSelectionView);
}

Ref<Controller> ZAKTextViewInspectorViewController::sharedTextViewInspectorViewController()
{
    static std::mutex lock;
    static auto* shared = new Ref<Controller>;
    std::lock_guard guard(lock);
    if (*shared) return *shared;
    auto controller = alloc<Controller>();
    try {
        controller->init();
    } catch (const NSException& e) {
        // Kept without views: modes 1 and 2 of an inspector show nothing.
        NSLog("%@: %@"_ns, e.name(), e.reason());
    }
    *shared = controller;
    return controller;
}

Id ZAKTextViewInspectorViewController::init()
{
    if (!NSBundleExt::loadNibNamed("ZAKTextViewInspectorViewController"_ns, Ref<Controller>(this)))
        NSException::raise("View initialization failed",
                           "ZAKTextViewInspectorViewController: Could not load views resources!");
    return this;
}

Ref<NSView> ZAKTextViewInspectorViewController::noSelectionView()
{
    return sharedTextViewInspectorViewController()->m_noSelectionView;
}

Ref<NSView> ZAKTextViewInspectorViewController::multipleSelectionView()
{
    return sharedTextViewInspectorViewController()->m_multipleSelectionView;
}
