/*
 * Starts a virtual X server (Xvfb) as a child process, learns its display name through a pipe, and
 * stops it again. start first stops any server it started before, then forks; the child ties its
 * life to the parent, sends its output to a log and runs Xvfb with -displayfd 3. The parent reads
 * the display number from the pipe until a newline or end of file, within kHangLimit. start and
 * stop share m_pid, m_display and m_problem.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "WaitUntil.h"

namespace test_support {

void dieWithParent(pid_t parent)
{
    // The kernel sends SIGKILL to the child when the parent dies; the getppid check covers a
    // parent that was already gone before prctl ran, when no signal would ever come.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
}

bool onPath(const char* program)
{
    const char* path = std::getenv("PATH");
    // With PATH unset, these two folders are searched; "/a:/b" tries "/a" and then "/b", and the
    // loop stops after the segment that has no colon after it.
    const std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

void stopChild(pid_t pid, std::chrono::milliseconds limit)
{
    // Guards kill: a pid of 0 would signal the caller's own process group and -1 every process it
    // may signal.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    // SIGTERM first; waitForExitOrKill then reaps the child, or sends SIGKILL after `limit`.
    waitForExitOrKill(pid, limit);
}

bool XvfbServer::start(int width, int height, const std::vector<std::string>& extraArguments,
                       const std::string& logPath)
{
    stop();
    m_problem.clear();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        m_problem = "pipe failed";
        return false;
    }
    const std::string log = logPath.empty() ? "/dev/null" : logPath;
    std::vector<std::string> arguments{
        "Xvfb",     "-displayfd", "3",
        "-noreset", "-nolisten",  "tcp",
        "-screen",  "0",          std::to_string(width) + "x" + std::to_string(height) + "x24"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t self = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        dieWithParent(self);
        dup2(fds[1], 3);  // -displayfd names a descriptor the server inherits
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        execvp("Xvfb", argv.data());
        // Only reached when exec fails.
        _exit(127);
    }
    // fds[1] closes on exec, so after this close only Xvfb's inherited descriptor 3 keeps the pipe
    // open, and read sees end of file if the server dies.
    close(fds[1]);
    if (m_pid < 0) {
        close(fds[0]);
        m_problem = "fork failed";
        return false;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    bool complete = false;
    pollfd p{fds[0], POLLIN, 0};
    // The interval is 0 because poll itself waits up to 100 ms; end of file or '\n' ends the wait,
    // so "1\n" leaves number "1" and the display ":1".
    waitUntil(
        [&] {
            if (poll(&p, 1, 100) <= 0) return false;
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') return complete = true;
            number.push_back(c);
            return false;
        },
        kHangLimit, std::chrono::milliseconds(0));
    close(fds[0]);
    // No digits means Xvfb died or never answered; the log becomes the problem text, which is
    // empty when no logPath was given.
    if (number.empty()) {
        std::ostringstream text;
        text << std::ifstream(log).rdbuf();
        m_problem = "Xvfb did not start: " + text.str();
        stop();
        return false;
    }
    m_display = ":" + number;
    return true;
}

void XvfbServer::stop()
{
    stopChild(m_pid);
    // A second stop then does nothing, through the pid guard in stopChild.
    m_pid = -1;
    m_display.clear();
}

}  // namespace test_support
