#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "QuartzCore/ProjectiveSpans.h"

namespace {

constexpr int kW = 96, kH = 64;  // the picture, its clear border included
constexpr int kTargetW = 200, kTargetH = 150;

int channel(uint32_t pixel, int k) { return int((pixel >> (8 * k)) & 0xff); }

// A premultiplied picture with a clear two-pixel border, smooth colours, a
// hard-edged opaque block and a half-transparent band.
std::vector<uint32_t> picture()
{
    std::vector<uint32_t> p(kW * kH, 0);
    for (int y = 2; y < kH - 2; ++y)
        for (int x = 2; x < kW - 2; ++x) {
            int a = y > 40 ? 128 : 255;
            if (x > 60 && x < 75 && y > 10 && y < 25) a = 255;
            const int r = (x * 2 * a) / 255, g = (y * 3 * a) / 255, b = (((x + y) * 2) % 256) * a / 255;
            p[y * kW + x] = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    return p;
}

// The exact sample: bilinear over doubles, coordinates clamped into the
// picture, as fill documents.
double reference(const std::vector<uint32_t>& pic, double u, double v, int k)
{
    u = std::clamp(u - 0.5, 0.0, double(kW - 1)), v = std::clamp(v - 0.5, 0.0, double(kH - 1));
    const int x0 = std::min(int(u), kW - 2), y0 = std::min(int(v), kH - 2);
    const double fx = u - x0, fy = v - y0;
    auto at = [&](int x, int y) { return double(channel(pic[y * kW + x], k)); };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

struct Case {
    const char* name;
    double map[3][3];  // device pixels to picture pixels, row vectors
};

// Device to picture maps: plain scales, a shear, and pictures turned away
// under perspective as stacked covers and their reflections are.
const Case kCases[] = {
    {"enlarged", {{0.45, 0, 0}, {0, 0.4, 0}, {-10, -8, 1}}},
    {"reduced and sheared", {{1.7, 0.3, 0}, {-0.2, 1.5, 0}, {-30, -40, 1}}},
    {"turned about y", {{0.9, 0.1, 0.004}, {0, 0.75, 0}, {-20, -35, 0.7}}},
    {"turned the other way", {{0.6, -0.08, -0.003}, {0, 0.6, 0}, {5, -10, 1.1}}},
    {"tilted about x", {{0.5, 0, 0}, {0.05, 0.45, 0.002}, {-15, 3, 0.9}}},
    {"reflected, turned", {{0.8, 0.05, 0.0035}, {0, -0.7, 0}, {-25, 90, 0.8}}},
};

}

// Every pixel of a target matches the picture sampled exactly at its
// centre's inverse image and composited in doubles, within 2 levels.
TEST(ProjectiveSpans, RowsMatchAnExactInverseMapping)
{
    const auto pic = picture();
    const ProjectiveSpans::Picture source{pic.data(), kW, kH, kW};
    for (const auto& c : kCases)
        for (const auto blend : {ProjectiveSpans::Blend::Over, ProjectiveSpans::Blend::Copy})
            for (const unsigned alpha : {256u, 160u}) {
                SCOPED_TRACE(testing::Message() << c.name << (blend == ProjectiveSpans::Blend::Over ? " over" : " copy")
                                                << " alpha " << alpha);
                std::vector<uint32_t> target(kTargetW * kTargetH);
                auto background = [](int x, int y) {
                    const uint32_t a = uint32_t(100 + (x + y) % 156);
                    return a << 24 | (uint32_t(x) % a) << 16 | (uint32_t(y) % a) << 8 | a / 2;
                };
                for (int y = 0; y < kTargetH; ++y)
                    for (int x = 0; x < kTargetW; ++x) target[y * kTargetW + x] = background(x, y);
                // Spans of every length and start, as polygons give them.
                for (int y = 0; y < kTargetH; ++y) {
                    const int x0 = (y * 7) % 23, x1 = kTargetW - (y * 5) % 31;
                    ProjectiveSpans::fill(&target[y * kTargetW], y, x0, x1, source, c.map, blend, alpha);
                }
                int worst = 0, changed = 0;
                for (int y = 0; y < kTargetH; ++y) {
                    const int x0 = (y * 7) % 23, x1 = kTargetW - (y * 5) % 31;
                    for (int x = 0; x < kTargetW; ++x) {
                        const uint32_t got = target[y * kTargetW + x], before = background(x, y);
                        if (x < x0 || x >= x1) {
                            ASSERT_EQ(got, before) << "outside the span at " << x << ", " << y;
                            continue;
                        }
                        const double X = x + 0.5, Y = y + 0.5;
                        const double p = X * c.map[0][0] + Y * c.map[1][0] + c.map[2][0];
                        const double q = X * c.map[0][1] + Y * c.map[1][1] + c.map[2][1];
                        const double w = X * c.map[0][2] + Y * c.map[1][2] + c.map[2][2];
                        ASSERT_GT(w, 0) << c.name;
                        double s[4];
                        for (int k = 0; k < 4; ++k) s[k] = reference(pic, p / w, q / w, k) * alpha / 256;
                        for (int k = 0; k < 4; ++k) {
                            double expected = s[k];
                            if (blend == ProjectiveSpans::Blend::Over)
                                expected += channel(before, k) * (255 - s[3]) / 255;
                            worst = std::max(worst, int(std::lround(std::fabs(channel(got, k) - expected))));
                        }
                        changed += got != before;
                    }
                }
                EXPECT_LE(worst, 2);
                EXPECT_GT(changed, 2000);  // the picture is in view
            }
}

// Maps that send pixels to no point (0 / 0), to infinity or behind the eye
// still read only the picture: with its clear border, nothing is drawn.
TEST(ProjectiveSpans, DegenerateMapsReadOnlyThePicture)
{
    const auto pic = picture();
    const ProjectiveSpans::Picture source{pic.data(), kW, kH, kW};
    const double maps[][3][3] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{1e300, 1e300, 0}, {-1e300, 0, 0}, {0, 0, 1e-300}},
    };
    for (const auto& map : maps) {
        std::vector<uint32_t> row(kTargetW, 0x80402010u);
        ProjectiveSpans::fill(row.data(), 7, 0, kTargetW, source, map, ProjectiveSpans::Blend::Over);
        EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](uint32_t p) { return p == 0x80402010u; }));
    }
}
