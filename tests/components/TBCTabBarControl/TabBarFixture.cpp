/*
 * Registers the fixture's helper classes with the class system.
 */
#include "TabBarFixture.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(RecordingView)
NS_CLASS_DEFINE(TableWidthStyle)
NS_CLASS_DEFINE(RecordingTabBarDelegate)
