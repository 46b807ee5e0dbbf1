// One frame of a window flip: two 800 x 600 photographs on single-sided
// layers in a 1000 x 800 flip surface, turned 45 degrees (the target's facing
// away), against pixman's projective composite of the same photograph called
// directly with the same transform. The shadowed frame is reported beside.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>

#include "QuartzCore/CALayer.h"
#include "QuartzCore/CARenderer.h"

namespace {

// The flip surface adds kMargin on every side of a photograph: 1000 x 800 for these values,
// leaving 100 points of layer around a centred photograph.
constexpr int kWidth = 800, kHeight = 600, kMargin = 100;

// Fills a checkerboard of 20-pixel squares: tint where x / 20 + y / 20 is odd, opaque white
// elsewhere. Pixel (25, 3) gives 1 + 0, so it takes the tint. Rows are stepped by bytesPerRow / 4
// rather than kWidth, so padded rows still line up.
Ref<CGImage> photograph(uint32_t tint)
{
    auto image = CGImage::create(kWidth, kHeight);
    auto* data = reinterpret_cast<uint32_t*>(image->data());
    const int stride = int(image->bytesPerRow()) / 4;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) data[y * stride + x] = ((x / 20 + y / 20) % 2) ? tint : 0xffffffff;
    image->markDirty();
    return image;
}

// Only m34 is set. It feeds depth into w, so a layer turned about y projects its nearer edge
// larger and its farther edge smaller.
CATransform3D perspective()
{
    CATransform3D p;
    p.m34 = -1.0 / 850;
    return p;
}

// Maps layer y, which grows upward, to surface rows: y' = 800 - y for these sizes, so layer y 100
// lands on row 700.
CATransform3D surfaceBase()
{
    CATransform3D t = CATransform3DMakeScale(1, -1, 1);
    t.m42 = kHeight + 2 * kMargin;
    return t;
}

struct Flip {
    Ref<CALayer> root = CALayer::layer();
    Ref<CGImage> surface = CGImage::create(kWidth + 2 * kMargin, kHeight + 2 * kMargin);

    explicit Flip(bool shadowed)
    {
        root->setFrame(CGRectMake(0, 0, kWidth + 2 * kMargin, kHeight + 2 * kMargin));
        // The two angles differ by exactly pi, so the two single-sided layers face opposite ways.
        const double angles[2] = {M_PI / 4, M_PI + M_PI / 4};
        const uint32_t tints[2] = {0xffcc3333, 0xff3333cc};
        for (int i = 0; i < 2; ++i) {
            auto layer = CALayer::layer();
            layer->setFrame(root->bounds());
            layer->setContents(photograph(tints[i]));
            layer->setContentsGravity(kCAGravityCenter);
            layer->setDoubleSided(false);
            // Concat applies its first argument first: the turn about y, then the perspective.
            layer->setTransform(CATransform3DConcat(CATransform3DMakeRotation(angles[i], 0, 1, 0), perspective()));
            if (shadowed) {
                layer->setShadowColor(CGColor::createGenericRGB(0, 0, 0, 1));
                layer->setShadowRadius(14);
                layer->setShadowOffset(CGSizeMake(0, -22.5));
                layer->setShadowOpacity(0.4f);
            }
            root->addSublayer(layer);
        }
    }
    void frame()
    {
        CARenderer::render(root, surface, surfaceBase(), 0,
                           CGRectMake(0, 0, kWidth + 2 * kMargin, kHeight + 2 * kMargin));
    }
};

void BM_FlipFrame(benchmark::State& state)
{
    // The tree is built before the timed loop, so only rendering is measured.
    Flip flip(false);
    for (auto _ : state) flip.frame();
}
BENCHMARK(BM_FlipFrame)->Unit(benchmark::kMillisecond);

void BM_FlipFrameWithShadows(benchmark::State& state)
{
    Flip flip(true);
    for (auto _ : state) flip.frame();
}
BENCHMARK(BM_FlipFrameWithShadows)->Unit(benchmark::kMillisecond);

// The baseline: the visible photograph composited by pixman with the device-
// to-picture transform of the same turn, over the quad's bounds.
void BM_PixmanProjectiveComposite(benchmark::State& state)
{
    Flip flip(false);
    // m takes a point of the 45-degree layer to a surface pixel. It applies the layer's transform
    // as seen from root, then root's transform to its superlayer, then surfaceBase.
    auto layer = flip.root->sublayers()[0];
    const CATransform3D m = CATransform3DConcat(
        layer->transformToSuperlayer(layer->transform()),
        CATransform3DConcat(flip.root->transformToSuperlayer(CATransform3DIdentity), surfaceBase()));
    // Picture pixel (u, v) -> layer point (margin + u, margin + height - v).
    const double a[3][3] = {{1, 0, 0}, {0, -1, 0}, {double(kMargin), double(kMargin + kHeight), 1}};
    // The photograph lies at z = 0, so the z row of m contributes nothing and the z column is
    // never read. Keeping x, y and w leaves a 3 x 3 projective matrix in row-vector form.
    const double n[3][3] = {{m.m11, m.m12, m.m14}, {m.m21, m.m22, m.m24}, {m.m41, m.m42, m.m44}};
    // h = a * n maps a picture pixel (u, v, 1) straight to homogeneous surface coordinates.
    double h[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) h[i][j] += a[i][k] * n[k][j];
    pixman_f_transform_t forward, inverse;
    // pixman works with column vectors, so the row-vector h is transposed.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) forward.m[i][j] = h[j][i];
    // pixman samples the source at each destination pixel, so it needs the inverse,
    // surface-to-picture direction, converted to its fixed-point form.
    pixman_f_transform_invert(&inverse, &forward);
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &inverse);
    auto picture = layer->contents();
    pixman_image_t* source = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kWidth, kHeight, reinterpret_cast<uint32_t*>(picture->data()), int(picture->bytesPerRow()));
    pixman_image_set_transform(source, &t);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    auto surface = flip.surface;
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, int(surface->width()), int(surface->height()),
                                 reinterpret_cast<uint32_t*>(surface->data()), int(surface->bytesPerRow()));
    // The composite covers only the projected quad's bounds, floored and ceiled to whole pixels.
    // For example, x from 112.3 to 887.6 gives bx 112 and bw 888 - 112 = 776.
    CAProjectedPoint quad[4];
    CARenderer::projectedContentQuad(layer, m, quad);
    double x0 = quad[0].x, x1 = quad[0].x, y0 = quad[0].y, y1 = quad[0].y;
    for (const auto& q : quad) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    const int bx = int(std::floor(x0)), by = int(std::floor(y0));
    const int bw = int(std::ceil(x1)) - bx, bh = int(std::ceil(y1)) - by;
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, bx, by, 0, 0, bx, by, bw, bh);
    pixman_image_unref(source);
    pixman_image_unref(target);
}
BENCHMARK(BM_PixmanProjectiveComposite)->Unit(benchmark::kMillisecond);

}
