/*
 * Dims a window's content while a sheet is shown. One shared object puts a presentation view over
 * the content view and fades it in, and on clean-up fades it out and removes it. Each running fade
 * is kept in m_fades with its view and direction. The object is each animation's delegate, and
 * both a natural end and a stop reach finished, which drops the entry and, for a fade-out, takes
 * the view off the window. Calling prepare again while a fade-out runs stops it and fades back in,
 * so the same view is reused.
 */
#include "ZAKAppKit/ZAKSheetPresentation/ZAKSheetPresentation.h"

#include <algorithm>
#include <mutex>

#include "Foundation/NSArray.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"
#include "FoundationExtensions/NSArray+ZAKNSArray_Extension.h"

NS_CLASS_DEFINE(ZAKSheetPresentation)

namespace {

constexpr NSTimeInterval kFadeDuration = 1.0;

// Guards creating the shared instance, both in allocWithZone and in sharedSheetPresentation.
std::mutex& classLock()
{
    static std::mutex lock;
    return lock;
}

Ref<ZAKSheetPresentation>& sharedInstance()
{
    // Allocated once and never freed, so the reference outlives static destruction at exit.
    static auto* instance = new Ref<ZAKSheetPresentation>;
    return *instance;
}

}  // namespace

Ref<ZAKSheetPresentation> ZAKSheetPresentation::allocWithZone()
{
    staticClass();
    std::lock_guard guard(classLock());
    // Only the first allocation makes and stores the instance, without calling init; any later
    // call returns null rather than a second object.
    if (sharedInstance()) return nullptr;
    sharedInstance() = Ref<ZAKSheetPresentation>::adopt(new ZAKSheetPresentation);
    return sharedInstance();
}

Ref<ZAKSheetPresentation> ZAKSheetPresentation::sharedSheetPresentation()
{
    staticClass();
    Ref<ZAKSheetPresentation> made;
    {
        std::lock_guard guard(classLock());
        // Later callers get the stored instance. Only the caller that made it runs init, after the
        // lock is released.
        if (sharedInstance()) return sharedInstance();
        made = Ref<ZAKSheetPresentation>::adopt(new ZAKSheetPresentation);
        sharedInstance() = made;
    }
    made->init();
    return made;
}

Id ZAKSheetPresentation::init()
{
    // On by default; prepareSheetPresentationForWindow does nothing while it is off.
    m_useHighlightEffect = true;
    return Id(this);
}

Ref<ZAKSheetPresentationView> ZAKSheetPresentation::presentationViewForWindow(const Ref<NSWindow>& window) const
{
    auto content = window ? window->contentView() : nullptr;
    if (!content) return nullptr;
    // The subviews are copied into an array so they can be filtered by class. Of several
    // presentation views the last, topmost one is taken; none gives null.
    std::vector<Id> subviews(content->subviews().begin(), content->subviews().end());
    auto views = NSArrayFoundationExt::arrayWithObjectsOfClass(NSArray::arrayWithVector(std::move(subviews)),
                                                               ZAKSheetPresentationView::classRecord());
    return dynamic_ref_cast<ZAKSheetPresentationView>(views->lastObject());
}

void ZAKSheetPresentation::prepareSheetPresentationForWindow(const Ref<NSWindow>& window)
{
    if (!m_useHighlightEffect) return;
    auto content = window ? window->contentView() : nullptr;
    if (!content) return;
    if (auto existing = presentationViewForWindow(window)) {
        // A fade-out still running would take the view from under the new
        // sheet: call it off and bring the dimming back.
        if (stopFadesOf(existing, /*fadeOutsOnly*/ true)) fade(existing, false);
        return;
    }
    // A new view covers the whole content view, follows its size and sits above every sibling,
    // then fades in.
    auto view = alloc<ZAKSheetPresentationView>();
    view->initWithFrame(content->bounds());
    view->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    content->addSubview(view, NSWindowAbove, nullptr);
    fade(view, false);
}

void ZAKSheetPresentation::cleanUpSheetPresentationForWindow(const Ref<NSWindow>& window)
{
    auto view = presentationViewForWindow(window);
    if (!view) return;
    // Every fade of the view, in or out, is called off first, so only this fade-out's end can
    // remove it.
    stopFadesOf(view, false);
    fade(view, true);
}

void ZAKSheetPresentation::fade(const Ref<ZAKSheetPresentationView>& view, bool out)
{
    // The animation description pairs the view as target with the fade-in or fade-out effect.
    auto description = NSDictionary::dictionaryWithObjectsAndKeys(
        {Id(view), NSString::stringWithUTF8String(NSViewAnimationTargetKey),
         NSString::stringWithUTF8String(out ? NSViewAnimationFadeOutEffect : NSViewAnimationFadeInEffect),
         NSString::stringWithUTF8String(NSViewAnimationEffectKey)});
    auto animation = alloc<NSViewAnimation>()->initWithViewAnimations(NSArray::arrayWithObject(description));
    animation->setDuration(kFadeDuration);
    animation->setDelegate(Id(this));
    // Recorded before starting, so finished can find the entry when the animation ends or is
    // stopped.
    m_fades.push_back({animation, view, out});
    animation->startAnimation();
}

bool ZAKSheetPresentation::stopFadesOf(const Ref<NSView>& view, bool fadeOutsOnly)
{
    std::vector<Fade> doomed;
    // Entries leave the list before their animations stop, and their delegate is cleared, so the
    // stop never reaches finished. The result tells whether a fade-out was among them.
    std::erase_if(m_fades, [&](const Fade& f) {
        if (f.view.get() != view || (fadeOutsOnly && !f.out)) return false;
        doomed.push_back(f);
        return true;
    });
    bool fadingOut = false;
    for (const auto& f : doomed) {
        fadingOut = fadingOut || f.out;
        f.animation->setDelegate(nullptr);
        f.animation->stopAnimation();
    }
    return fadingOut;
}

void ZAKSheetPresentation::finished(NSAnimation* animation)
{
    auto it = std::find_if(m_fades.begin(), m_fades.end(),
                           [animation](const Fade& f) { return f.animation.get() == animation; });
    if (it == m_fades.end()) return;
    // Copied before the erase, which invalidates the iterator. A fade-in's end only drops the
    // entry; a fade-out's end also detaches the view when it is still set.
    const Fade fade = *it;
    m_fades.erase(it);
    if (!fade.out) return;
    if (auto view = fade.view.get()) view->removeFromSuperview();
}

void ZAKSheetPresentation::animationDidEnd(NSAnimation* animation) { finished(animation); }

void ZAKSheetPresentation::animationDidStop(NSAnimation* animation) { finished(animation); }
