/*
 * Lays out a layer's sublayers from their constraints. One `Solver` is made per pass for the
 * parent and asked to place each sublayer in list order. `place` finds each constraint's source
 * rectangle (the parent's bounds or a named sibling's frame), files source x scale + offset under
 * min, mid, max or size of the x or y `Axis`, and `solve` turns each axis into an origin and a
 * length before the frame is set. The solver's done and busy sets let a sibling used as a source
 * be placed first, and place each layer once per pass.
 */
#include "QuartzCore/CAConstraintLayoutManager.h"

#include "Foundation/NSClass.h"

#include <cmath>
#include <optional>
#include <unordered_set>

NS_CLASS_DEFINE(CAConstraintLayoutManager)

namespace {

// The closing 0 answers any value outside the eight enumerators.
double attributeOf(const CGRect& r, CAConstraintAttribute a)
{
    switch (a) {
    case kCAConstraintMinX: return NSMinX(r);
    case kCAConstraintMidX: return NSMidX(r);
    case kCAConstraintMaxX: return NSMaxX(r);
    case kCAConstraintWidth: return r.size.width;
    case kCAConstraintMinY: return NSMinY(r);
    case kCAConstraintMidY: return NSMidY(r);
    case kCAConstraintMaxY: return NSMaxY(r);
    case kCAConstraintHeight: return r.size.height;
    }
    return 0;
}

// A field stays empty until a constraint sets it. A later constraint on the same attribute
// overwrites an earlier one.
struct Axis {
    std::optional<double> min, mid, max, size;
};

// Solves one axis: origin and length from what is set, the current or
// preferred length filling in.
void solve(const Axis& a, double preferred, double& origin, double& length)
{
    // Length takes priority in this order: an explicit size, then min and max, then min and mid,
    // then mid and max, then the preferred size. For example, min 10 and mid 40 with no size give
    // 2 x (40 - 10) = 60.
    if (a.size) length = *a.size;
    else if (a.min && a.max) length = *a.max - *a.min;
    else if (a.min && a.mid) length = 2 * (*a.mid - *a.min);
    else if (a.mid && a.max) length = 2 * (*a.max - *a.mid);
    else length = preferred;
    // A negative result, such as max below min, becomes a length of 0.
    length = std::max(0.0, length);
    // With none of min, mid or max set, the origin keeps the value it came in with. For example,
    // mid 50 with length 20 gives origin 40.
    if (a.min) origin = *a.min;
    else if (a.mid) origin = *a.mid - length / 2;
    else if (a.max) origin = *a.max - length;
}

class Solver {
public:
    explicit Solver(CALayer* parent)
        : m_parent(parent)
    { }

    void place(const Ref<CALayer>& layer)
    {
        // A layer with no constraints is never moved. A layer already placed in this pass, or one
        // still being placed further up the recursion, returns at once; this ends cycles of
        // siblings.
        if (layer->constraints().empty() || m_done.contains(layer.get()) || m_busy.contains(layer.get())) return;
        m_busy.insert(layer.get());
        Axis x, y;
        for (const auto& c : layer->constraints()) {
            // A source that cannot be found (a name no sibling carries) makes this constraint
            // count for nothing.
            auto source = sourceFrame(c->sourceName(), layer.get());
            if (!source) continue;
            const double v = attributeOf(*source, c->sourceAttribute()) * c->scale() + c->offset();
            // NaN or infinite results are dropped, so the attribute stays unset.
            if (!std::isfinite(v)) continue;
            switch (c->attribute()) {
            case kCAConstraintMinX: x.min = v; break;
            case kCAConstraintMidX: x.mid = v; break;
            case kCAConstraintMaxX: x.max = v; break;
            case kCAConstraintWidth: x.size = v; break;
            case kCAConstraintMinY: y.min = v; break;
            case kCAConstraintMidY: y.mid = v; break;
            case kCAConstraintMaxY: y.max = v; break;
            case kCAConstraintHeight: y.size = v; break;
            }
        }
        // Starting from the current frame means an axis with no position constraint keeps its
        // current origin.
        CGRect f = layer->frame();
        // The preferred size only matters for an axis with neither a size nor two positions.
        const CGSize preferred = layer->preferredFrameSize();
        solve(x, preferred.width, f.origin.x, f.size.width);
        solve(y, preferred.height, f.origin.y, f.size.height);
        // `setFrame` goes through `setBounds` and `setPosition`, so a committed layer may animate
        // to its new frame.
        layer->setFrame(f);
        // Leaving busy and entering done makes later lookups of this layer read its finished frame
        // without placing it again.
        m_busy.erase(layer.get());
        m_done.insert(layer.get());
    }

private:
    std::optional<CGRect> sourceFrame(const Ref<NSString>& name, CALayer* self)
    {
        // A null name or "superlayer" means the parent's bounds, in the parent's own coordinates.
        if (!name || name->isEqualToString("superlayer"_ns)) return m_parent->bounds();
        for (const auto& sibling : m_parent->sublayers()) {
            // The first sibling with an equal name wins. The layer being placed is skipped, so it
            // is never its own source.
            if (sibling.get() == self || !sibling->name() || !sibling->name()->isEqualToString(name)) continue;
            // The sibling is placed first so its frame is final. If it is busy (a cycle), this
            // returns at once and its current frame is read instead.
            place(sibling);
            return sibling->frame();
        }
        return std::nullopt;
    }

    CALayer* m_parent;
    std::unordered_set<const CALayer*> m_done, m_busy;
};

}

void CAConstraintLayoutManager::layoutSublayersOfLayer(CALayer* layer)
{
    // A null layer has nothing to lay out.
    if (!layer) return;
    Solver solver(layer);
    // The loop walks its own copy of the sublayer list, holding references to each sublayer while
    // frames change.
    for (const auto& sub : std::vector<Ref<CALayer>>(layer->sublayers())) solver.place(sub);
}
