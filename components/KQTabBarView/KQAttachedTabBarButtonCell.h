#pragma once
// The cell of a tab button bound to a tab view item; it also knows whether
// its button stands in as the overflow button.
#include "KQTabBarView/KQTabBarButtonCell.h"

class KQAttachedTabBarButtonCell : public KQTabBarButtonCell {
    NS_OBJECT(KQAttachedTabBarButtonCell, KQTabBarButtonCell)
protected:
    KQAttachedTabBarButtonCell() = default;

public:
    bool isOverflowButton() const { return m_isOverflowButton; }
    void setIsOverflowButton(bool flag) { m_isOverflowButton = flag; }

protected:
    void copyValuesFrom(const NSCell& other) override;

private:
    bool m_isOverflowButton = false;
};
