/*
 * Configures the indicator at init as a spinning, indeterminate, small spinner that is hidden
 * while stopped.
 */
#include "KQTabBarView/KQProgressIndicator.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(KQProgressIndicator)

Ref<NSView> KQProgressIndicator::initWithFrame(const NSRect& frame)
{
    NSProgressIndicator::initWithFrame(frame);
    setStyle(NSProgressIndicatorSpinningStyle);
    setIndeterminate(true);
    setDisplayedWhenStopped(false);
    setControlSize(1);  // small
    return Ref<NSView>(this);
}
