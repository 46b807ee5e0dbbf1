#pragma once
// What a drop does to the dragged data: the operations a source allows and
// a destination performs (masks of these bits).
#include "Foundation/NSTypes.h"

using NSDragOperation = NSUInteger;
inline constexpr NSDragOperation NSDragOperationNone = 0;
inline constexpr NSDragOperation NSDragOperationCopy = 1;
inline constexpr NSDragOperation NSDragOperationLink = 2;
inline constexpr NSDragOperation NSDragOperationMove = 16;
inline constexpr NSDragOperation NSDragOperationEvery = NSUIntegerMax;
