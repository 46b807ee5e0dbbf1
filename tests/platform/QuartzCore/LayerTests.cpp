/*
 * Tests for the 3D transform math, the timing-function curves, layer animations driven by a
 * virtual clock, and the software renderer that warps, shadows and culls layer contents. Small
 * helpers build the inputs. near compares two transforms element by element. filled makes a
 * solid-colour image to draw into. flipY maps layer space, which has y up, onto a y-down image.
 * RecordingDelegate logs animation starts and stops so a test can check when and how an animation
 * ended.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CoreGraphics/CGCairoContext.h"
#include "Foundation/Clock.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CAFrameClock.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CARenderer.h"

namespace {

// Reads the sixteen matrix elements as consecutive doubles starting at m11, and fails at the first
// pair that differs by more than eps.
bool near(const CATransform3D& a, const CATransform3D& b, double eps = 1e-9)
{
    const double* x = &a.m11;
    const double* y = &b.m11;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(x[i] - y[i]) > eps) return false;
    return true;
}

// Writes the colour pixel by pixel, stepping rows by bytesPerRow / 4 rather than by w, so any
// padding at the end of a row is skipped. markDirty is called because the pixels were written
// straight through data().
Ref<CGImage> filled(size_t w, size_t h, uint32_t argb)
{
    auto image = CGImage::create(w, h);
    auto* data = reinterpret_cast<uint32_t*>(image->data());
    const size_t stride = image->bytesPerRow() / 4;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) data[y * stride + x] = argb;
    image->markDirty();
    return image;
}

// y up in layer space onto a y-down image of the given height.
CATransform3D flipY(double height)
{
    // The translation sits in m42 because of the row-vector convention. Layer y = 0 lands on image
    // row height, and y = height lands on row 0.
    CATransform3D t = CATransform3DMakeScale(1, -1, 1);
    t.m42 = height;
    return t;
}

// starts counts animationDidStart calls. stops keeps the finished flag of each animationDidStop in
// order, so a run that completed (true) can be told from one that was removed (false).
class RecordingDelegate : public NSObject, public CAAnimationDelegate {
    NS_OBJECT(RecordingDelegate, NSObject)
protected:
    RecordingDelegate() = default;

public:
    std::vector<bool> stops;
    int starts = 0;
    void animationDidStart(CAAnimation*) override { ++starts; }
    void animationDidStop(CAAnimation*, bool finished) override { stops.push_back(finished); }
};
NS_CLASS_DEFINE(RecordingDelegate)

}

TEST(Transform3D, RotationsFollowTheRowVectorConventionAndConcatenateInOrder)
{
    const CATransform3D quarter = CATransform3DMakeRotation(M_PI / 2, 0, 1, 0);
    // About +y: x' = x cos a + z sin a, z' = -x sin a + z cos a.
    const struct {
        double x, y, z, ex, ey, ez;
    } cases[] = {{1, 0, 0, 0, 0, -1}, {0, 0, 1, 1, 0, 0}, {0, 2, 0, 0, 2, 0}};
    for (const auto& c : cases) {
        // The point is a row vector on the left, so each output component is the dot product with
        // one column of the upper 3×3.
        const double x = c.x * quarter.m11 + c.y * quarter.m21 + c.z * quarter.m31;
        const double y = c.x * quarter.m12 + c.y * quarter.m22 + c.z * quarter.m32;
        const double z = c.x * quarter.m13 + c.y * quarter.m23 + c.z * quarter.m33;
        EXPECT_NEAR(x, c.ex, 1e-12);
        EXPECT_NEAR(y, c.ey, 1e-12);
        EXPECT_NEAR(z, c.ez, 1e-12);
    }
    EXPECT_TRUE(near(CATransform3DConcat(quarter, quarter), CATransform3DMakeRotation(M_PI, 0, 1, 0)));
    // A zero rotation axis gives back the identity.
    EXPECT_TRUE(CATransform3DIsIdentity(CATransform3DMakeRotation(1, 0, 0, 0)));
    // Translate then scale differs from scale then translate.
    const auto ts = CATransform3DConcat(CATransform3DMakeTranslation(10, 0, 0), CATransform3DMakeScale(2, 2, 2));
    // The translation applies first, then the scale: (1 + 10) × 2 = 22. The other order would give
    // 1 × 2 + 10 = 12.
    EXPECT_EQ(CATransform3DProjectPoint(ts, 1, 0).x, 22);
    EXPECT_TRUE(near(CATransform3DConcat(ts, CATransform3DInvert(ts)), CATransform3DIdentity));
    // Perspective: a point turned towards the eye grows.
    CATransform3D perspective;
    // Only m34 is set: -1/850 is the perspective term for an eye 850 units away along z.
    perspective.m34 = -1.0 / 850;
    const auto turned = CATransform3DConcat(CATransform3DMakeRotation(-M_PI / 4, 0, 1, 0), perspective);
    const auto p = CATransform3DProjectPoint(turned, 100, 100);
    // Rotating by -π/4 brings x = 100 to z ≈ 70.7. Then w = 1 - 70.7/850 ≈ 0.917, so y = 100
    // projects to about 109.
    EXPECT_GT(p.w, 0);
    EXPECT_GT(std::fabs(p.y), 100);
}

TEST(Transform3D, TheFlipTurnsForwardThroughHalfTurns)
{
    CATransform3D perspective;
    perspective.m34 = -1.0 / 850;
    const auto rotation = [&](double a) {
        return CATransform3DConcat(CATransform3DMakeRotation(a, 0, 1, 0), perspective);
    };
    // The interpolation turns through the angle instead of mixing elements. The half turn has m34
    // = cos π × -1/850 = +1/850, so a plain element mix would give 1/1700. The turned halfway
    // matrix has cos(π/2) × -1/850 = 0.
    const auto halfway = CATransform3DInterpolate(CATransform3DIdentity, rotation(M_PI), 0.5);
    EXPECT_NEAR(halfway.m11, 0, 1e-9);  // edge-on at the quarter turn
    EXPECT_NEAR(halfway.m34, 0, 1e-9);
    // From a half turn to a whole one passes three quarters, not one quarter.
    const auto later = CATransform3DInterpolate(CATransform3DMakeRotation(M_PI, 0, 1, 0), rotation(2 * M_PI), 0.5);
    EXPECT_NEAR(later.m11, 0, 1e-9);
    EXPECT_NEAR(later.m13, 1, 1e-9);  // -sin(3/2 pi); a quarter turn would give -1
    // Other transforms go element by element.
    const auto moved = CATransform3DInterpolate(CATransform3DIdentity, CATransform3DMakeTranslation(10, 0, 0), 0.25);
    // A plain translation interpolates linearly: 0.25 × 10 = 2.5.
    EXPECT_DOUBLE_EQ(moved.m41, 2.5);
}

TEST(MediaTimingFunction, EaseInEaseOutIsSymmetricAndSlowAtTheEnds)
{
    auto f = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    float c1[2], c2[2];
    f->getControlPointAtIndex(1, c1);
    f->getControlPointAtIndex(2, c2);
    // These are the x coordinates of the two inner control points. The x values 0.42 and 0.58
    // mirror each other, which is what makes the curve symmetric.
    EXPECT_FLOAT_EQ(c1[0], 0.42f);
    EXPECT_FLOAT_EQ(c2[0], 0.58f);
    EXPECT_EQ(f->valueAtFraction(0), 0);
    EXPECT_NEAR(f->valueAtFraction(1), 1, 1e-12);
    // The control points are single precision, so the symmetry is too.
    EXPECT_NEAR(f->valueAtFraction(0.5), 0.5, 1e-6);
    // Below the diagonal near the start means the curve starts slowly. The sum check on the next
    // line confirms the point symmetry about (0.5, 0.5).
    EXPECT_LT(f->valueAtFraction(0.1), 0.1);
    EXPECT_NEAR(f->valueAtFraction(0.3) + f->valueAtFraction(0.7), 1, 1e-6);
}

// Curves with flat and steep stretches, against the curve solved by plain
// bisection: the value at the time whose x is the fraction. Where x stands
// still (the third curve, half-way) bisection itself is only within 1e-5.
TEST(MediaTimingFunction, ValuesFollowTheCurveAtEveryFraction)
{
    // The list covers steep and flat stretches, x control points at 0 and 1, and y control points
    // outside [0, 1] that overshoot (the last curve).
    const float curves[][4] = {{0.42f, 0, 0.58f, 1}, {0, 0, 0.58f, 1}, {1, 0, 0, 1},       {0, 1, 1, 0},
                               {1, 0.5f, 1, 0.5f},   {0, 0, 0, 1},     {0.9f, 0, 0.1f, 1}, {0.25f, -0.5f, 0.75f, 1.5f}};
    for (const auto& c : curves) {
        auto f = CAMediaTimingFunction::functionWithControlPoints(c[0], c[1], c[2], c[3]);
        // One coordinate of a cubic Bézier whose end points are 0 and 1, with p1 and p2 as its
        // inner control values.
        auto at = [&](double t, double p1, double p2) {
            return 3 * (1 - t) * (1 - t) * t * p1 + 3 * (1 - t) * t * t * p2 + t * t * t;
        };
        for (int i = 1; i < 100; ++i) {
            const double x = i / 100.0;
            double lo = 0, hi = 1;
            // Eighty halvings of [0, 1] narrow the interval below double precision. lo moves up
            // while the curve's x at the midpoint is still below the target; otherwise hi moves
            // down.
            for (int k = 0; k < 80; ++k) (at((lo + hi) / 2, c[0], c[2]) < x ? lo : hi) = (lo + hi) / 2;
            // The expected value is the curve's y at the parameter found by the bisection.
            EXPECT_NEAR(f->valueAtFraction(x), at((lo + hi) / 2, c[1], c[3]), 1e-5)
                << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " at " << x;
        }
    }
}

TEST(Layer, AnimationsRunOnTheFrameClockAndTellTheirDelegate)
{
    // With the virtual clock, Clock::advance alone moves time forward for the frame clock and the
    // run loop.
    Clock::useVirtualClock();
    auto layer = CALayer::layer();
    layer->setBounds(CGRectMake(0, 0, 100, 100));
    int redraws = 0;
    layer->setHostRedrawHandler([&] { ++redraws; });
    auto delegate = NSObject::make<RecordingDelegate>();
    auto turn = CABasicAnimation::animationWithKeyPath("transform"_ns);
    turn->setFromValue(CATransform3DIdentity);
    turn->setToValue(CATransform3DMakeRotation(M_PI, 0, 1, 0));
    turn->setDuration(1);
    turn->setRemovedOnCompletion(false);
    turn->setDelegate(delegate);
    // The model already holds the end value, so after the animation finishes the presentation
    // should match it.
    layer->setTransform(CATransform3DMakeRotation(M_PI, 0, 1, 0));
    const NSTimeInterval start = Clock::now();
    layer->addAnimation(turn, "transform"_ns);
    EXPECT_EQ(delegate->starts, 1);
    auto added = layer->animationForKey("transform"_ns);
    ASSERT_TRUE(added);
    // addAnimation stores a copy, so what the layer holds differs from turn. Its beginTime is
    // stamped with the time of the add.
    EXPECT_NE(added, Ref<CAAnimation>(turn));  // a copy
    EXPECT_EQ(added->beginTime(), start);
    // Halfway through the half turn the layer is edge-on, so m11 = cos(π/2) = 0.
    EXPECT_NEAR(layer->presentationTransform(start + 0.5).m11, 0, 1e-9);

    const uint64_t framesBefore = CAFrameClock::frameCount();
    // Seventy steps of 1/60 s make about 1.17 s, which runs past the one-second duration. So the
    // animation must finish, having drawn at least 59 frames.
    for (int i = 0; i < 70; ++i) {
        Clock::advance(1.0 / 60);
        NSRunLoop::currentRunLoop()->runUntilIdle();
    }
    EXPECT_GE(CAFrameClock::frameCount() - framesBefore, 59u);
    EXPECT_GE(redraws, 59);
    EXPECT_EQ(delegate->stops, std::vector<bool>{true});
    // Kept (not removed on completion), but showing the model value again.
    EXPECT_TRUE(layer->animationForKey("transform"_ns));
    EXPECT_TRUE(near(layer->presentationTransform(Clock::now()), layer->transform()));

    // Removing a running animation stops it unfinished.
    layer->addAnimation(turn, "spin"_ns);
    layer->removeAnimationForKey("spin"_ns);
    EXPECT_EQ(delegate->stops, (std::vector<bool>{true, false}));
}

TEST(Renderer, ContentsAreWarpedIntoTheProjectedQuadAndBacksAreCulled)
{
    auto target = filled(300, 200, 0);
    auto layer = CALayer::layer();
    layer->setFrame(CGRectMake(0, 0, 300, 200));
    layer->setContents(filled(100, 100, 0xffff0000));
    layer->setContentsGravity(kCAGravityCenter);
    layer->setDoubleSided(false);
    const CGRect all = CGRectMake(0, 0, 300, 200);
    CARenderer::render(layer, target, flipY(200), 0, all);
    // A 100×100 picture centred in 300×200 covers columns 100–199 and rows 50–149. The next three
    // pixels sit just inside, just left of and just above it.
    EXPECT_EQ(target->pixel(150, 100), 0xffff0000u);  // centred
    EXPECT_EQ(target->pixel(101, 51), 0xffff0000u);
    EXPECT_EQ(target->pixel(98, 100), 0u);
    EXPECT_EQ(target->pixel(150, 48), 0u);

    // Turned 60 degrees with perspective: narrower, the near edge taller.
    CATransform3D perspective;
    perspective.m34 = -1.0 / 850;
    layer->setTransform(CATransform3DConcat(CATransform3DMakeRotation(M_PI / 3, 0, 1, 0), perspective));
    target = filled(300, 200, 0);
    CARenderer::render(layer, target, flipY(200), 0, all);
    EXPECT_EQ(target->pixel(150, 100), 0xffff0000u);
    // cos 60° = 0.5 halves the width to about 50 around column 150, so columns 110 and 190 fall
    // outside it.
    EXPECT_EQ(target->pixel(110, 100), 0u);  // half as wide
    EXPECT_EQ(target->pixel(190, 100), 0u);
    int leftColumn = 0, rightColumn = 0;
    for (size_t row = 0; row < 200; ++row) {
        leftColumn += target->pixel(128, row) == 0xffff0000u;
        rightColumn += target->pixel(172, row) == 0xffff0000u;
    }
    // Perspective makes the edge turned towards the eye taller, so the two columns count a
    // different number of red rows.
    EXPECT_NE(leftColumn, rightColumn);

    // Facing away: single-sided layers are not drawn, double-sided ones are.
    layer->setTransform(CATransform3DConcat(CATransform3DMakeRotation(M_PI * 0.9, 0, 1, 0), perspective));
    target = filled(300, 200, 0);
    CARenderer::render(layer, target, flipY(200), 0, all);
    EXPECT_EQ(target->pixel(150, 100), 0u);
    layer->setDoubleSided(true);
    // The target is not refilled here. It is still empty from the culled draw, so any red pixel
    // comes from this render.
    CARenderer::render(layer, target, flipY(200), 0, all);
    EXPECT_EQ(target->pixel(150, 100), 0xffff0000u);
}

TEST(Renderer, AShadowFallsBlurredAndOffsetAtItsOpacity)
{
    auto layer = CALayer::layer();
    layer->setFrame(CGRectMake(0, 0, 300, 300));
    layer->setContents(filled(100, 100, 0xffffffff));
    layer->setContentsGravity(kCAGravityCenter);
    const CGRect all = CGRectMake(0, 0, 300, 300);
    auto plain = filled(300, 300, 0);
    CARenderer::render(layer, plain, flipY(300), 0, all);
    EXPECT_EQ(plain->pixel(150, 210), 0u);

    layer->setShadowColor(CGColor::createGenericRGB(0, 0, 0, 1));
    layer->setShadowRadius(14);
    // In layer space y is up, so -22.5 moves the shadow down once flipY maps it onto the image.
    layer->setShadowOffset(CGSizeMake(0, -22.5));
    layer->setShadowOpacity(0.4f);
    auto shadowed = filled(300, 300, 0);
    CARenderer::render(layer, shadowed, flipY(300), 0, all);
    EXPECT_EQ(shadowed->pixel(150, 150), 0xffffffffu);  // the picture on top
    // The picture spans rows 100 to 199; its shadow is 22.5 lower.
    const uint32_t below = shadowed->pixel(150, 210);
    // An alpha of 0.4 is at most 0.4 × 255 = 102, and 103 leaves room for rounding. Above 10 shows
    // that some shadow reaches this row.
    EXPECT_GT(below >> 24, 10u);
    EXPECT_LE(below >> 24, 103u);                            // at most 0.4
    EXPECT_EQ(below & 0xffffff, 0u);                         // black
    // Row 92 lies just above the picture's top row, 100. The shadow is shifted down, so less of it
    // shows there.
    EXPECT_LT(shadowed->pixel(150, 92) >> 24, below >> 24);  // less above: offset down
}

// Through a whole flip, each picture covers its projected quad and nothing
// else: no pixel beyond the quad's edges (where the inverse warp can fold
// back into the picture) is touched.
TEST(Renderer, ATurningPictureTouchesNothingOutsideItsQuad)
{
    CATransform3D perspective;
    perspective.m34 = -1.0 / 850;
    const auto turned = [&](double a) {
        return CATransform3DConcat(CATransform3DMakeRotation(a, 0, 1, 0), perspective);
    };
    const CATransform3D base = flipY(400);
    for (const bool back : {false, true}) {
        // Twenty-one steps go from 0% to 100% in 5% stages. The back pass turns from a half turn
        // to a whole one, the front pass from none to a half turn.
        for (int step = 0; step <= 20; ++step) {
            SCOPED_TRACE(testing::Message() << (back ? "back" : "front") << " at " << step * 5 << "%");
            auto layer = CALayer::layer();
            layer->setFrame(CGRectMake(0, 0, 500, 400));
            layer->setContents(filled(300, 200, 0xffe0e0e0));
            layer->setContentsGravity(kCAGravityCenter);
            layer->setDoubleSided(false);
            layer->setTransform(back ? CATransform3DInterpolate(turned(M_PI), turned(2 * M_PI), step / 20.0)
                                     : CATransform3DInterpolate(CATransform3DIdentity, turned(M_PI), step / 20.0));
            auto target = filled(500, 400, 0);
            CARenderer::render(layer, target, base, 0, CGRectMake(0, 0, 500, 400));
            CAProjectedPoint quad[4];
            // The quad is projected with the same chain the renderer uses, the layer's transform
            // to its superlayer followed by base, so both agree on where the picture should be.
            ASSERT_TRUE(CARenderer::projectedContentQuad(
                layer, CATransform3DConcat(layer->transformToSuperlayer(layer->transform()), base), quad));
            // Within two pixels of the (convex) quad, whichever way it winds.
            auto nearQuad = [&](double x, double y) {
                double area = 0;
                // The shoelace sum is twice the signed area. Its sign sets which side of each edge
                // counts as inside for either winding.
                for (int i = 0; i < 4; ++i) area += quad[i].x * quad[(i + 1) % 4].y - quad[(i + 1) % 4].x * quad[i].y;
                const double sign = area < 0 ? -1 : 1;
                for (int i = 0; i < 4; ++i) {
                    const auto& a = quad[i];
                    const auto& b = quad[(i + 1) % 4];
                    const double length = std::hypot(b.x - a.x, b.y - a.y);
                    // Edges that collapse when the picture is edge-on have no direction, so they
                    // are skipped.
                    if (length < 1e-9) continue;
                    // The signed distance of the point from the edge line, positive on the inside.
                    // Anything more than 2 pixels outside any edge lies beyond the quad.
                    const double inside = sign * ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / length;
                    if (inside < -2) return false;
                }
                return true;
            };
            int outside = 0;
            for (size_t row = 0; row < 400; ++row)
                for (size_t x = 0; x < 500; ++x)
                    outside += (target->pixel(x, row) >> 24) != 0 && !nearQuad(double(x) + 0.5, double(row) + 0.5);
            EXPECT_EQ(outside, 0);
        }
    }
}
