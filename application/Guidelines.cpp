/*
 * Sets up one guideline's type and position, archives both, and moves the line. A move tells the
 * set that owns the line, passing the old position.
 */
#include "Guidelines.h"
#include "Foundation/NSClass.h"

#include "Foundation/NSCoder.h"
#include "GuidelineSet.h"

NS_CLASS_DEFINE(Guidelines)

Ref<Guidelines> Guidelines::initWithType(int32_t type, float value)
{
    // Only the low byte is kept, so a type of 257 is stored as 1, which is vertical.
    m_type = static_cast<int8_t>(type & 0xFF);
    m_value = value;
    return this;
}

void Guidelines::setValue(float value)
{
    const float old = m_value;
    m_value = value;
    // The new value is already in place when the owner is told; a line with no owner only changes
    // its value.
    if (auto owner = static_ref_cast<GuidelineSet>(m_owner.get())) owner->lineMoved(this, old);
}

void Guidelines::encodeWithCoder(NSCoder* coder) const
{
    coder->encodeValueOfObjCType("c", &m_type);
    coder->encodeValueOfObjCType("f", &m_value);
}

Id Guidelines::initWithCoder(NSCoder* coder)
{
    coder->decodeValueOfObjCType("c", &m_type);
    coder->decodeValueOfObjCType("f", &m_value);
    return this;
}
