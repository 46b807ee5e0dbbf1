#pragma once
// Reading another application's preferences: the value of a key in that
// application's own domain file, the one a defaults suite of the same name
// reads ($XDG_CONFIG_HOME/<application>.plist). Neither the global domain
// nor any registered default is searched, and nothing is cached: each call
// reads the file as it is now.
//
// The file belongs to someone else: a link in its place, anything but a
// regular file, more than 4 MiB, or contents that are not a property list
// with a dictionary at its root read as no value, with one log line naming
// the file. An application name that is not a plain file name (empty,
// starting with a dot, holding a slash or a control character) reads as no
// value too.
#include "Foundation/NSString.h"

// nil when the key, the file or the domain is missing.
Id CFPreferencesCopyAppValue(const Ref<NSString>& key, const Ref<NSString>& applicationID);
