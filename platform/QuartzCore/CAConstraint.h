#pragma once
// One attribute of a layer's frame set from an attribute of its superlayer
// ("superlayer", in the superlayer's bounds) or of a sibling named by its
// name (in the shared superlayer's space): source x scale + offset.
#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"

enum CAConstraintAttribute : int {
    kCAConstraintMinX,
    kCAConstraintMidX,
    kCAConstraintMaxX,
    kCAConstraintWidth,
    kCAConstraintMinY,
    kCAConstraintMidY,
    kCAConstraintMaxY,
    kCAConstraintHeight,
};

class CAConstraint : public NSObject {
    NS_OBJECT(CAConstraint, NSObject)
protected:
    CAConstraint() = default;

public:
    static Ref<CAConstraint> constraintWithAttribute(CAConstraintAttribute attribute, const Ref<NSString>& source,
                                                     CAConstraintAttribute sourceAttribute, double scale = 1,
                                                     double offset = 0);
    // The same with a scale of 1.
    static Ref<CAConstraint> constraintWithAttributeOffset(CAConstraintAttribute attribute, const Ref<NSString>& source,
                                                           CAConstraintAttribute sourceAttribute, double offset);

    CAConstraintAttribute attribute() const { return m_attribute; }
    Ref<NSString> sourceName() const { return m_sourceName; }
    CAConstraintAttribute sourceAttribute() const { return m_sourceAttribute; }
    double scale() const { return m_scale; }
    double offset() const { return m_offset; }

private:
    CAConstraintAttribute m_attribute = kCAConstraintMinX;
    Ref<NSString> m_sourceName;
    CAConstraintAttribute m_sourceAttribute = kCAConstraintMinX;
    double m_scale = 1;
    double m_offset = 0;
};
