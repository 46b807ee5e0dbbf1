// Keyed archives of the framework's views: whatever the archive holds, it
// decodes or fails with NSInconsistentArchiveException, and a view that
// decodes archives to data that decodes and archives to the same data.
#include <stdlib.h>

#include "AppKit/NSApplication.h"
#include "Foundation/Clock.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSException.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "Foundation/NSLog.h"
#include "FuzzSupport.h"
#include "ViewArchiveClasses.h"
#include "backend/headless/HeadlessWindowServer.h"

namespace {

// Filled once in LLVMFuzzerInitialize and read by every input; it is empty until initialisation
// has run.
NSClassList g_allowed;

// Copies the archive bytes verbatim into a string for failure messages; nil data prints "(nil)" so
// a missing second archive still shows in the report.
std::string text(const Ref<NSData>& data)
{
    return data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length()) : "(nil)";
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogSink([](const std::string&) {});
    // The backend choice, virtual clock and main screen are all set before sharedApplication is
    // first called, so the application starts on the headless window server.
    setenv("PLUMBLINE_BACKEND", "headless", 1);
    Clock::useVirtualClock();
    HeadlessWindowServer::current()->configureMainScreen(NSMakeSize(1920, 1080), NSMakeSize(508, 286));
    NSApplication::sharedApplication();
    g_allowed = ViewArchives::allowedClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        Id view;
        try {
            // A nil result without an exception is accepted and simply skips the round trip below.
            view = NSKeyedUnarchiver::unarchiveObjectWithData(NSData::dataWithBytes(data, size), g_allowed);
        } catch (const NSException& e) {
            // Any exception other than NSInconsistentArchiveException counts as a failure.
            Fuzz::check(e.nameUTF8() == NSInconsistentArchiveException, "an unexpected exception", e.nameUTF8());
        }
        if (view) {
            // The round trip compares bytes, not objects: archiving the re-decoded view must
            // reproduce the first archive exactly, so encoding has to be deterministic.
            Ref<NSData> first = NSKeyedArchiver::archivedDataWithRootObject(view);
            Id again;
            try {
                again = NSKeyedUnarchiver::unarchiveObjectWithData(first, g_allowed);
            } catch (const NSException& e) {
                // A decode failure here is reported with the first archive's bytes.
                Fuzz::broken("an archive of a decoded object does not decode", e.reasonUTF8() + "\n" + text(first));
            }
            Fuzz::check(bool(again), "an archive of a decoded object decodes as nil", text(first));
            Ref<NSData> second = NSKeyedArchiver::archivedDataWithRootObject(again);
            Fuzz::check(second && second->isEqualToData(first), "an archive does not decode to what it holds",
                        text(first) + "\n---\n" + text(second));
        }
    }
    NSAutoreleasePool::drain();
    return 0;
}
