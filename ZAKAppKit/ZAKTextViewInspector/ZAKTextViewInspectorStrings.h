#pragma once
// The texts the inspector shows in place of a value, from the string table
// "ZAKTextViewInspector" of the inspector's bundle. Display and the reading
// of edited text look them up the same way, so one is never taken for a value.
#include "Foundation/NSString.h"

namespace ZAKTextViewInspectorStrings {

// "ZAKTextViewInspectorMultipleValues": several values are selected.
Ref<NSString> multipleValues();
// "ZAKTextViewInspectorNoSelection": nothing is selected.
Ref<NSString> noSelection();

}
