#pragma once
// Shared pieces of the fuzz harnesses: splitting one input into several
// values, and stopping the process on a broken invariant so that the fuzzer
// records the input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace Fuzz {

inline std::string_view text(const uint8_t* data, size_t size)
{
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The pieces between occurrences of `separator` (at most `limit`, the last
// taking the rest).
inline std::vector<std::string> split(std::string_view input, std::string_view separator, size_t limit = 64)
{
    std::vector<std::string> pieces;
    while (pieces.size() + 1 < limit) {
        const size_t at = input.find(separator);
        if (at == std::string_view::npos) break;
        pieces.emplace_back(input.substr(0, at));
        input.remove_prefix(at + separator.size());
    }
    pieces.emplace_back(input);
    return pieces;
}

[[noreturn]] inline void broken(const char* what, std::string_view detail = {})
{
    std::fprintf(stderr, "broken invariant: %s: %.*s\n", what, static_cast<int>(detail.size()),
                 detail.empty() ? "" : detail.data());
    std::abort();
}

inline void check(bool condition, const char* what, std::string_view detail = {})
{
    if (!condition) broken(what, detail);
}

// Reads an input as a run of values, zeros once it is used up. Numbers
// lean towards what breaks geometry: besides small values and any bit
// pattern, a table of the sizes that overflow fixed point and ints, and the
// values that are not finite.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size)
        : m_data(data)
        , m_left(size)
    { }
    bool empty() const { return m_left == 0; }
    uint8_t byte()
    {
        if (!m_left) return 0;
        --m_left;
        return *m_data++;
    }
    double number()
    {
        static const double table[] = {0,
                                       -0.0,
                                       1,
                                       -1,
                                       0.5,
                                       1e-300,
                                       4.9e-324,
                                       16384,
                                       16385,
                                       1 << 22,
                                       8388608,
                                       1.6e7,
                                       2e7,
                                       3.3e7,
                                       -3.3e7,
                                       536870912,
                                       1.07e9,
                                       2147483648.0,
                                       -2147483649.0,
                                       1e15,
                                       1e300,
                                       -1e300,
                                       std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN()};
        constexpr size_t kTable = sizeof table / sizeof table[0];
        const uint8_t b = byte();
        if (b < 64) return table[b % kTable];
        if (b < 80) {
            double raw = 0;
            uint8_t bits[8];
            for (auto& x : bits) x = byte();
            std::memcpy(&raw, bits, 8);
            return raw;
        }
        return (double(b) - 168) / 2;  // -44 to 43.5
    }

private:
    const uint8_t* m_data;
    size_t m_left;
};

}
