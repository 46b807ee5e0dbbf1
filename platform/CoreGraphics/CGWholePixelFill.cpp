/*
 * Fills a rectangle as pixel-aligned boxes. Each device-space edge is split into whole-pixel bands
 * per axis, and each cell of the resulting grid (at most three by three) is filled at the product
 * of its row and column cover.
 */
#include "CoreGraphics/CGWholePixelFill.h"

#include <cmath>

namespace {
struct Span {
    CGFloat from, to, cover;
};

// [a, b) as up to three spans of whole pixels: a partly covered first pixel,
// the wholly covered ones, a partly covered last pixel.
int spansOf(CGFloat a, CGFloat b, Span* out)
{
    const CGFloat first = std::floor(a), end = std::ceil(b);
    // A range one pixel wide or less gives a single span: [2.3, 2.8) gives {2, 3, 0.5}. An empty
    // range gives a zero-cover span, which the caller skips.
    if (end - first <= 1) {
        out[0] = {first, end, b - a};
        return 1;
    }
    // For example, [2.3, 5.6) gives {2, 3, 0.7}, {3, 5, 1} and {5, 6, 0.6}.
    int n = 0;
    CGFloat from = first, to = end;
    if (a != first) {
        out[n++] = {first, first + 1, first + 1 - a};
        from = first + 1;
    }
    if (b != end) to = end - 1;
    if (to > from) out[n++] = {from, to, 1};
    if (b != end) out[n++] = {end - 1, end, b - (end - 1)};
    return n;
}
}  // namespace

void CGContextFillRectOnWholePixels(CGContextRef c, const CGRect& rect)
{
    const CGAffineTransform m = c->getCTM();
    const CGRect device = CGRectStandardize(CGRectApplyAffineTransform(rect, m));
    if (m.b != 0 || m.c != 0 || NSIntegralRect(device) == device) return c->fillRect(rect);
    Span xs[3], ys[3];
    const int nx = spansOf(NSMinX(device), NSMaxX(device), xs);
    const int ny = spansOf(NSMinY(device), NSMaxY(device), ys);
    const CGAffineTransform toUser = CGAffineTransformInvert(m);
    const CGFloat alpha = c->gstate().alpha;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // A corner pixel covered 0.7 across and 0.6 down is filled at 0.42 of the state's
            // alpha.
            const CGFloat cover = xs[i].cover * ys[j].cover;
            if (cover <= 0) continue;
            c->setAlpha(alpha * cover);
            c->fillRect(CGRectApplyAffineTransform(
                CGRectMake(xs[i].from, ys[j].from, xs[i].to - xs[i].from, ys[j].to - ys[j].from), toUser));
        }
    c->setAlpha(alpha);
}
