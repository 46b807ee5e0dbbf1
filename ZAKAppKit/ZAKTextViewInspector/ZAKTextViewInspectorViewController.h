#pragma once
// The process-wide keeper of the two views an inspector shows instead of
// fields: one for an empty selection, one for a multiple selection. They
// come from the interface file "ZAKTextViewInspectorViewController". When
// the file cannot be loaded the keeper stays without views (logged once),
// and inspectors then show nothing in those modes.
#include "AppKit/NSView.h"

class ZAKTextViewInspectorViewController : public NSObject {
    NS_OBJECT(ZAKTextViewInspectorViewController, NSObject)
protected:
    ZAKTextViewInspectorViewController() = default;

public:
    // Made on first use, under a lock.
    static Ref<ZAKTextViewInspectorViewController> sharedTextViewInspectorViewController();
    // Loads the interface file with the new object as owner; raises "View
    // initialization failed" when it cannot.
    Id init() override;
    static Ref<NSView> noSelectionView();
    static Ref<NSView> multipleSelectionView();

    static void describeClass(NSClassMembers<ZAKTextViewInspectorViewController>& m);

private:
    Ref<NSView> m_noSelectionView, m_multipleSelectionView;
};
