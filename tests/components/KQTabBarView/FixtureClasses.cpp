// The fixture's classes, defined once for the program.
#include "Foundation/NSClass.h"
#include "TabBarFixture.h"

NS_CLASS_DEFINE(RecordingView)
NS_CLASS_DEFINE(ActionRecorder)
NS_CLASS_DEFINE(NameOnlyStyle)
NS_CLASS_DEFINE(HorizontalOnlyStyle)
NS_CLASS_DEFINE(ImageStyle)
NS_CLASS_DEFINE(BarDelegate)
