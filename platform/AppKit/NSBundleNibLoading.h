#pragma once
// NSBundle's loading of interface files (loadNibNamed:owner:), the one way
// window and view controllers, NSApplicationMain and the framework load them.
#include <functional>

#include "AppKit/NSNib.h"

namespace NSBundleExt {

// Loads the main bundle's interface file with `owner` as its owner; the
// top-level objects stay alive. Answers NO (with one log line) for a missing
// or malformed file.
bool loadNibNamed(const Ref<NSString>& name, const Id& owner);

// Tests of window controllers and NSApplicationMain stand in for the file
// loader here: those load from the main bundle, which a test process cannot
// point at a folder of its own once it has been read. Nil puts the file
// loader back.
using NibLoaderForTesting = std::function<bool(const Ref<NSString>& name, const Id& owner)>;
void setNibLoaderForTesting(NibLoaderForTesting loader);

}
