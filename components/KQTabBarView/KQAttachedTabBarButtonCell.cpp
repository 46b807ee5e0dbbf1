/*
 * Copies the overflow flag along with the base cell values, but only when the other cell is also
 * an attached tab cell.
 */
#include "KQTabBarView/KQAttachedTabBarButtonCell.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(KQAttachedTabBarButtonCell)

void KQAttachedTabBarButtonCell::copyValuesFrom(const NSCell& other)
{
    KQTabBarButtonCell::copyValuesFrom(other);
    if (auto o = dynamic_cast<const KQAttachedTabBarButtonCell*>(&other)) m_isOverflowButton = o->m_isOverflowButton;
}
