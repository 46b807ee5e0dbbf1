// Layers: the presentation layer and the state shown at a time, and the
// animations attached to a layer.
#include "QuartzCore/CALayer.h"

#include <algorithm>

#include "Foundation/NSClass.h"
#include "QuartzCore/CAFrameClock.h"
#include "QuartzCore/CATransaction.h"
#include "QuartzCore/CATransition.h"

// Copies the model state and appearance, but not the tree links, delegate, actions, animations,
// layout manager or constraints. Subclasses override this and call it first.
void CALayer::copyLayerValuesFrom(const CALayer& o)
{
    m_state = o.m_state;
    m_autoresizingMask = o.m_autoresizingMask;
    m_contents = o.m_contents;
    m_contentsGravity = o.m_contentsGravity;
    m_doubleSided = o.m_doubleSided;
    m_hidden = o.m_hidden;
    m_opaque = o.m_opaque;
    m_masksToBounds = o.m_masksToBounds;
    m_backgroundColor = o.m_backgroundColor;
    m_borderColor = o.m_borderColor;
    m_borderWidth = o.m_borderWidth;
    m_cornerRadius = o.m_cornerRadius;
    m_name = o.m_name;
    m_shadowColor = o.m_shadowColor;
    m_shadowRadius = o.m_shadowRadius;
    m_shadowOffset = o.m_shadowOffset;
    m_shadowOpacity = o.m_shadowOpacity;
    m_values = o.m_values;
}

Ref<CALayer> CALayer::presentationLayer()
{
    // A layer with a model layer is already a presentation copy, so it answers itself.
    if (m_modelLayer.get()) return this;
    // A fresh instance of the same dynamic class, so a subclass's override copies its own fields
    // too.
    auto copy = dynamic_ref_cast<CALayer>(realClass().newInstance());
    if (!copy) return nullptr;
    copy->copyLayerValuesFrom(*this);
    // The copy's geometry and opacity are those shown now, with running animations applied.
    copy->m_state = stateAtTime(CACurrentMediaTime());
    copy->m_modelLayer = this;
    // Uncommitted, so setters on the copy start no implicit animations.
    copy->m_committed = false;
    // The copy gets a parallel tree of its sublayers' presentation copies, each linked up to this
    // copy.
    for (const auto& sub : m_sublayers) {
        auto shown = sub->presentationLayer();
        shown->m_superlayer = copy;
        copy->m_sublayers.push_back(shown);
    }
    return copy;
}

Ref<CALayer> CALayer::modelLayer()
{
    // A model layer has no model layer and answers itself.
    if (auto model = m_modelLayer.get()) return model;
    return this;
}

// Only the seven animatable keys are read. Any other key answers an empty `CAPropertyValue`.
CAPropertyValue CALayer::valueInState(const std::string& key, const CALayerState& s) const
{
    if (key == "bounds") return s.bounds;
    if (key == "position") return s.position;
    if (key == "anchorPoint") return s.anchorPoint;
    if (key == "zPosition") return s.zPosition;
    if (key == "transform") return s.transform;
    if (key == "sublayerTransform") return s.sublayerTransform;
    if (key == "opacity") return s.opacity;
    return {};
}

// Any key other than the seven animatable ones leaves the state unchanged.
void CALayer::setValueInState(const std::string& key, const CAPropertyValue& v, CALayerState& s) const
{
    if (key == "bounds") s.bounds = v.rect();
    else if (key == "position") s.position = v.point();
    else if (key == "anchorPoint") s.anchorPoint = v.point();
    else if (key == "zPosition") s.zPosition = v.number();
    else if (key == "transform") s.transform = v.transform();
    else if (key == "sublayerTransform") s.sublayerTransform = v.transform();
    else if (key == "opacity") s.opacity = v.number();
}

CALayerState CALayer::stateAtTime(NSTimeInterval now) const
{
    // Starts from the model state. Each running animation on an animatable key overrides that one
    // property, so of two animations on the same key the later in the list wins. Each animation's
    // missing end falls back to the model value, not to what earlier animations produced.
    CALayerState s = m_state;
    for (const auto& a : m_animations) {
        if (a.ended) continue;
        if (!a.animatable) continue;
        // The static cast relies on `addAnimation` setting `animatable` only when the copy is a
        // `CABasicAnimation` with a key path.
        auto basic = static_cast<const CABasicAnimation*>(a.animation.get());
        setValueInState(a.keyPath, basic->valueAtTime(now, valueInState(a.keyPath, m_state)), s);
    }
    return s;
}

CAPropertyValue CALayer::presentedValue(const std::string& key) const
{
    // With no animations attached, the model value is the shown value and the clock is not read.
    if (m_animations.empty()) return valueInState(key, m_state);
    return valueInState(key, stateAtTime(CACurrentMediaTime()));
}

// --- Animations ---

void CALayer::addAnimation(const Ref<CAAnimation>& animation, const Ref<NSString>& key)
{
    if (!animation) return;
    // The layer keeps its own copy, begun now, so the caller's animation can be changed or reused
    // afterwards.
    auto copy = dynamic_ref_cast<CAAnimation>(animation->copy());
    copy->setBeginTime(CACurrentMediaTime());
    // An animation under the same key is replaced, and its delegate hears an unfinished stop
    // before the new one starts.
    if (key) removeAnimationForKey(key);
    // The copy waits on every completion of the open transactions. Raising each one's pending
    // count holds that completion back until this animation stops.
    Attached attached{key, copy, false, CATransaction::openCompletions()};
    if (auto basic = dynamic_cast<const CABasicAnimation*>(copy.get()); basic && basic->keyPath())
        attached.keyPath = basic->keyPath()->UTF8String();
    attached.animatable = !attached.keyPath.empty() && isAnimatableKey(attached.keyPath);
    for (auto& c : attached.waiting) ++c->pending;
    m_animations.push_back(std::move(attached));
    // Clears ancestors' cached sublayer extent, since an animation can change what this layer
    // covers.
    extentChanged();
    if (auto* d = dynamic_cast<CAAnimationDelegate*>(copy->delegate().get())) d->animationDidStart(copy.get());
    // Registering with the frame clock makes the layer advance at every frame until its animations
    // end.
    CAFrameClock::addAnimatingLayer(this);
}

Ref<CAAnimation> CALayer::animationForKey(const Ref<NSString>& key) const
{
    // A null key on either side never matches, so keyless animations cannot be looked up.
    for (const auto& a : m_animations)
        if (a.key && key && a.key->isEqualToString(key)) return a.animation;
    return nullptr;
}

std::vector<Ref<NSString>> CALayer::animationKeys() const
{
    std::vector<Ref<NSString>> keys;
    for (const auto& a : m_animations)
        if (a.key) keys.push_back(a.key);
    return keys;
}

void CALayer::stopped(Attached& attached, bool finished)
{
    // The delegate hears of the stop first, then each waiting completion is released.
    if (auto* d = dynamic_cast<CAAnimationDelegate*>(attached.animation->delegate().get()))
        d->animationDidStop(attached.animation.get(), finished);
    // Moving the list out first means a second stop of the same entry releases nothing again.
    auto waiting = std::move(attached.waiting);
    attached.waiting.clear();
    for (auto& c : waiting) c->animationStopped();
}

void CALayer::removeAnimationForKey(const Ref<NSString>& key)
{
    if (!key) return;
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [&](const Attached& a) { return a.key && a.key->isEqualToString(key); });
    if (it == m_animations.end()) return;
    // The entry leaves the list before any callback runs, so a delegate that adds or removes
    // animations sees the list without it.
    Attached gone = std::move(*it);
    m_animations.erase(it);
    extentChanged();
    // An animation already reported as ended is not reported a second time.
    if (!gone.ended) stopped(gone, false);
}

void CALayer::removeAllAnimations()
{
    // Moving the list out first means animations added by delegate callbacks land in the new,
    // empty list and are kept.
    auto all = std::move(m_animations);
    m_animations.clear();
    extentChanged();
    for (auto& a : all)
        if (!a.ended) stopped(a, false);
}

bool CALayer::hasRunningAnimations(NSTimeInterval now) const
{
    // Any unfinished animation here, or in any sublayer at any depth, keeps the layer running.
    for (const auto& a : m_animations)
        if (!a.ended) return true;
    for (const auto& s : m_sublayers)
        if (s->hasRunningAnimations(now)) return true;
    return false;
}

CALayer::Transition CALayer::transitionAtTime(NSTimeInterval now) const
{
    // Answers the first unfinished animation that is a `CATransition` and not tied to an
    // animatable key, or an empty `Transition` when there is none.
    for (const auto& a : m_animations) {
        if (a.ended || a.animatable) continue;  // a property's animation is no transition
        if (auto t = dynamic_cast<const CATransition*>(a.animation.get()))
            return {true, t->isReveal(), t->progressAtTime(now)};
    }
    return {};
}

void CALayer::collectEnded(NSTimeInterval now, std::vector<std::pair<Ref<CALayer>, Attached>>& ended)
{
    for (auto& a : m_animations)
        if (!a.ended && a.animation->hasEndedAtTime(now)) {
            a.ended = true;
            ended.emplace_back(this, Attached{a.key, a.animation, true, std::move(a.waiting), a.keyPath, a.animatable});
            a.waiting.clear();
        }
    // Ended animations that are removed on completion leave the list. The others stay, marked
    // ended, so `stateAtTime` skips them.
    if (std::erase_if(m_animations, [](const Attached& a) { return a.ended && a.animation->isRemovedOnCompletion(); }))
        extentChanged();
    // The walk uses a copy of the sublayer list, holding a reference to each sublayer during its
    // recursion.
    for (auto& s : std::vector<Ref<CALayer>>(m_sublayers)) s->collectEnded(now, ended);
}

void CALayer::redrawHost()
{
    // A copy: the handler may replace itself.
    if (auto redraw = m_hostRedraw) redraw();
}

void CALayer::advanceAnimations(NSTimeInterval now)
{
    // Keeps this layer alive until the end, even if a callback releases it.
    Ref<CALayer> keep(this);
    std::vector<std::pair<Ref<CALayer>, Attached>> ended;
    collectEnded(now, ended);
    // The root's host redraws once for the whole tree, and only after all ended animations have
    // been collected.
    rootLayer()->redrawHost();
    // Stops are reported after the redraw, so callbacks that change layers cannot disturb the
    // walk.
    for (auto& [layer, attached] : ended) layer->stopped(attached, true);
}
