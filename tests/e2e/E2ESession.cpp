/*
 * Gives each end-to-end test its own throwaway desktop: a temporary folder tree that serves as
 * home and as the XDG folders, an Xvfb server, a root window painted grey by the helper, and
 * xcompmgr running on top. Every tool and program goes through spawn, which forks it with the
 * session environment and its output in a log under the root, and records its pid in m_started.
 * run waits for that pid within a scaled limit, kills it if it hangs, and returns the log text.
 * Window lookups parse xdotool and xwininfo output, and screenshots are taken with import and
 * loaded through cairo into a Shot. A constructor that fails stores a problem text and stops
 * early, and the destructor stops whatever children are still recorded.
 */
#include "E2ESession.h"

#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "WaitUntil.h"
#include "XvfbServer.h"

namespace e2e {
namespace fs = std::filesystem;
using test_support::dieWithParent;
using test_support::stopChild;
using namespace std::chrono_literals;

namespace {
std::string env(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and an empty one both come back as "".
    return value ? value : "";
}

// Reaps the child if it has ended: its exit status, 128 + signal for a
// killed one, -1 while it runs, or -2 if it is not a child of this process
// (any more).
int reap(pid_t pid)
{
    int status = 0;
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    // A child killed by SIGTERM (15) answers 128 + 15 = 143. A waitpid result of 0 means the child
    // is still running; a negative one means there is no such child, for example because it was
    // already reaped.
    if (reaped == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return reaped < 0 ? -2 : -1;
}

// Waits for the child's end as reap() answers it, -1 when it still runs at
// the (scaled) limit.
int awaitEnd(pid_t pid, std::chrono::milliseconds limit, const std::source_location& where)
{
    int status = -1;
    // Polls every 20 ms and keeps the last answer from reap, so the status of an ended child is
    // returned.
    test_support::waitUntil([&] { return (status = reap(pid)) != -1; }, limit, 20ms, where);
    return status;
}

std::string commandLine(const std::vector<std::string>& argv)
{
    std::string line;
    // Joins the arguments with single spaces and no quoting; the result is used only in failure
    // messages.
    for (const auto& a : argv) line += (line.empty() ? "" : " ") + a;
    return line;
}

// The pointers point into the strings' own buffers and end with a null entry for execvpe, so the
// strings must stay alive and unchanged until exec.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (auto& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}
}  // namespace

uint32_t Shot::pixel(int x, int y) const
{
    // An out-of-range point answers 0xffffffff, which no masked 24-bit pixel can equal, so count
    // can tell it apart and skip it.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0xffffffffu;
    // Pixels are stored row-major, and the top byte is dropped so that callers compare plain
    // 0xRRGGBB values.
    return m_pixels[size_t(y) * size_t(m_width) + size_t(x)] & 0xffffff;
}

int Shot::count(int x, int y, int w, int h, const std::function<bool(uint32_t)>& test) const
{
    int n = 0;
    // The rectangle may extend past the shot, and only pixels on it are counted: a 10×10 box at x
    // = -5 covers at most 50 pixels.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (pixel(i, j) != 0xffffffffu && test(pixel(i, j))) ++n;
    return n;
}

bool isReddish(uint32_t rgb)
{
    const int r = int(rgb >> 16) & 0xff, g = int(rgb >> 8) & 0xff, b = int(rgb) & 0xff;
    return r > 150 && g < 110 && b < 110;
}

Session::Session(std::string name, std::vector<std::string> serverArguments)
    : m_name(std::move(name))
    , m_serverArguments(std::move(serverArguments))
{
    std::string pattern = (fs::temp_directory_path() / "plumbline-e2e-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; if it fails, no server is started and only the problem
    // text is set.
    if (!mkdtemp(pattern.data())) {
        m_problem = "cannot make a temporary folder";
        return;
    }
    m_root = pattern;
    for (const char* sub : {"home", "config", "data", "cache", "state", "runtime"})
        fs::create_directories(m_root + "/" + sub);
    // The XDG runtime folder has to be private to its owner, hence mode 0700.
    chmod((m_root + "/runtime").c_str(), 0700);
    m_config = m_root + "/config";
    if (!startServer()) return;
    // A grey root under a compositor, as on a desktop.
    if (run({E2E_HELPER, "root", "6e6e6e"}).status != 0) {
        m_problem = "cannot paint the root window";
        // Clearing the display marks the session as unusable after the painting fails.
        m_display.clear();
        return;
    }
    // xcompmgr is not waited for; its pid stays in m_started, so the destructor stops it.
    spawn({"xcompmgr"}, "xcompmgr.log");
}

Session::~Session()
{
    // Children are stopped newest first, and the server only after all its clients.
    for (auto it = m_started.rbegin(); it != m_started.rend(); ++it) stopChild(*it);
    m_server.stop();
    // m_root is empty when mkdtemp failed. The error_code overload keeps a failed removal from
    // throwing out of the destructor.
    if (!m_root.empty()) {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
}

bool Session::startServer()
{
    if (!m_server.start(kScreenWidth, kScreenHeight, m_serverArguments, m_root + "/xvfb.log")) {
        m_problem = m_server.problem();
        return false;
    }
    m_display = m_server.display();
    return true;
}

std::vector<std::string> Session::environment() const
{
    std::string asan = env("ASAN_OPTIONS");
    // Adds the suppressions to any inherited options: "detect_leaks=0" becomes
    // "detect_leaks=0:suppressions=…".
    asan += std::string(asan.empty() ? "" : ":") + "suppressions=" E2E_ASAN_SUPPRESSIONS;
    std::vector<std::string> result = {
        "PATH=" + m_pathPrefix + env("PATH"),
        "DISPLAY=" + m_display,
        "HOME=" + m_root + "/home",
        "XDG_CONFIG_HOME=" + m_config,
        "XDG_DATA_HOME=" + m_root + "/data",
        "XDG_CACHE_HOME=" + m_root + "/cache",
        "XDG_STATE_HOME=" + m_root + "/state",
        "XDG_RUNTIME_DIR=" + m_root + "/runtime",
        "LANG=C.UTF-8",
        "LC_ALL=C.UTF-8",
        "TZ=UTC",
        "ASAN_OPTIONS=" + asan,
    };
    // Each of these is passed on only when it is set and not empty.
    for (const char* passed : {"UBSAN_OPTIONS", "LSAN_OPTIONS", "PLUMBLINE_RESOURCES"})
        if (!env(passed).empty()) result.push_back(std::string(passed) + "=" + env(passed));
    return result;
}

pid_t Session::spawn(const std::vector<std::string>& argv, const std::string& log)
{
    // Copies are needed because pointers() wants mutable strings; everything is built before fork,
    // so the child only makes system calls before exec.
    std::vector<std::string> args = argv, vars = environment();
    auto argp = pointers(args), envp = pointers(vars);
    const std::string logPath = m_root + "/" + log;
    // The parent's pid is read before fork so that the child can hand it to dieWithParent.
    const pid_t self = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        dieWithParent(self);
        // The log is opened in append mode, so a second run that names the same log adds to it
        // instead of overwriting it.
        const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execvpe(argp[0], argp.data(), envp.data());
        // This line is reached only if exec failed; 127 is the shell's status for a command that
        // could not be run.
        _exit(127);
    }
    // A failed fork returns -1 and records nothing.
    if (pid > 0) m_started.push_back(pid);
    return pid;
}

Result Session::run(const std::vector<std::string>& argv, std::chrono::milliseconds limit, std::source_location where)
{
    // The counter is shared by every session in the process, so each call gets a log name of its
    // own.
    static int serial = 0;
    const std::string log = "run-" + std::to_string(++serial) + ".log";
    const pid_t pid = spawn(argv, log);
    Result result;
    result.status = awaitEnd(pid, limit, where);
    if (result.status == -1) {
        // A hung tool is killed and then reaped by the blocking waitpid.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The pid is already reaped at this point, so the destructor must not signal it again.
    std::erase(m_started, pid);
    result.output = readFile(m_root + "/" + log);
    // A tool that takes this long hangs: the test cannot go on as planned.
    if (result.status == -1)
        ADD_FAILURE_AT(where.file_name(), int(where.line()))
            << "\"" << commandLine(argv) << "\" did not end within " << test_support::scaled(limit).count() / 1000.0
            << " s and was killed; its output:\n"
            << result.output;
    return result;
}

pid_t Session::launchProgram(const std::string& log) { return spawn({E2E_PROGRAM}, log); }

std::string Session::waitForWindow(const std::string& classPattern, std::chrono::milliseconds limit,
                                   std::source_location where)
{
    std::string window;
    // The class, not the instance: the instance is the window's role once it
    // has one.
    test_support::waitUntil(
        [&] {
            Result found = run({"xdotool", "search", "--onlyvisible", "--class", classPattern}, kToolLimit, where);
            // Only the first matching window id is kept.
            if (found.status == 0 && !found.output.empty()) window = found.output.substr(0, found.output.find('\n'));
            return !window.empty();
        },
        limit, 100ms, where);
    return window;
}

std::vector<std::pair<int, int>> menuBarTitles(const Shot& shot)
{
    auto isText = [](uint32_t rgb) { return (rgb & 0xff) < 0x80; };
    std::vector<std::pair<int, int>> runs;
    // The gap starts above 10, so the first text column always opens a run.
    int gap = 100;
    for (int x = 0; x < shot.width(); ++x) {
        // A column counts as text when any pixel in rows 4 to 19 has a blue byte below 0x80. For
        // example, text in columns 10–30 and 34–40 (a gap of 3) forms one run 10–40, and text at
        // column 60 (a gap of 19) opens a new one.
        if (shot.count(x, 4, 1, 16, isText) == 0) {
            ++gap;
            continue;
        }
        // The words of one title are a space apart; titles are further.
        if (gap > 10) runs.push_back({x, x});
        runs.back().second = x;
        gap = 0;
    }
    return runs;
}

WindowBox Session::clientBox(const std::string& window)
{
    const Result r = run({"xwininfo", "-id", window});
    WindowBox box;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        // Parses a line such as "Absolute upper-left X:  120" into x = 120; keys the output lacks
        // leave the box's defaults.
        const int value = std::atoi(line.c_str() + colon + 1);
        if (key.find("Absolute upper-left X") != std::string::npos) box.x = value;
        if (key.find("Absolute upper-left Y") != std::string::npos) box.y = value;
        // Width and height must match the key exactly, including its two leading spaces.
        if (key == "  Width") box.width = value;
        if (key == "  Height") box.height = value;
    }
    return box;
}

WindowBox Session::openMenuBarMenu(size_t title, std::source_location where)
{
    std::vector<std::pair<int, int>> runs;
    pollShot(
        "menu-bar", [&](const Shot& s) { return (runs = menuBarTitles(s)).size() > title; }, test_support::kHangLimit,
        where);
    // If the titles never appear, an empty box comes back.
    if (runs.size() <= title) return {};
    // With a nudge either way, so that the pointer moves even when it is there.
    const std::string x = std::to_string((runs[title].first + runs[title].second) / 2);
    run({"xdotool", "mousemove", x, "12", "mousemove_relative", "1", "0", "mousemove_relative", "--", "-1", "0",
         "click", "1"},
        kToolLimit, where);
    std::vector<std::string> menus;
    test_support::waitUntil(
        [&] {
            // Waits until exactly one menu window is visible.
            return (menus = findWindows({"--classname", "^menu$"}, where)).size() == 1;
        },
        test_support::kHangLimit, 100ms, where);
    return menus.size() == 1 ? clientBox(menus.front()) : WindowBox{};
}

std::vector<std::string> Session::findWindows(const std::vector<std::string>& criteria, std::source_location where)
{
    std::vector<std::string> argv = {"xdotool", "search", "--onlyvisible"};
    argv.insert(argv.end(), criteria.begin(), criteria.end());
    const Result found = run(argv, kToolLimit, where);
    std::vector<std::string> windows;
    std::istringstream lines(found.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) windows.push_back(line);
    return windows;
}

std::string Session::waitForWindowNamed(const std::string& name, std::chrono::milliseconds limit,
                                        std::source_location where)
{
    std::vector<std::string> found;
    test_support::waitUntil(
        [&] {
            // The anchors make the whole name match; the name itself is read as a regular
            // expression.
            return !(found = findWindows({"--name", "^" + name + "$"}, where)).empty();
        },
        limit, 100ms, where);
    return found.empty() ? "" : found.front();
}

// A call that finds the child ended also reaps it, so any later reap of that pid answers -2.
bool Session::alive(pid_t pid) { return reap(pid) == -1; }

int Session::terminate(pid_t pid, std::chrono::milliseconds limit, std::source_location where)
{
    kill(pid, SIGTERM);
    const int status = awaitEnd(pid, limit, where);
    // On a timeout the pid stays in m_started, and the destructor's stopChild deals with it.
    if (status != -1) std::erase(m_started, pid);
    return status;
}

Shot Session::takeShot(const std::string& path, const std::source_location& where)
{
    Shot shot;
    // If import fails, the default Shot is returned.
    if (run({"import", "-window", "root", path}, kToolLimit, where).status != 0) return shot;
    // cairo returns an error surface instead of null when loading fails, and that surface is still
    // destroyed below.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // Flushing makes the surface's memory current before it is read directly.
        cairo_surface_flush(surface);
        shot.m_width = cairo_image_surface_get_width(surface);
        shot.m_height = cairo_image_surface_get_height(surface);
        // The stride can be larger than width × 4, so rows are copied one at a time rather than in
        // a single block.
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        shot.m_pixels.resize(size_t(shot.m_width) * size_t(shot.m_height));
        for (int y = 0; y < shot.m_height; ++y)
            std::memcpy(&shot.m_pixels[size_t(y) * size_t(shot.m_width)], data + size_t(y) * size_t(stride),
                        size_t(shot.m_width) * 4);
    }
    cairo_surface_destroy(surface);
    return shot;
}

Shot Session::pollShot(const std::string& label, const std::function<bool(const Shot&)>& test,
                       std::chrono::milliseconds limit, std::source_location where)
{
    fs::create_directories(E2E_SHOTS);
    // Each poll overwrites the same file, so the last shot taken stays on disk for inspection.
    const std::string path = std::string(E2E_SHOTS) + "/" + m_name + "-" + label + ".png";
    Shot shot;
    test_support::waitUntil(
        [&] {
            shot = takeShot(path, where);
            return shot.valid() && test(shot);
        },
        limit, 100ms, where);
    // The last shot is returned even when the test never held, so callers check it again.
    return shot;
}

std::string Session::readFile(const std::string& path) const
{
    std::ifstream in(path);
    std::stringstream text;
    // A missing file reads as an empty string.
    text << in.rdbuf();
    return text.str();
}

}  // namespace e2e
