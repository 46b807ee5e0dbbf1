#pragma once
// A transition shown when a layer enters a tree (the kCAOnOrderIn action):
// a fade brings the layer in from transparent, a reveal uncovers it from its
// left edge to its right, over the duration.
#include "Foundation/NSString.h"
#include "QuartzCore/CAAnimation.h"

inline const Ref<NSString> kCATransitionFade = "fade"_ns;
inline const Ref<NSString> kCATransitionReveal = "reveal"_ns;

class CATransition : public CAAnimation {
    NS_OBJECT(CATransition, CAAnimation)
protected:
    CATransition() = default;

public:
    static Ref<CATransition> animation() { return make<CATransition>(); }
    Ref<NSString> type() const { return m_type; }
    void setType(const Ref<NSString>& type) { m_type = type; }
    bool isReveal() const { return m_type && m_type->isEqualToString(kCATransitionReveal); }

protected:
    void copyValuesFrom(const CAAnimation& other) override;

private:
    Ref<NSString> m_type = kCATransitionFade;
};
