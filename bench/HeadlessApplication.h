#pragma once
// Benchmarks of views run the framework on the headless window server: the
// application is made once per process, before the first window.
#include <cstdlib>

#include "AppKit/NSApplication.h"

namespace bench {

inline void useHeadlessApplication()
{
    static const bool done = [] {
        setenv("PLUMBLINE_BACKEND", "headless", 1);
        NSApplication::sharedApplication();
        return true;
    }();
    (void)done;
}

}  // namespace bench
