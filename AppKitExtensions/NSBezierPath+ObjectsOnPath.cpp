// Objects, patterns and links along a path, and motion along it.
#include <cmath>
#include <numbers>

#include "AppKit/NSAffineTransform.h"
#include "AppKitExtensions/NSBezierPath+Text.ZAKAppKitExtensions.h"
#include "AppKitExtensions/NSBezierPath+ZAKNSBezierPathExtension.h"
#include "Foundation/Clock.h"
#include "Foundation/NSAssertionHandler.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"

namespace NSBezierPathAppKitExt {

namespace {

// The timer of a motion sends "motionCallback:" to its path. At load time.
[[maybe_unused]] const bool g_motionAction = [] {
    // The action takes one argument. The timer is cast dynamically, so a non-timer arrives as nil,
    // and motionCallback then returns at once.
    NSBezierPath::classRecord().addCategoryAction(
        "motionCallback:", 1, [](NSObject* self, const Id& timer, const Id&) -> Id {
            motionCallback(Ref<NSBezierPath>(static_cast<NSBezierPath*>(self)), dynamic_ref_cast<NSTimer>(timer));
            return nullptr;
        });
    return true;
}();

// The object is formatted into the %@ of format. Because the raise never returns, callers need no
// code after it.
[[noreturn]] void raiseMissingProtocol(const char* format, const Id& object)
{
    NSException::raise(NSInvalidArgumentException, NSString::stringWithFormat(format, object)->UTF8String());
}

// The path's length when things can be laid along it: at least two
// elements and a finite length; -1 otherwise.
CGFloat usableLength(const Ref<NSBezierPath>& path)
{
    // A path with fewer than two elements has no segment to measure. A usable length can still be
    // 0.
    if (!path || path->elementCount() < 2) return -1;
    CGFloat length = NSBezierPathAppKitExt::length(path);
    return std::isfinite(length) ? length : -1;
}

}

// Objects are requested at distances 0, interval, 2 × interval and so on, up to and including the
// length. A length of 10 with an interval of 4 gives 0, 4 and 8. Nil objects are skipped, and a
// factory lacking the protocol raises before the interval is checked.
Ref<NSArray> placeObjectsOnPathAtInterval(const Ref<NSBezierPath>& path, CGFloat interval, const Id& factory,
                                          void* userInfo)
{
    auto* placer = dynamic_cast<ZAKPathObjectFactory*>(factory.get());
    if (!placer) raiseMissingProtocol("Factory object %@ does not implement the required protocol", factory);
    CGFloat length = usableLength(path);
    if (!(interval > 0) || length < 0) return nullptr;
    auto objects = NSMutableArray::array();
    for (NSInteger k = 0;; ++k) {
        CGFloat distance = k * interval;
        // The negated test also ends the loop on a NaN distance.
        if (!(distance <= length)) break;
        CGFloat slope = 0;
        NSPoint point = pointOnPathAtLength(path, distance, &slope);
        if (Id object = placer->placeObjectAtPoint(point, path, distance, slope, userInfo)) objects->addObject(object);
    }
    return objects;
}

// Only objects that are NSBezierPath instances are appended. The result is nil when nothing was
// placed.
Ref<NSBezierPath> bezierPathWithObjectsOnPathAtInterval(const Ref<NSBezierPath>& path, CGFloat interval,
                                                        const Id& factory, void* userInfo)
{
    auto objects = placeObjectsOnPathAtInterval(path, interval, factory, userInfo);
    if (!objects || objects->count() == 0) return nullptr;
    auto result = NSBezierPath::bezierPath();
    for (NSUInteger i = 0; i < objects->count(); ++i)
        if (auto piece = dynamic_ref_cast<NSBezierPath>(objects->objectAtIndex(i))) result->appendBezierPath(piece);
    return result;
}

// Each copy of the pattern is stamped at phase + k × interval, for as long as that stays within
// the length. When alternate is set, the odd copies are turned a half turn.
Ref<NSBezierPath> bezierPathWithPath(const Ref<NSBezierPath>& path, const Ref<NSBezierPath>& pattern, CGFloat interval,
                                     CGFloat phase, bool alternate, const Id& taperDelegate)
{
    CGFloat length = usableLength(path);
    if (!(interval > 0) || length < 0 || !pattern) return nullptr;
    auto result = NSBezierPath::bezierPath();
    auto* taper = dynamic_cast<ZAKPathTaperDelegate*>(taperDelegate.get());
    for (NSInteger k = 0;; ++k) {
        CGFloat distance = phase + k * interval;
        if (!(distance <= length)) break;
        CGFloat slope = 0;
        NSPoint point = pointOnPathAtLength(path, distance, &slope);
        if (alternate && k % 2 == 1) slope += std::numbers::pi;
        // Translating before rotating and scaling means the pattern is rotated and scaled about
        // its own origin, and that origin then lands on the path point.
        auto transform = NSAffineTransform::transform();
        transform->translateXBy(point.x, point.y);
        transform->rotateByRadians(slope);
        if (taper) transform->scaleBy(taper->taperFactorAtDistance(distance, path, length));
        auto copy = static_ref_cast<NSBezierPath>(pattern->copy());
        copy->transformUsingAffineTransform(transform);
        result->appendBezierPath(copy);
    }
    return result;
}

Ref<NSArray> placeLinksOnPathWithLinkLength(const Ref<NSBezierPath>& path, CGFloat length, const Id& factory,
                                            void* userInfo)
{
    return placeLinksOnPathWithEvenLinkLength(path, length, length, factory, userInfo);
}

// Each link starts where the previous one ended and aims at the point at the running distance
// along the path. Its length is exactly the link length, so its end can drift off the path on
// curves. With even 3 and odd 5 on a path of 20, the distances are 3, 8, 11, 16 and 19, and the
// next step to 24 stops the loop after five links.
Ref<NSArray> placeLinksOnPathWithEvenLinkLength(const Ref<NSBezierPath>& path, CGFloat evenLength, CGFloat oddLength,
                                                const Id& factory, void* userInfo)
{
    auto* placer = dynamic_cast<ZAKPathLinkFactory*>(factory.get());
    if (!placer) raiseMissingProtocol("Factory object %@ does not implement the required protocol", factory);
    CGFloat pathLength = usableLength(path);
    if (!(evenLength > 0) || !(oddLength > 0) || pathLength < 0) return nullptr;
    auto links = NSMutableArray::array();
    NSPoint from = firstPoint(path);
    CGFloat distance = 0;
    for (NSInteger n = 0;; ++n) {
        CGFloat link = n % 2 == 0 ? evenLength : oddLength;
        if (!(distance + link <= pathLength)) break;
        distance += link;
        NSPoint aim = pointOnPathAtLength(path, distance, nullptr);
        // The angle is computed in float precision.
        float angle = float(std::atan2(aim.y - from.y, aim.x - from.x));
        NSPoint to = NSMakePoint(from.x + link * double(std::cos(angle)), from.y + link * double(std::sin(angle)));
        if (Id object = placer->placeLinkFromPoint(from, to, path, n, userInfo)) links->addObject(object);
        from = to;
    }
    return links;
}

// The object is first placed at the start of the path. If it declines, no timer is made. Otherwise
// the record stores everything motionCallback reads. The timer repeats 30 times a second and is
// added to both the event-tracking and default modes, so motion continues while a tracking loop
// runs.
void moveObject(const Ref<NSBezierPath>& path, const Id& object, CGFloat speed, bool loop, const Id& userInfo)
{
    NSCAssert(object != nullptr, "can't move a nil object");
    auto* moved = dynamic_cast<ZAKPathMovedObject*>(object.get());
    if (!moved) raiseMissingProtocol("Moved object %@ does not implement the required protocol", object);
    CGFloat length = usableLength(path);
    // A path of length 0 has nowhere to go (and no position modulo its length).
    if (!(speed > 0) || !std::isfinite(speed) || !(length > 0)) return;
    CGFloat slope = 0;
    NSPoint start = pointOnPathAtLength(path, 0, &slope);
    if (!moved->moveObjectTo(start, 0, slope, userInfo)) return;
    auto record = NSMutableDictionary::dictionary();
    record->setObject(path, "path"_ns);
    record->setObject(NSNumber::numberWithDouble(speed), "speed"_ns);
    if (userInfo) record->setObject(userInfo, "userinfo"_ns);
    record->setObject(object, "target"_ns);
    record->setObject(NSNumber::numberWithDouble(length), "path_length"_ns);
    record->setObject(NSNumber::numberWithBool(loop), "loop"_ns);
    record->setObject(NSNumber::numberWithDouble(Clock::now()), "start_time"_ns);
    auto timer = NSTimer::timerWithTimeInterval(1.0 / 30, path, "motionCallback:", record, true);
    auto runLoop = NSRunLoop::currentRunLoop();
    runLoop->addTimer(timer, NSEventTrackingRunLoopMode);
    runLoop->addTimer(timer, NSDefaultRunLoopMode);
}

// Position comes from the elapsed time multiplied by the speed, not from counting ticks, so late
// ticks do not slow the motion. At speed 60 after 2.5 s, the travelled distance is 150. On a
// looping path of length 100 the position is 50; without looping it is 100 and finished is set.
// The timer stops when the target is gone, the length is not positive, the object declines, or the
// end has been reached.
void motionCallback(const Ref<NSBezierPath>& path, const Ref<NSTimer>& timer)
{
    auto record = timer ? dynamic_ref_cast<NSDictionary>(timer->userInfo()) : nullptr;
    if (!record) return;
    // A missing key, or one that does not hold a number, reads as 0.
    auto number = [&](const char* key) {
        auto value = dynamic_ref_cast<NSNumber>(record->objectForKey(NSString::stringWithUTF8String(key)));
        return value ? value->doubleValue() : 0.0;
    };
    auto target = record->objectForKey("target"_ns);
    auto* moved = dynamic_cast<ZAKPathMovedObject*>(target.get());
    CGFloat length = number("path_length");
    if (!moved || !(length > 0)) {
        timer->invalidate();
        return;
    }
    CGFloat travelled = number("speed") * (Clock::now() - number("start_time"));
    bool finished = false;
    CGFloat position;
    if (number("loop") != 0) {
        // The modulo is taken in float precision.
        position = double(std::fmod(float(travelled), float(length)));
    } else {
        finished = travelled > length;
        position = finished ? length : travelled;
    }
    CGFloat slope = 0;
    NSPoint point = pointOnPathAtLength(path, position, &slope);
    if (!moved->moveObjectTo(point, position, slope, record->objectForKey("userinfo"_ns)) || finished)
        timer->invalidate();
}

}
