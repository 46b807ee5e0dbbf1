/*
 * Registers the class; copying also takes the type when the source is a transition.
 */
#include "QuartzCore/CATransition.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(CATransition)

void CATransition::copyValuesFrom(const CAAnimation& other)
{
    CAAnimation::copyValuesFrom(other);
    if (auto o = dynamic_cast<const CATransition*>(&other)) m_type = o->m_type;
}
