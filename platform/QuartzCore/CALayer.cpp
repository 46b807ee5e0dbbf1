#include "QuartzCore/CALayer.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSClass.h"
#include "Foundation/NSNull.h"
#include "QuartzCore/CAConstraintLayoutManager.h"
#include "QuartzCore/CATransaction.h"

NS_CLASS_DEFINE(CALayer)

void CALayer::describeClass(NSClassMembers<CALayer>& m)
{
    m.property("name", &CALayer::name, &CALayer::setName);
    m.property("zPosition", &CALayer::zPosition, &CALayer::setZPosition);
    m.property("opacity", &CALayer::opacity, &CALayer::setOpacity);
    m.property("hidden", &CALayer::isHidden, &CALayer::setHidden);
    m.property("masksToBounds", &CALayer::masksToBounds, &CALayer::setMasksToBounds);
    m.property("cornerRadius", &CALayer::cornerRadius, &CALayer::setCornerRadius);
    m.property("borderWidth", &CALayer::borderWidth, &CALayer::setBorderWidth);
}

CALayer::~CALayer()
{
    for (auto& s : m_sublayers) s->m_superlayer = nullptr;
}

// --- Geometry ---

void CALayer::setBounds(const CGRect& bounds)
{
    if (CGRectEqualToRect(bounds, m_state.bounds)) return;
    const CAPropertyValue from = presentedValue("bounds");
    const CGSize oldSize = m_state.bounds.size;
    m_state.bounds = bounds;
    changeAnimatable("bounds", from);
    if (!CGSizeEqualToSize(oldSize, bounds.size)) {
        pictureChanged();
        autoresizeSublayers(oldSize);
    }
    setNeedsLayout();
}

void CALayer::setPosition(CGPoint p)
{
    if (CGPointEqualToPoint(p, m_state.position)) return;
    const CAPropertyValue from = presentedValue("position");
    m_state.position = p;
    changeAnimatable("position", from);
}

void CALayer::setAnchorPoint(CGPoint p)
{
    if (CGPointEqualToPoint(p, m_state.anchorPoint)) return;
    const CAPropertyValue from = presentedValue("anchorPoint");
    m_state.anchorPoint = p;
    changeAnimatable("anchorPoint", from);
}

void CALayer::setZPosition(double z)
{
    if (z == m_state.zPosition) return;
    const CAPropertyValue from = presentedValue("zPosition");
    m_state.zPosition = z;
    changeAnimatable("zPosition", from);
}

void CALayer::setTransform(const CATransform3D& t)
{
    if (t == m_state.transform) return;
    const CAPropertyValue from = presentedValue("transform");
    m_state.transform = t;
    changeAnimatable("transform", from);
}

void CALayer::setSublayerTransform(const CATransform3D& t)
{
    if (t == m_state.sublayerTransform) return;
    const CAPropertyValue from = presentedValue("sublayerTransform");
    m_state.sublayerTransform = t;
    changeAnimatable("sublayerTransform", from);
}

void CALayer::setOpacity(float opacity)
{
    if (double(opacity) == m_state.opacity) return;
    const CAPropertyValue from = presentedValue("opacity");
    m_state.opacity = opacity;
    changeAnimatable("opacity", from);
}

CGRect CALayer::frame() const
{
    const CGRect& b = m_state.bounds;
    return CGRectMake(m_state.position.x - m_state.anchorPoint.x * b.size.width,
                      m_state.position.y - m_state.anchorPoint.y * b.size.height, b.size.width, b.size.height);
}

void CALayer::setFrame(const CGRect& frame)
{
    const CGRect f = CGRectStandardize(frame);
    setBounds(CGRectMake(m_state.bounds.origin.x, m_state.bounds.origin.y, f.size.width, f.size.height));
    setPosition(CGPointMake(f.origin.x + m_state.anchorPoint.x * f.size.width,
                            f.origin.y + m_state.anchorPoint.y * f.size.height));
}

CATransform3D CALayer::presentationTransform(NSTimeInterval now) const { return stateAtTime(now).transform; }

CATransform3D CALayer::transformToSuperlayer(const CATransform3D& t) const
{
    CALayerState s = m_state;
    s.transform = t;
    return layerToSuperlayer(s);
}

CATransform3D CALayer::layerToSuperlayer(const CALayerState& s)
{
    // Bounds to anchor-centred coordinates, the transform, then the position
    // and the depth.
    const double ax = s.bounds.origin.x + s.anchorPoint.x * s.bounds.size.width;
    const double ay = s.bounds.origin.y + s.anchorPoint.y * s.bounds.size.height;
    // The two translations applied in place (the renderer asks for every
    // layer at every frame): the first moves the last row, the second adds
    // each row's divisor times the offset.
    CATransform3D m = s.transform;
    m.m41 -= ax * m.m11 + ay * m.m21;
    m.m42 -= ax * m.m12 + ay * m.m22;
    m.m43 -= ax * m.m13 + ay * m.m23;
    m.m44 -= ax * m.m14 + ay * m.m24;
    const double p[3] = {s.position.x, s.position.y, s.zPosition};
    double* row = &m.m11;
    for (int i = 0; i < 4; ++i, row += 4)
        for (int j = 0; j < 3; ++j) row[j] += row[3] * p[j];
    return m;
}

CATransform3D CALayer::sublayerSpace(const CALayerState& s, bool preservesDepth)
{
    CATransform3D m;
    if (!CATransform3DIsIdentity(s.sublayerTransform)) {
        const double ax = s.bounds.origin.x + s.anchorPoint.x * s.bounds.size.width;
        const double ay = s.bounds.origin.y + s.anchorPoint.y * s.bounds.size.height;
        m = CATransform3DConcat(CATransform3DConcat(CATransform3DMakeTranslation(-ax, -ay, 0), s.sublayerTransform),
                                CATransform3DMakeTranslation(ax, ay, 0));
    }
    if (!preservesDepth) {
        // Into the layer's plane: depth is dropped, the divisor kept.
        m.m13 = m.m23 = m.m33 = m.m43 = 0;
    }
    return m;
}

void CALayer::autoresizeSublayers(CGSize oldSize)
{
    const double dw = m_state.bounds.size.width - oldSize.width;
    const double dh = m_state.bounds.size.height - oldSize.height;
    for (const auto& sub : std::vector<Ref<CALayer>>(m_sublayers)) {
        const unsigned mask = sub->m_autoresizingMask;
        if (!mask) continue;
        CGRect f = sub->frame();
        auto spread = [](double delta, bool low, bool size, bool high, double& origin, double& length) {
            const int parts = int(low) + int(size) + int(high);
            if (!parts) return;
            const double share = delta / parts;
            if (low) origin += share;
            if (size) length += share;
        };
        spread(dw, mask & kCALayerMinXMargin, mask & kCALayerWidthSizable, mask & kCALayerMaxXMargin, f.origin.x,
               f.size.width);
        spread(dh, mask & kCALayerMinYMargin, mask & kCALayerHeightSizable, mask & kCALayerMaxYMargin, f.origin.y,
               f.size.height);
        f.size.width = std::max(0.0, f.size.width);
        f.size.height = std::max(0.0, f.size.height);
        sub->setFrame(f);
    }
}

// --- Appearance ---

void CALayer::setContents(const Ref<CGImage>& image)
{
    if (image == m_contents) return;
    m_contents = image;
    pictureChanged();
    extentChanged();
    noteChanged();
}

void CALayer::setContentsGravity(const Ref<NSString>& gravity)
{
    m_contentsGravity = gravity ? gravity : kCAGravityResize;
    pictureChanged();
    extentChanged();
}

CGRect CALayer::contentsRect() const
{
    const CGRect b = m_state.bounds;
    // The default, by identity first: the renderer asks for every layer.
    if (!m_contents || !m_contentsGravity || m_contentsGravity.get() == kCAGravityResize.get()) return b;
    const CGFloat w = CGFloat(m_contents->width()), h = CGFloat(m_contents->height());
    if (m_contentsGravity->isEqualToString(kCAGravityCenter))
        return CGRectMake(b.origin.x + (b.size.width - w) / 2, b.origin.y + (b.size.height - h) / 2, w, h);
    if (m_contentsGravity->isEqualToString(kCAGravityResizeAspect) && w > 0 && h > 0) {
        const double scale = std::min(b.size.width / w, b.size.height / h);
        const double sw = w * scale, sh = h * scale;
        return CGRectMake(b.origin.x + (b.size.width - sw) / 2, b.origin.y + (b.size.height - sh) / 2, sw, sh);
    }
    return b;
}

void CALayer::setBackgroundColor(const Ref<CGColor>& colour)
{
    m_backgroundColor = colour;
    pictureChanged();
}

void CALayer::setBorderColor(const Ref<CGColor>& colour)
{
    m_borderColor = colour;
    pictureChanged();
}

void CALayer::setBorderWidth(CGFloat width)
{
    m_borderWidth = std::max<CGFloat>(0, width);
    pictureChanged();
}

void CALayer::setCornerRadius(CGFloat radius)
{
    m_cornerRadius = std::max<CGFloat>(0, radius);
    pictureChanged();
}

void CALayer::setNeedsDisplay()
{
    pictureChanged();
    noteChanged();
}

// --- Tree ---

void CALayer::attachSublayer(const Ref<CALayer>& layer, size_t index)
{
    if (!layer || layer.get() == this) return;
    for (auto up = superlayer(); up; up = up->superlayer())
        if (up == layer) return;  // no cycles
    Ref<CALayer> keep(layer);
    layer->removeFromSuperlayer();
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + std::ptrdiff_t(index), layer);
    layer->m_superlayer = this;
    layer->extentChanged();
    if (layer->m_needsLayout || layer->m_layoutBelow) layer->markLayoutAbove();
    layer->noteChanged();
    setNeedsLayout();
    if (m_committed && !CATransaction::disableActions()) {
        if (auto transition = dynamic_ref_cast<CAAnimation>(layer->actionForKey(kCAOnOrderIn)))
            layer->addAnimation(transition, kCAOnOrderIn);
    }
}

void CALayer::addSublayer(const Ref<CALayer>& layer) { attachSublayer(layer, m_sublayers.size()); }

void CALayer::insertSublayerAtIndex(const Ref<CALayer>& layer, size_t index) { attachSublayer(layer, index); }

void CALayer::insertSublayerAbove(const Ref<CALayer>& layer, const Ref<CALayer>& sibling)
{
    if (!layer || layer == sibling) return;
    Ref<CALayer> keep(layer);
    layer->removeFromSuperlayer();
    auto it = std::find(m_sublayers.begin(), m_sublayers.end(), sibling);
    attachSublayer(layer, it == m_sublayers.end() ? m_sublayers.size() : size_t(it - m_sublayers.begin()) + 1);
}

void CALayer::insertSublayerBelow(const Ref<CALayer>& layer, const Ref<CALayer>& sibling)
{
    if (!layer || layer == sibling) return;
    Ref<CALayer> keep(layer);
    layer->removeFromSuperlayer();
    auto it = std::find(m_sublayers.begin(), m_sublayers.end(), sibling);
    attachSublayer(layer, it == m_sublayers.end() ? 0 : size_t(it - m_sublayers.begin()));
}

void CALayer::replaceSublayer(const Ref<CALayer>& old, const Ref<CALayer>& replacement)
{
    auto it = std::find(m_sublayers.begin(), m_sublayers.end(), old);
    if (it == m_sublayers.end() || !replacement) return;
    const size_t index = size_t(it - m_sublayers.begin());
    old->removeFromSuperlayer();
    attachSublayer(replacement, index);
}

void CALayer::setSublayers(const std::vector<Ref<CALayer>>& layers)
{
    // Last first: each is found and taken off at the end.
    const auto old = m_sublayers;
    for (auto l = old.rbegin(); l != old.rend(); ++l) (*l)->removeFromSuperlayer();
    for (const auto& l : layers) addSublayer(l);
}

void CALayer::removeFromSuperlayer()
{
    auto parent = m_superlayer.get();
    if (!parent) return;
    Ref<CALayer> keep(this);
    if (m_committed && !CATransaction::disableActions()) {
        if (auto transition = dynamic_ref_cast<CAAnimation>(actionForKey(kCAOnOrderOut)))
            addAnimation(transition, kCAOnOrderOut);
    }
    extentChanged();
    // Searched from the end, where the layers taken off a long list one
    // after another are found at once.
    auto& siblings = parent->m_sublayers;
    auto mine =
        std::find_if(siblings.rbegin(), siblings.rend(), [&](const Ref<CALayer>& l) { return l.get() == this; });
    if (mine != siblings.rend()) siblings.erase(std::next(mine).base());
    m_superlayer = nullptr;
    parent->setNeedsLayout();
}

std::vector<Ref<CALayer>> CALayer::sublayersInDrawingOrder() const
{
    std::vector<Ref<CALayer>> order(m_sublayers);
    std::stable_sort(order.begin(), order.end(), [](const Ref<CALayer>& a, const Ref<CALayer>& b) {
        return a->m_state.zPosition < b->m_state.zPosition;
    });
    return order;
}

Ref<CALayer> CALayer::rootLayer()
{
    Ref<CALayer> layer(this);
    while (auto parent = layer->superlayer()) layer = parent;
    return layer;
}

// --- Arbitrary keys ---

Id CALayer::valueForUndefinedKey(const Ref<NSString>& key)
{
    if (!key) return nullptr;
    auto it = m_values.find(key->UTF8String());
    return it == m_values.end() ? nullptr : it->second;
}

void CALayer::setValueForUndefinedKey(const Id& value, const Ref<NSString>& key)
{
    if (!key) return;
    if (value) m_values[key->UTF8String()] = value;
    else m_values.erase(key->UTF8String());
}

// --- Actions ---

bool CALayer::isAnimatableKey(const std::string& key) const
{
    return key == "bounds" || key == "position" || key == "anchorPoint" || key == "zPosition" || key == "transform" ||
           key == "sublayerTransform" || key == "opacity";
}

Id CALayer::actionForKey(const Ref<NSString>& key)
{
    if (!key) return nullptr;
    const auto stops = [](const Id& action) { return dynamic_ref_cast<NSNull>(action) != nullptr; };
    if (auto* d = dynamic_cast<CALayerDelegate*>(m_delegate.get().get())) {
        Id action = d->actionForLayerForKey(this, key);
        if (action) return stops(action) ? nullptr : action;
    }
    if (m_actions) {
        Id action = m_actions->objectForKey(key);
        if (action) return stops(action) ? nullptr : action;
    }
    return defaultActionForKey(key);
}

Id CALayer::defaultActionForKey(const Ref<NSString>& key)
{
    if (!key || !isAnimatableKey(key->UTF8String())) return nullptr;
    return CABasicAnimation::animationWithKeyPath(key);
}

void CALayer::noteChanged() { CATransaction::layerChanged(this); }

void CALayer::extentChanged()
{
    for (auto up = m_superlayer.get(); up && up->m_sublayerBoundCurrent; up = up->m_superlayer.get())
        up->m_sublayerBoundCurrent = false;
}

void CALayer::markCommitted()
{
    if (m_superlayer.get() || m_hostRedraw) m_committed = true;
}

void CALayer::changeAnimatable(const char* key, const CAPropertyValue& from)
{
    noteChanged();
    extentChanged();
    if (!m_committed || CATransaction::disableActions()) return;
    auto keyText = NSString::stringWithUTF8String(key);
    auto action = dynamic_ref_cast<CAAnimation>(actionForKey(keyText));
    if (!action) return;
    auto animation = dynamic_ref_cast<CAAnimation>(action->copy());
    if (auto basic = dynamic_ref_cast<CABasicAnimation>(animation)) {
        if (!basic->keyPath()) basic->setKeyPath(keyText);
        if (!basic->fromValue() && !basic->toValue()) basic->setFromValue(from);
    }
    if (!animation->hasDuration()) animation->setDuration(CATransaction::animationDuration());
    if (!animation->timingFunction()) animation->setTimingFunction(CATransaction::animationTimingFunction());
    addAnimation(animation, keyText);
}

// --- Layout ---

void CALayer::setLayoutManager(const Id& manager)
{
    m_layoutManager = manager;
    setNeedsLayout();
}

void CALayer::setNeedsLayout()
{
    if (m_needsLayout) return;
    m_needsLayout = true;
    markLayoutAbove();
    CATransaction::layerNeedsLayout(this);
}

void CALayer::markLayoutAbove()
{
    for (auto up = superlayer(); up && !up->m_layoutBelow; up = up->superlayer()) up->m_layoutBelow = true;
}

void CALayer::layoutIfNeeded()
{
    Ref<CALayer> keep(this);
    if (m_needsLayout) {
        m_needsLayout = false;
        layoutSublayers();
    }
    if (!m_layoutBelow) return;
    m_layoutBelow = false;
    for (const auto& sub : std::vector<Ref<CALayer>>(m_sublayers)) sub->layoutIfNeeded();
}

void CALayer::layoutSublayers()
{
    if (auto* manager = dynamic_cast<CALayoutManager*>(m_layoutManager.get())) manager->layoutSublayersOfLayer(this);
}

void CALayer::setConstraints(const std::vector<Ref<CAConstraint>>& constraints)
{
    m_constraints = constraints;
    if (auto parent = superlayer()) parent->setNeedsLayout();
}

void CALayer::addConstraint(const Ref<CAConstraint>& constraint)
{
    if (!constraint) return;
    m_constraints.push_back(constraint);
    if (auto parent = superlayer()) parent->setNeedsLayout();
}
