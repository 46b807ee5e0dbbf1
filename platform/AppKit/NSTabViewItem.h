#pragma once
// One page of a tab view: an identifier (any object, observable), a label
// shown on its tab, the view shown while the item is selected and a tool
// tip. An item belongs to at most one tab view at a time; it outlives its
// removal from one.
#include "AppKit/NSView.h"
#include "Foundation/NSCoding.h"

class NSTabView;

enum NSTabState : NSUInteger {
    NSSelectedTab = 0,
    NSBackgroundTab = 1,
    NSPressedTab = 2,
};

class NSTabViewItem : public NSObject, public NSCoding {
    NS_OBJECT(NSTabViewItem, NSObject)
protected:
    NSTabViewItem() = default;

public:
    virtual Ref<NSTabViewItem> initWithIdentifier(const Id& identifier);
    static void describeClass(NSClassMembers<NSTabViewItem>& m);

    Id identifier() const { return m_identifier; }
    void setIdentifier(const Id& identifier);
    Ref<NSString> label() const { return m_label ? m_label : ""_ns; }
    void setLabel(const Ref<NSString>& label);
    Ref<NSView> view() const { return m_view; }
    // Replaces the view; a selected item shows the new one at once.
    void setView(const Ref<NSView>& view);
    Ref<NSString> toolTip() const { return m_toolTip; }
    void setToolTip(const Ref<NSString>& tip);
    // Not retained; nil once the item is removed.
    Ref<NSTabView> tabView() const;
    NSTabState tabState() const { return m_tabState; }

    // Keys: NSIdentifier, NSLabel, NSView, NSToolTip.
    void encodeWithCoder(NSCoder* coder) const override;
    Id initWithCoder(NSCoder* coder) override;

private:
    friend class NSTabView;

    Id m_identifier;
    Ref<NSString> m_label;
    Ref<NSView> m_view;
    Ref<NSString> m_toolTip;
    Weak<NSTabView> m_tabView;
    NSTabState m_tabState = NSBackgroundTab;
};
