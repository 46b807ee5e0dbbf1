#pragma once
// Lays out sublayers by their constraints. Per axis: a width constraint
// sets the width, else two of min, mid and max do, else the layer's
// preferred size; one of min, mid or max then places it. Siblings used as
// sources are laid out first; a layer without constraints is left alone,
// and a cycle of siblings is broken where it closes.
#include "QuartzCore/CAConstraint.h"
#include "QuartzCore/CALayer.h"

class CAConstraintLayoutManager : public NSObject, public CALayoutManager {
    NS_OBJECT(CAConstraintLayoutManager, NSObject)
protected:
    CAConstraintLayoutManager() = default;

public:
    static Ref<CAConstraintLayoutManager> layoutManager() { return make<CAConstraintLayoutManager>(); }
    void layoutSublayersOfLayer(CALayer* layer) override;
};
