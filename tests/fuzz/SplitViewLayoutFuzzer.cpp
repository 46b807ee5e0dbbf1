// Saved split-view layouts from the user defaults: whatever the string
// holds, a layout applied and laid out has finite sizes, keeps every pane
// that may not collapse open, and saves a layout that applies to itself:
// applied and laid out, it saves the very same string. The first bytes pick
// the number of panes, which may collapse, their minimum and the divider.
#include <cmath>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "FuzzSupport.h"
#include "QXSplitView/QXSplitView.h"

namespace {

void laidOut(const Ref<QXSplitView>& sv, const std::string& state)
{
    sv->adjustSubviews();
    for (const auto& view : sv->subviews()) {
        auto pane = static_ref_cast<QXSplitSubview>(view);
        const double d = pane->QX___visibleDimension();
        Fuzz::check(std::isfinite(d) && d >= 0, "a pane with no size", state);
        if (!pane->canCollapse() && !pane->isHidden())
            Fuzz::check(!pane->isCollapsed(), "a pane that may not collapse is collapsed", state);
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    const size_t count = 2 + data[0] % 3;
    const double thickness = (data[0] / 3) % 2;
    const uint8_t collapsible = data[1];
    const double minimum = 1 + data[2] % 40;
    const std::string state(Fuzz::text(data + 3, size - 3));
    {
        const double length = 120 * double(count) + thickness * double(count - 1);
        auto sv =
            static_ref_cast<QXSplitView>(NSObject::alloc<QXSplitView>()->initWithFrame(NSMakeRect(0, 0, length, 100)));
        sv->setDividerThickness(thickness);
        for (size_t i = 0; i < count; ++i) {
            auto pane = static_ref_cast<QXSplitSubview>(
                NSObject::alloc<QXSplitSubview>()->initWithFrame(NSMakeRect(0, 0, 120, 100)));
            pane->setCanCollapse(collapsible & (1u << i));
            pane->setMinDimension(i % 2 ? minimum : 1, QXSplitSubviewDefaultMaxDimension);
            sv->addSubview(pane);
        }
        sv->adjustSubviews();
        if (sv->setStateFromString(NSString::stringWithUTF8String(state))) {
            laidOut(sv, state);
            const std::string first = sv->stringWithSavedState()->UTF8String();
            Fuzz::check(sv->setStateFromString(NSString::stringWithUTF8String(first)), "a saved layout does not apply",
                        first);
            laidOut(sv, first);
            const std::string second = sv->stringWithSavedState()->UTF8String();
            Fuzz::check(first == second, "a saved layout does not apply to itself",
                        state + " -> " + first + " -> " + second);
        }
    }
    NSAutoreleasePool::drain();
    return 0;
}
