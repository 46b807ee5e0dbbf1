#include "AppKit/NSActionCell.h"

#include "Foundation/NSClass.h"

#include "Foundation/NSCoder.h"

NS_CLASS_DEFINE(NSActionCell)

void NSActionCell::copyValuesFrom(const NSCell& other)
{
    NSCell::copyValuesFrom(other);
    if (auto o = dynamic_cast<const NSActionCell*>(&other)) {
        m_target = o->m_target.get();
        m_action = o->m_action;
    }
}

void NSActionCell::encodeWithCoder(NSCoder* c) const
{
    NSCell::encodeWithCoder(c);
    const Id action = m_action.empty() ? Id() : Id(NSString::stringWithUTF8String(m_action));
    if (!c->allowsKeyedCoding()) {
        c->encodeObject(action);
        c->encodeConditionalObject(m_target.get());
        return;
    }
    if (action) c->encodeObject(action, "NSAction"_ns);
    c->encodeConditionalObject(m_target.get(), "NSTarget"_ns);
}

Id NSActionCell::initWithCoder(NSCoder* c)
{
    NSCell::initWithCoder(c);
    const bool keyed = c->allowsKeyedCoding();
    if (auto a = dynamic_ref_cast<NSString>(keyed ? c->decodeObjectForKey("NSAction"_ns) : c->decodeObject()))
        m_action = a->UTF8String();
    m_target = keyed ? c->decodeObjectForKey("NSTarget"_ns) : c->decodeObject();
    return this;
}
