// The window flip: the page turns into a second window with shadows over
// four seconds (PLUMBLINE_GALLERY_FLIP_SECONDS, if set, says how many), slowly
// enough for a screenshot to catch it mid-turn. It
// tells on standard output when the turn starts (with the window's frame,
// global and y up), when it ends (with the frames it took and their rate)
// and when the back takes the keyboard, for the end-to-end scenarios.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSTextField.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNotificationCenter.h"
#include "GalleryPage.h"
#include "QuartzCore/CAFrameClock.h"
#include "ZAKAppKit/ZAKWindowFlip/NSWindow+ZAKNSWindowExtension.h"

namespace {

class CardFace : public NSView {
    NS_OBJECT(CardFace, NSView)
protected:
    CardFace() = default;

public:
    Ref<NSColor> colour;
    void drawRect(const NSRect&) override
    {
        colour->setFill();
        NSRectFill(bounds());
    }
};
NS_CLASS_DEFINE(CardFace)

Ref<NSView> face(NSRect bounds, const Ref<NSColor>& colour, const char* text)
{
    auto view = NSObject::alloc<CardFace>();
    view->initWithFrame(bounds);
    view->colour = colour;
    auto label = NSTextField::labelWithString(NSString::stringWithUTF8String(text));
    label->setFrame(NSMakeRect(20, bounds.size.height / 2 - 10, bounds.size.width - 40, 20));
    label->setAlignment(NSTextAlignmentCenter);
    view->addSubview(label);
    return view;
}

Ref<NSView> makeFront(NSRect bounds)
{
    return face(bounds, NSColor::colorWithCalibratedRed(0.85, 0.9, 1, 1), "The front of the card");
}

// A test on a crowded machine asks for a slower turn, so that its checks
// still find the turn running.
double flipSeconds()
{
    const char* text = std::getenv("PLUMBLINE_GALLERY_FLIP_SECONDS");
    const double seconds = text ? std::atof(text) : 0;
    return seconds > 0 && seconds <= 600 ? seconds : 4;
}

Ref<NSWindow> g_back;
std::vector<Id> g_observers;
size_t g_flipWindowsOpen = 0;
NSTimeInterval g_started = 0;
uint64_t g_framesBefore = 0;

double sinceStart() { return CACurrentMediaTime() - g_started; }

void stopObserving()
{
    for (const auto& token : g_observers) NSNotificationCenter::defaultCenter()->removeObserver(token);
    g_observers.clear();
}

// The turn is over when its pictures go: the flip closes both flip windows
// once the back's animation stops. The back's becoming key tells nothing of
// the turn: a window manager gives the keyboard to the back, transparent on
// top, as soon as the user clicks it mid-turn.
void observeTheEnd(const std::vector<Ref<NSWindow>>& flipWindows)
{
    auto centre = NSNotificationCenter::defaultCenter();
    g_flipWindowsOpen = flipWindows.size();
    for (const auto& flipWindow : flipWindows)
        g_observers.push_back(centre->addObserverForName(
            NSString::stringWithUTF8String(NSWindowWillCloseNotification), flipWindow, nullptr,
            [](const Ref<NSNotification>&) {
                if (!g_flipWindowsOpen || --g_flipWindowsOpen) return;
                const uint64_t frames = CAFrameClock::frameCount() - g_framesBefore;
                std::printf("flip ended after %.2f s: %llu frames, clock at %.0f Hz\n", sinceStart(),
                            static_cast<unsigned long long>(frames), CAFrameClock::framesPerSecond());
                std::fflush(stdout);
            }));
    g_observers.push_back(centre->addObserverForName(NSString::stringWithUTF8String(NSWindowDidBecomeKeyNotification),
                                                     g_back, nullptr, [](const Ref<NSNotification>&) {
                                                         std::printf("back key after %.2f s\n", sinceStart());
                                                         std::fflush(stdout);
                                                     }));
}

void flip(const Ref<NSWindow>& front)
{
    g_back = NSObject::alloc<NSWindow>()->initWithContentRect(front->frame(), NSTitledWindowMask,
                                                              NSBackingStoreBuffered, false);
    g_back->setReleasedWhenClosed(false);
    g_back->setTitle("Gallery: Window Flip (back)"_ns);
    g_back->setContentView(
        face(NSMakeRect(0, 0, 360, 240), NSColor::colorWithCalibratedRed(1, 0.92, 0.8, 1), "The back of the card"));
    const NSRect f = front->frame();
    const auto before = NSWindow::allWindows();
    NSWindowZAKAppKitExt::flipToWindow(front, g_back, true, flipSeconds(), true);
    // The flip windows are the ones the flip made.
    std::vector<Ref<NSWindow>> flipWindows;
    for (const auto& w : NSWindow::allWindows())
        if (w != g_back && std::find(before.begin(), before.end(), w) == before.end()) flipWindows.push_back(w);
    stopObserving();
    observeTheEnd(flipWindows);
    // The turn's clock starts once the pictures are taken and the flip
    // windows are up, which takes a while in a slow build: told only now,
    // so the moments a reader checks are the turn's own.
    g_framesBefore = CAFrameClock::frameCount();
    g_started = CACurrentMediaTime();
    std::printf("flip started: %.0f %.0f %.0f %.0f\n", f.origin.x, f.origin.y, f.size.width, f.size.height);
    std::fflush(stdout);
}

}  // namespace

GALLERY_PAGE(windowFlip, {"window-flip", "Window Flip", {360, 240}, makeFront, flip});
