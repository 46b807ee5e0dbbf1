#pragma once
// The lengths of a path's elements, as NSBezierPathAppKitExt::lengthWithMaximumError
// measures and sums them, kept for the last path each thread measured: text
// along a path measures its path for the container's width and walks it
// after, and a trim to a length measures the whole path before it walks.
#include <cstdint>
#include <memory>
#include <vector>

#include "AppKit/NSBezierPath.h"

struct PathElementLengths {
    uint64_t stamp = 0;
    CGFloat error = 0;
    std::vector<CGFloat> elements;  // by element; a move's is 0
    CGFloat total = 0;              // their sum, in the elements' order

    // The path's lengths at the error (0 or more), measured unless they are
    // the thread's last.
    static std::shared_ptr<const PathElementLengths> of(const Ref<NSBezierPath>& path, CGFloat error);
    // The thread's last when they are this path's at the error; else nullptr.
    static std::shared_ptr<const PathElementLengths> known(const Ref<NSBezierPath>& path, CGFloat error);
};
