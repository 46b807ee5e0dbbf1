#pragma once
// The one way a test waits for what another thread or process does: the
// condition is asked again and again until it holds or the deadline passes.
// The answer says whether it held, so a test fails with its own message
// instead of hanging; nothing waits a fixed time and hopes.
//
// A limit only guards against a hang: a wait that succeeds ends as soon as
// its condition holds. Every limit is multiplied by the factor in
// PLUMBLINE_TEST_TIMEOUT_SCALE (default 1), so one setting widens them all on
// a slow or crowded machine.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <source_location>
#include <string>
#include <thread>

namespace test_support {

// The limit of a wait for what takes a moment on a quiet machine: only a
// guard against a hang, and generous, as a sanitizer build on a crowded
// machine can take many times as long.
inline constexpr std::chrono::milliseconds kHangLimit = std::chrono::seconds(60);

// The factor every limit is multiplied by: PLUMBLINE_TEST_TIMEOUT_SCALE when it
// is a positive number, else 1.
inline double timeoutScale()
{
    static const double scale = [] {
        const char* text = std::getenv("PLUMBLINE_TEST_TIMEOUT_SCALE");
        if (!text || !*text) return 1.0;
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (*end != '\0' || !(value > 0) || value > 1000) {
            std::fprintf(stderr, "PLUMBLINE_TEST_TIMEOUT_SCALE=\"%s\" is not a positive factor; using 1\n", text);
            return 1.0;
        }
        return value;
    }();
    return scale;
}

// A limit against a hang, widened by the scale.
inline std::chrono::milliseconds scaled(std::chrono::milliseconds limit)
{
    return std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(double(limit.count()) * timeoutScale()));
}
inline double scaledSeconds(double seconds) { return seconds * timeoutScale(); }

// Tells on the test's output where a wait gave up, and after how long: the
// test's own assertion then says what it expected.
inline void reportGivingUp(std::chrono::milliseconds limit, const std::source_location& where)
{
    std::fprintf(stderr, "%s:%u: gave up waiting after %.1f s (PLUMBLINE_TEST_TIMEOUT_SCALE %g)\n", where.file_name(),
                 unsigned(where.line()), double(limit.count()) / 1000, timeoutScale());
}

// Asks the condition, then again every `interval`, until it holds (true) or
// the scaled `limit` has passed since the call (false, after one last
// question, and a line on stderr that says where it gave up).
template <typename Condition>
bool waitUntil(Condition&& condition, std::chrono::milliseconds limit,
               std::chrono::microseconds interval = std::chrono::milliseconds(10),
               const std::source_location& where = std::source_location::current())
{
    const auto widened = scaled(limit);
    const auto deadline = std::chrono::steady_clock::now() + widened;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            if (condition()) return true;
            reportGivingUp(widened, where);
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
}

// Waits for a child process to end: its wait status, or nothing when it
// still runs after `limit` (it is left running; the caller decides).
inline std::optional<int> waitForExit(pid_t child, std::chrono::milliseconds limit,
                                      const std::source_location& where = std::source_location::current())
{
    int status = 0;
    if (waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, limit, std::chrono::milliseconds(10),
                  where))
        return status;
    return std::nullopt;
}

// Waits for a child process to end, killing it when it has not after
// `limit`; answers its wait status, or nothing when it had to be killed.
inline std::optional<int> waitForExitOrKill(pid_t child, std::chrono::milliseconds limit,
                                            const std::source_location& where = std::source_location::current())
{
    if (auto status = waitForExit(child, limit, where)) return status;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return std::nullopt;
}

}  // namespace test_support
