// Layers: converting points and rectangles between layers through their
// transforms (perspective included), the visible rectangle, and hit testing.
#include "QuartzCore/CALayer.h"

#include <algorithm>
#include <cmath>

#include "QuartzCore/CAScrollLayer.h"
#include "QuartzCore/Homographies.h"

CATransform3D CALayer::transformToSuperlayerSpace() const
{
    // Own geometry into the superlayer's coordinates, then the parent's sublayer space: its
    // sublayer transform, with depth flattened unless the parent preserves it.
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
    // Rows and columns 1, 2 and 4 only: points lie on z = 0, so row 3 adds nothing, and the output
    // z is not needed for a 2-D position.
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
    // A W of 0 gives infinite or NaN coordinates, which is why callers check W and the results.
    ox = X / W;
    oy = Y / W;
    return W;
}

void multiply(const Homography a, const Homography b, Homography r)
{
    // An ordinary 3 x 3 product. With row vectors, `ha` followed by the inverse of `hb` maps a's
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
    // The ancestor's own transform is not applied. A null ancestor runs to the top and includes
    // the root's own transform.
    for (const CALayer* l = layer; l && l != ancestor; l = l->superlayer().get())
        m = CATransform3DConcat(m, l->transformToSuperlayerSpace());
    return m;
}

const CALayer* commonAncestor(const CALayer* a, const CALayer* b)
{
    // Every pair of ancestors is compared. A layer counts as its own ancestor, so when b contains
    // a, the result is b.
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
    // Only b's plane is inverted. If it is edge-on within `kSingular`, there is no answer.
    if (!Homographies::invert(hb, hbInv, kSingular)) return false;
    multiply(ha, hbInv, out);
    return true;
}

CGPoint convert(CGPoint p, const CALayer* from, const CALayer* to)
{
    Homography h;
    double x = NAN, y = NAN;
    // A singular mapping, or a point whose W is not above 1e-6 (at or behind the eye), gives a
    // point of NaNs.
    if (!between(from, to, h) || !(apply(h, p.x, p.y, x, y) > 1e-6)) return CGPointMake(NAN, NAN);
    return CGPointMake(x, y);
}

CGRect convert(const CGRect& r, const CALayer* from, const CALayer* to)
{
    Homography h;
    if (!between(from, to, h)) return CGRectZero;
    // Standardising makes negative sizes positive before the four corners are taken.
    const CGRect s = CGRectStandardize(r);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const double cx : {s.origin.x, s.origin.x + s.size.width})
        for (const double cy : {s.origin.y, s.origin.y + s.size.height}) {
            double x, y;
            // If any corner is at or behind the eye, or not finite, the whole result is the zero
            // rectangle.
            if (!(apply(h, cx, cy, x, y) > 1e-6) || !std::isfinite(x) || !std::isfinite(y)) return CGRectZero;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    // The bounding box of the four mapped corners. For example, a 10 x 20 rectangle under a
    // quarter turn comes out 20 x 10.
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

}

CGPoint CALayer::convertPointFromLayer(CGPoint p, const CALayer* layer) const { return convert(p, layer, this); }
CGPoint CALayer::convertPointToLayer(CGPoint p, const CALayer* layer) const { return convert(p, this, layer); }
CGRect CALayer::convertRectFromLayer(const CGRect& r, const CALayer* layer) const { return convert(r, layer, this); }
CGRect CALayer::convertRectToLayer(const CGRect& r, const CALayer* layer) const { return convert(r, this, layer); }

CGRect CALayer::visibleRect() const
{
    // `dx` and `dy` add up the translation from this layer's bounds to each ancestor's
    // coordinates, using frames only, so transforms are ignored.
    double dx = 0, dy = 0;
    for (const CALayer* l = this; l; l = l->superlayer().get()) {
        auto parent = l->superlayer();
        if (!parent) break;
        const CGRect f = l->frame();
        // Frame origin minus bounds origin moves bounds coordinates into the parent's coordinates.
        // For example, frame origin (30, 40) with bounds origin (0, 10) adds (30, 30).
        dx += f.origin.x - l->m_state.bounds.origin.x;
        dy += f.origin.y - l->m_state.bounds.origin.y;
        // Only the nearest scroll-layer ancestor clips; ancestors above it are not considered.
        if (dynamic_cast<const CAScrollLayer*>(parent.get())) {
            const CGRect mine = CGRectOffset(m_state.bounds, dx, dy);
            const CGRect seen = CGRectIntersection(mine, parent->m_state.bounds);
            // A layer scrolled fully out of its scroll layer's bounds shows the zero rectangle.
            if (CGRectIsEmpty(seen)) return CGRectZero;
            return CGRectOffset(seen, -dx, -dy);
        }
    }
    // With no scroll-layer ancestor, all of the bounds are visible.
    return m_state.bounds;
}

Ref<CALayer> CALayer::hitTest(CGPoint p)
{
    // A hidden layer hides its whole subtree from hit testing.
    if (m_hidden) return nullptr;
    Homography h, inv;
    // `p` is in superlayer coordinates, so it is taken back through the inverse of this layer's
    // plane.
    planeOf(transformToSuperlayerSpace(), h);
    double x, y;
    // An edge-on layer, or a point that maps to or behind the eye, hits nothing.
    if (!Homographies::invert(h, inv, kSingular) || !(apply(inv, p.x, p.y, x, y) > 0) || !std::isfinite(x) ||
        !std::isfinite(y))
        return nullptr;
    const CGPoint q = CGPointMake(x, y);
    // With masking, nothing outside the bounds is hit, sublayers included.
    if (m_masksToBounds && !containsPoint(q)) return nullptr;
    const auto order = sublayersInDrawingOrder();
    // The last in drawing order is on top, so it is tested first.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (auto hit = (*it)->hitTest(q)) return hit;
    return containsPoint(q) ? Ref<CALayer>(this) : nullptr;
}
