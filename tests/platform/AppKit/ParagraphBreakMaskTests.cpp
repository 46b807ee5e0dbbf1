#include "AppKit/ParagraphBreakMask.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Every kernel this machine runs finds the breaks a plain comparison finds,
// including units that differ from a break only in one byte.
TEST(ParagraphBreakMask, EveryKernelFindsWhatAPlainComparisonFinds)
{
    std::vector<ParagraphBreakMask> kernels{paragraphBreakMaskPortable, paragraphBreakMask()};
    if (auto wide = paragraphBreakMaskWide()) kernels.push_back(wide);
    const char16_t alphabet[] = {u'a', u'\n', u'\r', 0x2029, 0x2028, 0x0a0a, 0x200a, 0x290d, 0x0d00, u' ', 0xffff};
    std::mt19937 random(7);
    std::vector<char16_t> block(64);
    for (int round = 0; round < 20000; ++round) {
        // Sparse and dense blocks alike.
        const unsigned density = 1 + random() % 10;
        uint64_t expected = 0;
        for (int k = 0; k < 64; ++k) {
            block[k] = random() % density == 0 ? alphabet[random() % std::size(alphabet)] : u'x';
            if (block[k] == u'\n' || block[k] == u'\r' || block[k] == 0x2029) expected |= uint64_t{1} << k;
        }
        for (auto kernel : kernels) ASSERT_EQ(kernel(block.data()), expected) << "round " << round;
    }
}
