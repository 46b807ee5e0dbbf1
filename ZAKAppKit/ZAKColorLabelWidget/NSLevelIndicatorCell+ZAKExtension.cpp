#include "ZAKAppKit/ZAKColorLabelWidget/NSLevelIndicatorCell+ZAKExtension.h"

namespace NSLevelIndicatorCellZAKAppKitExt {

bool isHighlighted(const NSLevelIndicatorCell& cell, bool platformAnswer)
{
    return cell.levelIndicatorStyle() == NSRatingLevelIndicatorStyle || platformAnswer;
}

}

namespace {

// At load time: every level-indicator cell of the process answers so.
[[maybe_unused]] const bool g_installed = [] {
    NSLevelIndicatorCell::setIsHighlightedHook(NSLevelIndicatorCellZAKAppKitExt::isHighlighted);
    return true;
}();

}
