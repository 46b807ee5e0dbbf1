/*
 * Factories for constraints. The general form stores the target attribute, the source layer's
 * name, the source attribute, scale and offset exactly as given. The offset form calls it with a
 * scale of 1, so the target becomes the source attribute plus the offset.
 */
#include "QuartzCore/CAConstraint.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(CAConstraint)

Ref<CAConstraint> CAConstraint::constraintWithAttribute(CAConstraintAttribute attribute, const Ref<NSString>& source,
                                                        CAConstraintAttribute sourceAttribute, double scale,
                                                        double offset)
{
    auto c = make<CAConstraint>();
    c->m_attribute = attribute;
    c->m_sourceName = source;
    c->m_sourceAttribute = sourceAttribute;
    c->m_scale = scale;
    c->m_offset = offset;
    return c;
}

Ref<CAConstraint> CAConstraint::constraintWithAttributeOffset(CAConstraintAttribute attribute,
                                                              const Ref<NSString>& source,
                                                              CAConstraintAttribute sourceAttribute, double offset)
{
    // For example, an offset of 10 from a source MaxX of 100 gives 100 x 1 + 10 = 110.
    return constraintWithAttribute(attribute, source, sourceAttribute, 1, offset);
}
