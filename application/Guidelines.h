#pragma once
// One guideline: a horizontal (type 0) or vertical (type 1) line at a position
// in the guideline view's flipped coordinates.
#include <cstdint>

#include "Foundation/NSCoding.h"
#include "Foundation/NSObject.h"

class GuidelineSet;

class Guidelines : public NSObject, public NSCoding {
    NS_OBJECT(Guidelines, NSObject)
protected:
    Guidelines() = default;

public:
    Ref<Guidelines> initWithType(int32_t type, float value);
    static Ref<Guidelines> create(int32_t type, float value) { return alloc<Guidelines>()->initWithType(type, value); }

    // The archived type numbers; any type but horizontal draws as vertical.
    static constexpr int8_t kHorizontal = 0;
    static constexpr int8_t kVertical = 1;
    // How far a line's handle reaches to each side of it: the handle and its
    // boxes start that far before the line, and the strip a line and its
    // handle cover is twice that and the line's own point wide.
    static constexpr int kHandleReach = 7;
    static constexpr int kStripWidth = 2 * kHandleReach + 1;

    int8_t type() const { return m_type; }
    bool isHorizontal() const { return m_type == kHorizontal; }
    void setType(int8_t type) { m_type = type; }
    float value() const { return m_value; }
    // Tells the owning set, which keeps its lines sorted by position.
    void setValue(float value);

    void encodeWithCoder(NSCoder* coder) const override;
    Id initWithCoder(NSCoder* coder) override;

private:
    friend class GuidelineSet;
    int8_t m_type = 0;
    float m_value = 0;
    // The set whose list holds the line, weakly: the set owns its lines.
    Weak<NSObject> m_owner;
};
