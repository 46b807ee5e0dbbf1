/*
 * Implements the layer model. Geometry setters update one `CALayerState` and, once the layer is
 * committed, turn each change into an implicit animation via `actionForKey` and
 * `changeAnimatable`. Tree operations keep superlayer and sublayer links, layout marks and the
 * transaction informed. Layout runs top-down through `layoutIfNeeded`, following the `needsLayout`
 * and `layoutBelow` marks. The rest converts coordinates, hit tests, builds presentation copies
 * and attaches animations that the frame clock advances. Every change reaches `CATransaction`
 * through `noteChanged` or `layerNeedsLayout`, and `extentChanged` clears ancestors' cached
 * sublayer extent.
 */
#include "QuartzCore/CALayer.h"

#include "QuartzCore/Homographies.h"

#include "Foundation/NSClass.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSNull.h"
#include "QuartzCore/CAConstraintLayoutManager.h"
#include "QuartzCore/CAFrameClock.h"
#include "QuartzCore/CAScrollLayer.h"
#include "QuartzCore/CATransaction.h"
#include "QuartzCore/CATransition.h"

NS_CLASS_DEFINE(CALayer)

void CALayer::describeClass(NSClassMembers<CALayer>& m)
{
    // These seven properties become readable and writable by name through the class description.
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
    // Sublayers that outlive this layer lose their superlayer link, so none keeps pointing at it.
    for (auto& s : m_sublayers) s->m_superlayer = nullptr;
}

// --- Geometry ---

void CALayer::setBounds(const CGRect& bounds)
{
    // An equal rectangle changes nothing, so no animation, redraw or layout is started.
    if (CGRectEqualToRect(bounds, m_state.bounds)) return;
    // The old value is the one shown now, so an animation already under way hands over from where
    // it is on screen.
    const CAPropertyValue from = presentedValue("bounds");
    const CGSize oldSize = m_state.bounds.size;
    m_state.bounds = bounds;
    changeAnimatable("bounds", from);
    // Only a size change redraws the picture and autoresizes sublayers; a change of bounds origin
    // only shifts what is inside.
    if (!CGSizeEqualToSize(oldSize, bounds.size)) {
        pictureChanged();
        autoresizeSublayers(oldSize);
    }
    // Any bounds change asks for layout, origin changes included.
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
    // The float is widened before comparing, so it matches the stored double when unchanged.
    if (double(opacity) == m_state.opacity) return;
    const CAPropertyValue from = presentedValue("opacity");
    m_state.opacity = opacity;
    changeAnimatable("opacity", from);
}

CGRect CALayer::frame() const
{
    // The frame comes from position, anchor point and bounds size, and ignores the transform. For
    // example, position (50, 50), anchor (0.5, 0.5) and bounds 100 x 40 give (0, 30, 100, 40).
    const CGRect& b = m_state.bounds;
    return CGRectMake(m_state.position.x - m_state.anchorPoint.x * b.size.width,
                      m_state.position.y - m_state.anchorPoint.y * b.size.height, b.size.width, b.size.height);
}

void CALayer::setFrame(const CGRect& frame)
{
    // The bounds origin is kept and only its size changes. The position is then chosen so the
    // anchor lands inside the new frame. For example, frame (10, 10, 100, 40) with anchor (0.5,
    // 0.5) gives position (60, 30).
    const CGRect f = CGRectStandardize(frame);
    setBounds(CGRectMake(m_state.bounds.origin.x, m_state.bounds.origin.y, f.size.width, f.size.height));
    setPosition(CGPointMake(f.origin.x + m_state.anchorPoint.x * f.size.width,
                            f.origin.y + m_state.anchorPoint.y * f.size.height));
}

// The transform shown at `now`, with running animations applied.
CATransform3D CALayer::presentationTransform(NSTimeInterval now) const { return stateAtTime(now).transform; }

CATransform3D CALayer::transformToSuperlayer(const CATransform3D& t) const
{
    // The model state with only the transform swapped, so a given transform can be placed without
    // touching the layer.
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
    // Pre-multiplies a translation by minus the anchor point. For example, with the identity
    // transform, bounds (0, 0, 100, 40), anchor (0.5, 0.5) and position (200, 100): ax 50 and ay
    // 20 make m41 -50 and m42 -20. The loop below, with m44 1, then adds 200 and 100, giving 150
    // and 80, so bounds point (0, 0) lands at the frame origin.
    m.m41 -= ax * m.m11 + ay * m.m21;
    m.m42 -= ax * m.m12 + ay * m.m22;
    m.m43 -= ax * m.m13 + ay * m.m23;
    m.m44 -= ax * m.m14 + ay * m.m24;
    const double p[3] = {s.position.x, s.position.y, s.zPosition};
    double* row = &m.m11;
    // Post-multiplies a translation by (position, zPosition). Each row gains its fourth entry
    // times the offset, so rows whose divisor entry is 0 are left unchanged.
    for (int i = 0; i < 4; ++i, row += 4)
        for (int j = 0; j < 3; ++j) row[j] += row[3] * p[j];
    return m;
}

CATransform3D CALayer::sublayerSpace(const CALayerState& s, bool preservesDepth)
{
    CATransform3D m;
    // An identity sublayer transform leaves the default transform. Otherwise it is applied about
    // the anchor point: first move the anchor to the origin, then apply the transform, then move
    // back.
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
    // The change in size is split equally among the flexible parts of each axis. For example,
    // width grows by 30 with MinXMargin and WidthSizable set: the origin moves 15 and the width
    // grows 15. A flexible max margin takes a share but moves nothing.
    const double dw = m_state.bounds.size.width - oldSize.width;
    const double dh = m_state.bounds.size.height - oldSize.height;
    // The loop walks a copy of the sublayer list and holds each sublayer while its frame changes.
    for (const auto& sub : std::vector<Ref<CALayer>>(m_sublayers)) {
        const unsigned mask = sub->m_autoresizingMask;
        // A sublayer with an empty mask is never resized.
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
        // Shrinking can drive sizes negative; they stop at 0.
        f.size.width = std::max(0.0, f.size.width);
        f.size.height = std::max(0.0, f.size.height);
        sub->setFrame(f);
    }
}

// --- Appearance ---

void CALayer::setContents(const Ref<CGImage>& image)
{
    // The same image object changes nothing.
    if (image == m_contents) return;
    m_contents = image;
    pictureChanged();
    extentChanged();
    noteChanged();
}

void CALayer::setContentsGravity(const Ref<NSString>& gravity)
{
    // A null gravity becomes resize.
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
    // Fits the image inside the bounds, keeping its proportions, and centres it. For example,
    // bounds 200 x 100 with a 50 x 50 image: scale min(4, 2) = 2, giving (50, 0, 100, 100). A
    // zero-sized image falls through to the whole bounds.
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
    // Negative widths become 0.
    m_borderWidth = std::max<CGFloat>(0, width);
    pictureChanged();
}

void CALayer::setCornerRadius(CGFloat radius)
{
    // Negative radii become 0.
    m_cornerRadius = std::max<CGFloat>(0, radius);
    pictureChanged();
}

void CALayer::setNeedsDisplay()
{
    // Marks the picture for redrawing and reports the layer to the open transaction.
    pictureChanged();
    noteChanged();
}

// --- Tree ---

void CALayer::attachSublayer(const Ref<CALayer>& layer, size_t index)
{
    // A null layer or this layer itself is ignored.
    if (!layer || layer.get() == this) return;
    for (auto up = superlayer(); up; up = up->superlayer())
        if (up == layer) return;  // no cycles
    // The extra reference keeps the layer alive while it is out of every list, including when it
    // is moved within this one.
    Ref<CALayer> keep(layer);
    // Removed first, from this parent too, so the index counts the list without it. This may start
    // its order-out action.
    layer->removeFromSuperlayer();
    // Out-of-range indices append. For example, index 99 with three sublayers inserts at 3.
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + std::ptrdiff_t(index), layer);
    layer->m_superlayer = this;
    layer->extentChanged();
    // Pending layout marks in the moved subtree are passed up to the new ancestors, so
    // `layoutIfNeeded` from the root finds them.
    if (layer->m_needsLayout || layer->m_layoutBelow) layer->markLayoutAbove();
    layer->noteChanged();
    setNeedsLayout();
    // The order-in action runs only when this parent is committed and actions are not disabled.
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
    // Removing first means the sibling's index is found in the list without the layer.
    layer->removeFromSuperlayer();
    auto it = std::find(m_sublayers.begin(), m_sublayers.end(), sibling);
    // Lands just above the sibling. A sibling that is not a sublayer puts the layer on top.
    attachSublayer(layer, it == m_sublayers.end() ? m_sublayers.size() : size_t(it - m_sublayers.begin()) + 1);
}

void CALayer::insertSublayerBelow(const Ref<CALayer>& layer, const Ref<CALayer>& sibling)
{
    if (!layer || layer == sibling) return;
    Ref<CALayer> keep(layer);
    layer->removeFromSuperlayer();
    auto it = std::find(m_sublayers.begin(), m_sublayers.end(), sibling);
    // Lands just below the sibling. A sibling that is not a sublayer puts the layer at the bottom.
    attachSublayer(layer, it == m_sublayers.end() ? 0 : size_t(it - m_sublayers.begin()));
}

void CALayer::replaceSublayer(const Ref<CALayer>& old, const Ref<CALayer>& replacement)
{
    auto it = std::find(m_sublayers.begin(), m_sublayers.end(), old);
    // Nothing changes unless `old` is a sublayer and the replacement is not null.
    if (it == m_sublayers.end() || !replacement) return;
    const size_t index = size_t(it - m_sublayers.begin());
    old->removeFromSuperlayer();
    // The replacement takes old's index, counted after old has been removed.
    attachSublayer(replacement, index);
}

void CALayer::setSublayers(const std::vector<Ref<CALayer>>& layers)
{
    // Removes every current sublayer from a copy, since each removal edits the live list, then
    // adds the new ones in order.
    for (const auto& l : std::vector<Ref<CALayer>>(m_sublayers)) l->removeFromSuperlayer();
    for (const auto& l : layers) addSublayer(l);
}

void CALayer::removeFromSuperlayer()
{
    auto parent = m_superlayer.get();
    if (!parent) return;
    Ref<CALayer> keep(this);
    // The order-out action is attached before the layer leaves the tree, under this layer's own
    // committed state.
    if (m_committed && !CATransaction::disableActions()) {
        if (auto transition = dynamic_ref_cast<CAAnimation>(actionForKey(kCAOnOrderOut)))
            addAnimation(transition, kCAOnOrderOut);
    }
    extentChanged();
    // Removes the layer by identity, and every entry of it, from the parent's list.
    std::erase_if(parent->m_sublayers, [&](const Ref<CALayer>& l) { return l.get() == this; });
    m_superlayer = nullptr;
    parent->setNeedsLayout();
}

std::vector<Ref<CALayer>> CALayer::sublayersInDrawingOrder() const
{
    std::vector<Ref<CALayer>> order(m_sublayers);
    // A stable sort, so sublayers of equal z keep their list order, the later drawn on top.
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
    // Values are stored by the key's UTF-8 text.
    auto it = m_values.find(key->UTF8String());
    return it == m_values.end() ? nullptr : it->second;
}

void CALayer::setValueForUndefinedKey(const Id& value, const Ref<NSString>& key)
{
    if (!key) return;
    // A nil value erases the key instead of storing it.
    if (value) m_values[key->UTF8String()] = value;
    else m_values.erase(key->UTF8String());
}

// --- Actions ---

bool CALayer::isAnimatableKey(const std::string& key) const
{
    // The seven keys that `stateAtTime` can animate and `valueInState` can read.
    return key == "bounds" || key == "position" || key == "anchorPoint" || key == "zPosition" || key == "transform" ||
           key == "sublayerTransform" || key == "opacity";
}

Id CALayer::actionForKey(const Ref<NSString>& key)
{
    if (!key) return nullptr;
    // An `NSNull` answer ends the search and means there is no action.
    const auto stops = [](const Id& action) { return dynamic_ref_cast<NSNull>(action) != nullptr; };
    // The delegate is asked first, then the actions dictionary, then the default. A nil answer
    // passes on to the next source.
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
    // Animatable keys get a basic animation on that key path with no ends set; any other key gets
    // no action.
    return CABasicAnimation::animationWithKeyPath(key);
}

void CALayer::noteChanged() { CATransaction::layerChanged(this); }

void CALayer::extentChanged()
{
    // Stops at the first ancestor already marked stale, relying on every ancestor above it being
    // marked too.
    for (auto up = m_superlayer.get(); up && up->m_sublayerBoundCurrent; up = up->m_superlayer.get())
        up->m_sublayerBoundCurrent = false;
}

void CALayer::markCommitted()
{
    // Only layers in a tree or with a host redraw handler become committed, and implicit
    // animations start only once a layer is committed.
    if (m_superlayer.get() || m_hostRedraw) m_committed = true;
}

void CALayer::changeAnimatable(const char* key, const CAPropertyValue& from)
{
    // Every change is reported and clears cached extent, whether or not it animates.
    noteChanged();
    extentChanged();
    // An uncommitted layer, or a transaction with actions disabled, takes the new value at once.
    if (!m_committed || CATransaction::disableActions()) return;
    auto keyText = NSString::stringWithUTF8String(key);
    auto action = dynamic_ref_cast<CAAnimation>(actionForKey(keyText));
    if (!action) return;
    // The action is copied, so a shared action object is never changed.
    auto animation = dynamic_ref_cast<CAAnimation>(action->copy());
    if (auto basic = dynamic_ref_cast<CABasicAnimation>(animation)) {
        if (!basic->keyPath()) basic->setKeyPath(keyText);
        // An action with neither end set runs from the old shown value to the new model value,
        // since a missing to-value means the model value.
        if (!basic->fromValue() && !basic->toValue()) basic->setFromValue(from);
    }
    // Duration and timing come from the transaction unless the action sets its own.
    if (!animation->hasDuration()) animation->setDuration(CATransaction::animationDuration());
    if (!animation->timingFunction()) animation->setTimingFunction(CATransaction::animationTimingFunction());
    // Attached under the property's key, so a second change replaces the first animation.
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
    // An already marked layer is not reported to the transaction again.
    if (m_needsLayout) return;
    m_needsLayout = true;
    markLayoutAbove();
    CATransaction::layerNeedsLayout(this);
}

void CALayer::markLayoutAbove()
{
    // Stops at the first ancestor already marked, relying on its ancestors being marked as well.
    for (auto up = superlayer(); up && !up->m_layoutBelow; up = up->superlayer()) up->m_layoutBelow = true;
}

void CALayer::layoutIfNeeded()
{
    Ref<CALayer> keep(this);
    if (m_needsLayout) {
        // Cleared before `layoutSublayers`, so a layout that asks for layout again is marked
        // afresh.
        m_needsLayout = false;
        layoutSublayers();
    }
    // With no marked descendants the walk ends here and untouched subtrees are skipped.
    if (!m_layoutBelow) return;
    m_layoutBelow = false;
    // The walk uses a copy of the sublayer list, holding each sublayer while its own layout runs.
    for (const auto& sub : std::vector<Ref<CALayer>>(m_sublayers)) sub->layoutIfNeeded();
}

void CALayer::layoutSublayers()
{
    // Any object implementing `CALayoutManager` lays the sublayers out; anything else, or none,
    // does nothing.
    if (auto* manager = dynamic_cast<CALayoutManager*>(m_layoutManager.get())) manager->layoutSublayersOfLayer(this);
}

void CALayer::setConstraints(const std::vector<Ref<CAConstraint>>& constraints)
{
    m_constraints = constraints;
    // Constraints are solved by the superlayer's layout manager, so the parent is the one marked.
    if (auto parent = superlayer()) parent->setNeedsLayout();
}

void CALayer::addConstraint(const Ref<CAConstraint>& constraint)
{
    // Null constraints are ignored.
    if (!constraint) return;
    m_constraints.push_back(constraint);
    if (auto parent = superlayer()) parent->setNeedsLayout();
}

// --- Conversions and hit testing ---

CATransform3D CALayer::transformToSuperlayerSpace() const
{
    // This layer's geometry into its superlayer's coordinates, followed by the parent's sublayer
    // transform. Depth is flattened unless the parent preserves it.
    CATransform3D m = layerToSuperlayer(m_state);
    if (auto parent = superlayer())
        m = CATransform3DConcat(m, sublayerSpace(parent->m_state, parent->preservesDepthOfSublayers()));
    return m;
}

namespace {

using Homography = double[3][3];
// A determinant this close to 0 leaves a layer edge-on: nothing to hit.
constexpr double kSingular = 1e-12;

// The plane z = 0 of a layer through a 4 x 4 transform, for row vectors
// [x y 1].
void planeOf(const CATransform3D& m, Homography h)
{
    // Keeps rows and columns 1, 2 and 4. Points sit at z = 0 and only x and y are wanted out, so
    // the z row and column drop away.
    const double v[3][3] = {{m.m11, m.m12, m.m14}, {m.m21, m.m22, m.m24}, {m.m41, m.m42, m.m44}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) h[i][j] = v[i][j];
}

// Answers w, not positive at or behind the eye.
double apply(const Homography h, double x, double y, double& ox, double& oy)
{
    // A row vector [x y 1] times the matrix. For example, the identity with x 3 and y 4 gives W 1
    // and the point (3, 4).
    const double X = x * h[0][0] + y * h[1][0] + h[2][0];
    const double Y = x * h[0][1] + y * h[1][1] + h[2][1];
    const double W = x * h[0][2] + y * h[1][2] + h[2][2];
    // A W of 0 gives infinite or NaN results, which callers reject by checking W and finiteness.
    ox = X / W;
    oy = Y / W;
    return W;
}

void multiply(const Homography a, const Homography b, Homography r)
{
    // The plain 3 x 3 product. With row vectors, `ha` followed by the inverse of `hb` takes a's
    // plane into the common space and then into b's.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = 0;
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
        }
}

// Layer coordinates into the ancestor's (nil: the root's superlayer space).
CATransform3D chainTo(const CALayer* layer, const CALayer* ancestor)
{
    CATransform3D m;
    // The ancestor's own transform is left out. A null ancestor climbs to the top and includes the
    // root's own transform.
    for (const CALayer* l = layer; l && l != ancestor; l = l->superlayer().get())
        m = CATransform3DConcat(m, l->transformToSuperlayerSpace());
    return m;
}

const CALayer* commonAncestor(const CALayer* a, const CALayer* b)
{
    // Each of a's ancestors is tested against each of b's. A layer is its own ancestor, so a layer
    // inside b answers b.
    for (const CALayer* x = a; x; x = x->superlayer().get())
        for (const CALayer* y = b; y; y = y->superlayer().get())
            if (x == y) return x;
    return nullptr;
}

// From a's coordinates to b's; false when singular.
bool between(const CALayer* a, const CALayer* b, Homography out)
{
    // A null layer stands for the root's superlayer space. With either layer null, both chains run
    // to the top.
    const CALayer* common = (a && b) ? commonAncestor(a, b) : nullptr;
    Homography ha, hb, hbInv;
    planeOf(a ? chainTo(a, common) : CATransform3DIdentity, ha);
    planeOf(b ? chainTo(b, common) : CATransform3DIdentity, hb);
    // Only b's plane needs an inverse. An edge-on b, within `kSingular`, gives no mapping.
    if (!Homographies::invert(hb, hbInv, kSingular)) return false;
    multiply(ha, hbInv, out);
    return true;
}

CGPoint convert(CGPoint p, const CALayer* from, const CALayer* to)
{
    Homography h;
    double x = NAN, y = NAN;
    // A singular mapping, or a W not above 1e-6 (at or behind the eye), yields a point of NaNs.
    if (!between(from, to, h) || !(apply(h, p.x, p.y, x, y) > 1e-6)) return CGPointMake(NAN, NAN);
    return CGPointMake(x, y);
}

CGRect convert(const CGRect& r, const CALayer* from, const CALayer* to)
{
    Homography h;
    if (!between(from, to, h)) return CGRectZero;
    // Standardised first, so negative widths and heights still give the right four corners.
    const CGRect s = CGRectStandardize(r);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const double cx : {s.origin.x, s.origin.x + s.size.width})
        for (const double cy : {s.origin.y, s.origin.y + s.size.height}) {
            double x, y;
            // Any corner at or behind the eye, or not finite, makes the whole result the zero
            // rectangle.
            if (!(apply(h, cx, cy, x, y) > 1e-6) || !std::isfinite(x) || !std::isfinite(y)) return CGRectZero;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    // The bounding box of the mapped corners. For example, a quarter turn takes a 10 x 20
    // rectangle to 20 x 10.
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

}

CGPoint CALayer::convertPointFromLayer(CGPoint p, const CALayer* layer) const { return convert(p, layer, this); }
CGPoint CALayer::convertPointToLayer(CGPoint p, const CALayer* layer) const { return convert(p, this, layer); }
CGRect CALayer::convertRectFromLayer(const CGRect& r, const CALayer* layer) const { return convert(r, layer, this); }
CGRect CALayer::convertRectToLayer(const CGRect& r, const CALayer* layer) const { return convert(r, this, layer); }

CGRect CALayer::visibleRect() const
{
    // Adds up the translation from this layer's bounds to each ancestor in turn. Frames alone are
    // used, so transforms play no part.
    double dx = 0, dy = 0;
    for (const CALayer* l = this; l; l = l->superlayer().get()) {
        auto parent = l->superlayer();
        if (!parent) break;
        const CGRect f = l->frame();
        // Frame origin minus bounds origin shifts bounds coordinates into the parent's. For
        // example, frame origin (30, 40) with bounds origin (0, 10) adds (30, 30).
        dx += f.origin.x - l->m_state.bounds.origin.x;
        dy += f.origin.y - l->m_state.bounds.origin.y;
        // Only the nearest scroll-layer ancestor clips; the search ends there.
        if (dynamic_cast<const CAScrollLayer*>(parent.get())) {
            const CGRect mine = CGRectOffset(m_state.bounds, dx, dy);
            const CGRect seen = CGRectIntersection(mine, parent->m_state.bounds);
            // A layer scrolled wholly out of view shows the zero rectangle.
            if (CGRectIsEmpty(seen)) return CGRectZero;
            return CGRectOffset(seen, -dx, -dy);
        }
    }
    // With no scroll-layer ancestor, the whole bounds are visible.
    return m_state.bounds;
}

Ref<CALayer> CALayer::hitTest(CGPoint p)
{
    // Hidden layers hide their whole subtree from hits.
    if (m_hidden) return nullptr;
    Homography h, inv;
    // `p` arrives in superlayer coordinates and is carried back through the inverse of this
    // layer's plane.
    planeOf(transformToSuperlayerSpace(), h);
    double x, y;
    // Edge-on layers, and points that land at or behind the eye, are not hit.
    if (!Homographies::invert(h, inv, kSingular) || !(apply(inv, p.x, p.y, x, y) > 0) || !std::isfinite(x) ||
        !std::isfinite(y))
        return nullptr;
    const CGPoint q = CGPointMake(x, y);
    // Masking rules out every hit outside the bounds, sublayers included.
    if (m_masksToBounds && !containsPoint(q)) return nullptr;
    const auto order = sublayersInDrawingOrder();
    // The top of the drawing order is tested first.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (auto hit = (*it)->hitTest(q)) return hit;
    return containsPoint(q) ? Ref<CALayer>(this) : nullptr;
}

// --- Presentation ---

void CALayer::copyLayerValuesFrom(const CALayer& o)
{
    // Copies model state and appearance only. Tree links, delegate, actions, animations, layout
    // manager and constraints are not copied. Subclasses extend this and call it first.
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
    // Presentation copies have a model layer and answer themselves.
    if (m_modelLayer.get()) return this;
    // A new instance of the same dynamic class, so subclass fields are copied by their overrides.
    auto copy = dynamic_ref_cast<CALayer>(realClass().newInstance());
    if (!copy) return nullptr;
    copy->copyLayerValuesFrom(*this);
    // The copy shows the state of this moment, with running animations applied.
    copy->m_state = stateAtTime(CACurrentMediaTime());
    copy->m_modelLayer = this;
    // Uncommitted, so changing the copy never starts implicit animations.
    copy->m_committed = false;
    // The copy gets a parallel tree of presentation copies of the sublayers, linked up to it.
    for (const auto& sub : m_sublayers) {
        auto shown = sub->presentationLayer();
        shown->m_superlayer = copy;
        copy->m_sublayers.push_back(shown);
    }
    return copy;
}

Ref<CALayer> CALayer::modelLayer()
{
    // Model layers have no model layer and answer themselves.
    if (auto model = m_modelLayer.get()) return model;
    return this;
}

CAPropertyValue CALayer::valueInState(const std::string& key, const CALayerState& s) const
{
    // Only the seven animatable keys have a value here. Other keys answer an empty
    // `CAPropertyValue`.
    if (key == "bounds") return s.bounds;
    if (key == "position") return s.position;
    if (key == "anchorPoint") return s.anchorPoint;
    if (key == "zPosition") return s.zPosition;
    if (key == "transform") return s.transform;
    if (key == "sublayerTransform") return s.sublayerTransform;
    if (key == "opacity") return s.opacity;
    return {};
}

void CALayer::setValueInState(const std::string& key, const CAPropertyValue& v, CALayerState& s) const
{
    // Keys other than the seven animatable ones leave the state as it was.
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
    // Begins with the model state, and each running animation on an animatable key overrides its
    // property, the later of two on one key winning. A missing end falls back to the model value,
    // not to an earlier animation's output.
    CALayerState s = m_state;
    for (const auto& a : m_animations) {
        if (a.ended) continue;
        if (!a.animatable) continue;
        // The static cast holds because `addAnimation` sets `animatable` only for a
        // `CABasicAnimation` with a key path.
        auto basic = static_cast<const CABasicAnimation*>(a.animation.get());
        setValueInState(a.keyPath, basic->valueAtTime(now, valueInState(a.keyPath, m_state)), s);
    }
    return s;
}

CAPropertyValue CALayer::presentedValue(const std::string& key) const
{
    // Without animations, the model value is what is shown and the clock is not read.
    if (m_animations.empty()) return valueInState(key, m_state);
    return valueInState(key, stateAtTime(CACurrentMediaTime()));
}

// --- Animations ---

void CALayer::addAnimation(const Ref<CAAnimation>& animation, const Ref<NSString>& key)
{
    if (!animation) return;
    // The layer animates its own copy, begun now, leaving the caller's animation free to change or
    // reuse.
    auto copy = dynamic_ref_cast<CAAnimation>(animation->copy());
    copy->setBeginTime(CACurrentMediaTime());
    // An animation under the same key is replaced, and its delegate hears an unfinished stop
    // first.
    if (key) removeAnimationForKey(key);
    // The copy waits on the open transactions' completions. Raising each pending count holds those
    // completions back until it stops.
    Attached attached{key, copy, false, CATransaction::openCompletions()};
    if (auto basic = dynamic_cast<const CABasicAnimation*>(copy.get()); basic && basic->keyPath())
        attached.keyPath = basic->keyPath()->UTF8String();
    attached.animatable = !attached.keyPath.empty() && isAnimatableKey(attached.keyPath);
    for (auto& c : attached.waiting) ++c->pending;
    m_animations.push_back(std::move(attached));
    // Ancestors' cached sublayer extent is cleared, since the animation can change what this layer
    // covers.
    extentChanged();
    if (auto* d = dynamic_cast<CAAnimationDelegate*>(copy->delegate().get())) d->animationDidStart(copy.get());
    // The frame clock advances this layer at every frame until its animations end.
    CAFrameClock::addAnimatingLayer(this);
}

Ref<CAAnimation> CALayer::animationForKey(const Ref<NSString>& key) const
{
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
    // The delegate hears of the stop before any waiting completion is released.
    if (auto* d = dynamic_cast<CAAnimationDelegate*>(attached.animation->delegate().get()))
        d->animationDidStop(attached.animation.get(), finished);
    // The waiting list is moved out, so a repeated stop of the same entry releases nothing.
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
    // Taken out of the list before callbacks, so a delegate editing animations sees the list
    // without it.
    Attached gone = std::move(*it);
    m_animations.erase(it);
    extentChanged();
    // Animations already reported as ended are not reported again.
    if (!gone.ended) stopped(gone, false);
}

void CALayer::removeAllAnimations()
{
    // The list is moved out first, so animations added during callbacks go into the new, empty
    // list.
    auto all = std::move(m_animations);
    m_animations.clear();
    extentChanged();
    for (auto& a : all)
        if (!a.ended) stopped(a, false);
}

bool CALayer::hasRunningAnimations(NSTimeInterval now) const
{
    // Any unfinished animation on this layer or on any layer below it counts as running.
    for (const auto& a : m_animations)
        if (!a.ended) return true;
    for (const auto& s : m_sublayers)
        if (s->hasRunningAnimations(now)) return true;
    return false;
}

CALayer::Transition CALayer::transitionAtTime(NSTimeInterval now) const
{
    // The first unfinished `CATransition` not tied to an animatable key gives presence, reveal and
    // progress. With none, the result is an empty `Transition`.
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
    // Ended animations that are removed on completion leave the list. The rest stay, marked ended,
    // and `stateAtTime` skips them.
    if (std::erase_if(m_animations, [](const Attached& a) { return a.ended && a.animation->isRemovedOnCompletion(); }))
        extentChanged();
    // The recursion walks a copy of the sublayer list, keeping each sublayer alive during its
    // turn.
    for (auto& s : std::vector<Ref<CALayer>>(m_sublayers)) s->collectEnded(now, ended);
}

void CALayer::redrawHost()
{
    // A copy: the handler may replace itself.
    if (auto redraw = m_hostRedraw) redraw();
}

void CALayer::advanceAnimations(NSTimeInterval now)
{
    // Holds this layer until the end, even if a callback releases it.
    Ref<CALayer> keep(this);
    std::vector<std::pair<Ref<CALayer>, Attached>> ended;
    collectEnded(now, ended);
    // One host redraw for the whole tree, after all ended animations are collected.
    rootLayer()->redrawHost();
    // Stops are reported last, so callbacks that change the tree cannot disturb the collection
    // walk.
    for (auto& [layer, attached] : ended) layer->stopped(attached, true);
}
