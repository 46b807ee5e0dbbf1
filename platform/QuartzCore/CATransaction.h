#pragma once
// Transactions group layer changes: their actions take the transaction's
// duration and timing, can be switched off, and a completion block runs once
// every animation added inside (nested transactions included) has stopped,
// or at the commit when there was none. A change outside any begin opens the
// implicit transaction, which the main run loop commits at the end of its
// turn (flush commits it at once). Committing the outermost transaction lays
// out the layers marked for layout and marks the changed layers as shown.
// One stack per thread; layers belong to the main thread.
#include <functional>
#include <memory>

#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"
#include "QuartzCore/CAMediaTimingFunction.h"

class CALayer;

inline const Ref<NSString> kCATransactionAnimationDuration = "animationDuration"_ns;
inline const Ref<NSString> kCATransactionDisableActions = "disableActions"_ns;
inline const Ref<NSString> kCATransactionAnimationTimingFunction = "animationTimingFunction"_ns;
inline const Ref<NSString> kCATransactionCompletionBlock = "completionBlock"_ns;

// The completion of one transaction, shared by the animations it added.
struct CATransactionCompletion {
    std::function<void()> block;
    int pending = 0;
    bool committed = false;
    void animationStopped();
    void fireIfDone();
};

class CATransaction {
public:
    static void begin();
    static void commit();
    // Commits the implicit transaction now, when one is open.
    static void flush();

    // Read from the innermost transaction that set them; defaults 0.25 s, no
    // timing function (linear), actions on.
    static NSTimeInterval animationDuration();
    static void setAnimationDuration(NSTimeInterval seconds);
    static Ref<CAMediaTimingFunction> animationTimingFunction();
    static void setAnimationTimingFunction(const Ref<CAMediaTimingFunction>& function);
    static bool disableActions();
    static void setDisableActions(bool flag);
    static void setCompletionBlock(std::function<void()> block);
    // The keys above by name: a number, an NSNumber bool or a timing
    // function; other keys are kept for the transaction's lifetime.
    static Id valueForKey(const Ref<NSString>& key);
    static void setValueForKey(const Id& value, const Ref<NSString>& key);

    // --- Used by layers ---
    // Opens the implicit transaction when none is open and records the layer
    // as changed.
    static void layerChanged(CALayer* layer);
    static void layerNeedsLayout(CALayer* layer);
    // The completions an animation added now must report to.
    static std::vector<std::shared_ptr<CATransactionCompletion>> openCompletions();
};
