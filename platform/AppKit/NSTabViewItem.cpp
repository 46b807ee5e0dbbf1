#include "AppKit/NSTabViewItem.h"

#include "AppKit/NSTabView.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"

NS_CLASS_DEFINE(NSTabViewItem)

void NSTabViewItem::describeClass(NSClassMembers<NSTabViewItem>& m)
{
    m.property("identifier", &NSTabViewItem::identifier, &NSTabViewItem::setIdentifier);
    m.property("label", &NSTabViewItem::label, &NSTabViewItem::setLabel);
    m.property("view", &NSTabViewItem::view, &NSTabViewItem::setView);
    m.property("toolTip", &NSTabViewItem::toolTip, &NSTabViewItem::setToolTip);
    m.property("tabView", &NSTabViewItem::tabView);
}

Ref<NSTabViewItem> NSTabViewItem::initWithIdentifier(const Id& identifier)
{
    m_identifier = identifier;
    return this;
}

void NSTabViewItem::setIdentifier(const Id& identifier)
{
    if (identifier == m_identifier) return;
    willChangeValueForKey("identifier"_ns);
    m_identifier = identifier;
    didChangeValueForKey("identifier"_ns);
}

void NSTabViewItem::setLabel(const Ref<NSString>& label)
{
    willChangeValueForKey("label"_ns);
    m_label = label;
    didChangeValueForKey("label"_ns);
    if (auto tabView = m_tabView.get()) tabView->setNeedsDisplay(true);
}

void NSTabViewItem::setView(const Ref<NSView>& view)
{
    if (view == m_view) return;
    willChangeValueForKey("view"_ns);
    Ref<NSView> old = m_view;
    m_view = view;
    didChangeValueForKey("view"_ns);
    if (auto tabView = m_tabView.get()) tabView->itemDidChangeView(this, old);
}

void NSTabViewItem::setToolTip(const Ref<NSString>& tip)
{
    willChangeValueForKey("toolTip"_ns);
    m_toolTip = tip;
    didChangeValueForKey("toolTip"_ns);
}

Ref<NSTabView> NSTabViewItem::tabView() const { return m_tabView.get(); }

void NSTabViewItem::encodeWithCoder(NSCoder* coder) const
{
    coder->encodeObject(m_identifier, "NSIdentifier"_ns);
    coder->encodeObject(m_label, "NSLabel"_ns);
    if (m_view && dynamic_cast<const NSCoding*>(m_view.get())) coder->encodeObject(m_view, "NSView"_ns);
    coder->encodeObject(m_toolTip, "NSToolTip"_ns);
}

Id NSTabViewItem::initWithCoder(NSCoder* coder)
{
    m_identifier = coder->decodeObjectForKey("NSIdentifier"_ns);
    m_label = dynamic_ref_cast<NSString>(coder->decodeObjectForKey("NSLabel"_ns));
    m_view = dynamic_ref_cast<NSView>(coder->decodeObjectForKey("NSView"_ns));
    m_toolTip = dynamic_ref_cast<NSString>(coder->decodeObjectForKey("NSToolTip"_ns));
    return Id(this);
}
