/*
 * Joins and splits UTF-8 paths as plain strings, and does file work that answers 0 or an errno
 * value rather than throwing. writeAtomicallyAt makes an exclusively created, randomly named
 * hidden file beside the target, locks it, writes, syncs and renames it into place.
 * removeStaleTemporaryFiles finds leftovers by that same name pattern and treats a held lock as a
 * live writer. Reads of files others may place check the entry before opening it, open without
 * following links or blocking, recheck the descriptor, then read within a byte bound.
 */
#include "Foundation/FileSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "Foundation/NSFileManager.h"

namespace FileSupport {

std::string fsPath(const Ref<NSString>& path) { return path ? path->UTF8String() : std::string(); }

Ref<NSString> stringFromFileSystem(std::string_view bytes)
{
    return NSString::stringWithUTF16(ConvertUTF8ToUTF16Replacing(bytes));
}

// Slashes between the parts collapse to one. join("/a/", "//b") trims to "/a", skips both leading
// slashes of the name and gives "/a/b"; join("/", "b") keeps the root's slash and gives "/b".
std::string join(std::string_view directory, std::string_view name)
{
    if (directory.empty()) return std::string(name);
    if (name.empty()) return std::string(directory);
    std::string out(withoutTrailingSlashes(directory));
    size_t start = 0;
    while (start < name.size() && name[start] == '/') ++start;
    if (out.back() != '/') out += '/';
    out.append(name.substr(start));
    return out;
}

std::string_view withoutTrailingSlashes(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

std::optional<std::string> pathBelow(std::string_view path, std::string_view folder)
{
    // Compares bytes only: under "/a", the path "/a/b" leaves "/b" and "/a" leaves "", while "/ab"
    // leaves "b", which the next check refuses.
    if (!path.starts_with(folder)) return std::nullopt;
    const std::string_view rest = path.substr(folder.size());
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
    return std::string(rest);
}

std::string lastComponent(std::string_view path)
{
    path = withoutTrailingSlashes(path);
    if (path == "/") return "/";
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string extension(std::string_view path)
{
    std::string last = lastComponent(path);
    size_t dot = last.rfind('.');
    // A leading dot marks a hidden name, not an extension: ".profile" gives "", "a.tar.gz" gives
    // "gz" and "a." gives "".
    if (dot == std::string::npos || dot == 0 || last == "/") return "";
    return last.substr(dot + 1);
}

std::string deletingLastComponent(std::string_view path)
{
    path = withoutTrailingSlashes(path);
    size_t slash = path.rfind('/');
    // A bare name has no parent: "a" gives "". Meanwhile "/a/b/" gives "/a", and both "/a" and "/"
    // give "/".
    if (slash == std::string_view::npos) return "";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeDirectory()
{
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string expandTilde(std::string_view path)
{
    if (path.empty() || path[0] != '~') return std::string(path);
    // "~" joins an empty rest and gives the home folder itself; "~/x" gives the home folder
    // followed by "/x".
    if (path.size() == 1 || path[1] == '/') return join(homeDirectory(), path.substr(1));
    return std::string(path);  // "~user" is left alone
}

int makeDirectories(const std::string& path, unsigned mode)
{
    if (path.empty()) return ENOENT;
    struct stat st { };
    // stat follows links, so a link to a folder counts as an existing folder. Anything else
    // already at the path answers ENOTDIR.
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT) return errno;
    std::string parent = deletingLastComponent(path);
    // The climb stops at "" for a relative path and at "/", whose parent is itself.
    if (!parent.empty() && parent != path)
        if (int error = makeDirectories(parent, mode)) return error;
    // EEXIST counts as success, since the folder may appear between the stat above and this mkdir.
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return errno;
    return 0;
}

// Writes every byte, resuming after interruptions; answers 0 or an errno value.
static int writeAll(int fd, const void* bytes, size_t length)
{
    const char* p = static_cast<const char*>(bytes);
    for (size_t done = 0; done < length;) {
        ssize_t n = ::write(fd, p + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes on a nonempty request answers EIO rather than looping forever.
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

int writeInPlace(const std::string& path, const void* bytes, size_t length, unsigned mode)
{
    // O_TRUNC empties the file before any byte is written, so a failure part way leaves it short.
    // The mode applies only when the file is new.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    int error = writeAll(fd, bytes, length);
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    return error;
}

std::string damagedCopyName(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    const std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    // Counting starts at 2, so the first clash gives "<base>-2".
    for (int n = 2; ::access(name.c_str(), F_OK) == 0; ++n) name = base + "-" + std::to_string(n);
    return name;
}

int keepDamagedBytes(const std::string& path, const void* bytes, size_t length, std::string& keptAs)
{
    const std::string name = damagedCopyName(path);
    int error = makeDirectories(deletingLastComponent(name), 0700);
    // Whole or not at all: a copy cut short (a full disk) would pass for the
    // whole value.
    if (!error) error = writeAtomically(name, bytes, length, 0600);
    if (error) return error;
    keptAs = name;
    return 0;
}

namespace {

// Reads to the end, at most `limit` bytes; answers 0 or an errno value.
template <typename Bytes> int readAll(int fd, size_t limit, Bytes& out)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    // The fstat size only reserves memory and refuses an oversized file early. A special file
    // reports 0 and a growing file can differ, so the loop counts the bytes it actually gets.
    if (info.st_size > 0) {
        if (static_cast<unsigned long long>(info.st_size) > limit) return EFBIG;
        out.reserve(static_cast<size_t>(info.st_size));
    }
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) return 0;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // The file may grow while it is read.
        if (static_cast<size_t>(n) > limit - out.size()) return EFBIG;
        out.insert(out.end(), chunk, chunk + n);
    }
}

// Takes ownership of fd: once the open has succeeded, it is closed here on every path.
template <typename Bytes> int readOpened(int fd, size_t limit, Bytes& out)
{
    out.clear();
    // A negative fd means the caller's open failed and errno still holds why, so that open must be
    // the last call made before this one.
    if (fd < 0) return errno;
    int error = readAll(fd, limit, out);
    ::close(fd);
    // Partial bytes are dropped and their memory released, so out is empty on failure.
    if (error) {
        out.clear();
        out.shrink_to_fit();
    }
    return error;
}

}

int readFile(const std::string& path, std::vector<uint8_t>& out)
{
    return readOpened(::open(path.c_str(), O_RDONLY | O_CLOEXEC), SIZE_MAX, out);
}

int readRegularFile(int directory, const std::string& name, size_t limit, std::string& out)
{
    out.clear();
    // Looked at before it is opened: opening a device can act on it (a tape
    // rewinds, a terminal hangs up).
    struct stat entry { };
    // AT_SYMLINK_NOFOLLOW describes the entry itself, so a link is refused here rather than having
    // its target checked.
    if (::fstatat(directory, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (S_ISLNK(entry.st_mode)) return ELOOP;
    if (S_ISDIR(entry.st_mode)) return EISDIR;
    if (!S_ISREG(entry.st_mode)) return ENODEV;
    // These flags cover an entry swapped after the check: a link fails to open, and a FIFO opens
    // without waiting for a writer.
    int fd = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A socket cannot be opened at all.
    if (fd < 0) return errno == ENXIO ? ENODEV : errno;
    struct stat info { };
    // The opened descriptor is checked again because the entry may have changed since fstatat.
    // info starts zeroed, so a failed fstat reports ENODEV.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        return error;
    }
    return readOpened(fd, limit, out);
}

int openPrivateFolder(int directory, const std::string& name, bool create)
{
    // EEXIST is ignored; whatever already holds the name is judged by the checks below.
    if (create && ::mkdirat(directory, name.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    int fd = ::openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved before fstatat can overwrite it. A link in place of the folder is then
        // reported as ELOOP, whatever error the open gave.
        const int error = errno;
        struct stat st { };
        const bool link = ::fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        errno = link ? ELOOP : error;
        return -1;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

namespace {

// Deeper than anything this program makes; a bound on the descriptors held.
constexpr int kDeepestTree = 16;

int removeTree(int directory, const std::string& name, int depth)
{
    // Unlinking first removes a file or a link without following it; ENOENT counts as already
    // removed.
    if (::unlinkat(directory, name.c_str(), 0) == 0 || errno == ENOENT) return 0;
    // Linux answers EISDIR for a folder.
    if (errno != EISDIR) return errno;
    // Each level holds one open folder, so this bound keeps at most 16 descriptors open at once.
    if (depth >= kDeepestTree) return ELOOP;
    // O_NOFOLLOW makes a link swapped in for the folder fail to open rather than be walked.
    int fd = ::openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view n = entry->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
    int error = 0;
    // Children are reached through dirfd(dir), relative to the folder already open, never by path.
    // Every child is tried and the first error is kept, and the folder itself is removed only when
    // all of them went.
    for (const auto& n : names)
        if (int e = removeTree(::dirfd(dir), n, depth + 1); e && !error) error = e;
    ::closedir(dir);
    if (error) return error;
    if (::unlinkat(directory, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return errno;
    return 0;
}

}

int removeTree(int directory, const std::string& name) { return removeTree(directory, name, 0); }

std::string sharedFileProblem(int error)
{
    switch (error) {
    case ELOOP: return "is a link";
    case EISDIR: return "is a folder";
    case ENOTDIR: return "is not a folder";
    case ENODEV: return "is not a regular file";
    case EFBIG: return "is too large";
    case EPERM: return "belongs to another user or may be written by others";
    default: return errnoText(error);
    }
}

namespace {

// "/a/prefs.plist" gives ".prefs.plist.tmp-", a hidden name in the same folder.
std::string temporaryPrefix(const std::string& path) { return "." + lastComponent(path) + ".tmp-"; }

// A new file for writing beside `name`, named temporaryPrefix + 6 letters.
int createTemporaryFile(int directory, const std::string& name, std::string& temporary)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    // kLetters holds 62 letters plus its terminating NUL, so sizeof is 63 and the range 0..61
    // covers exactly the letters.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryPrefix(name);
        for (int i = 0; i < 6; ++i) temporary += kLetters[pick(random)];
        // O_EXCL guarantees a file this call created, never one already there. Any error other
        // than a name clash ends the search at once.
        int fd = ::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}

int writeAtomicallyAt(int directory, const std::string& name, const void* bytes, size_t length, unsigned mode)
{
    std::string temporary;
    int fd = createTemporaryFile(directory, name, temporary);
    if (fd < 0) return errno;
    // Held until the file is closed, so that removeStaleTemporaryFiles can
    // tell a file being written from one a killed process left.
    ::flock(fd, LOCK_EX);
    int error = writeAll(fd, bytes, length);
    // The file was created 0600; fchmod then sets the requested mode exactly, with no umask
    // applied.
    if (!error && ::fchmod(fd, mode) != 0) error = errno;
    // Synced before the rename, so the name never points at contents not yet on disk.
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) error = errno;
    if (error) {
        ::unlinkat(directory, temporary.c_str(), 0);
        return error;
    }
    // Make the rename itself durable.
    ::fsync(directory);
    return 0;
}

int writeAtomically(const std::string& path, const void* bytes, size_t length, unsigned mode)
{
    const std::string directory = deletingLastComponent(path);
    // A path with no folder part uses the current folder; "/x" uses "/".
    int dirFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return errno;
    const int error = writeAtomicallyAt(dirFd, lastComponent(path), bytes, length, mode);
    ::close(dirFd);
    return error;
}

int removeStaleTemporaryFiles(const std::string& path)
{
    const std::string directory = deletingLastComponent(path);
    const std::string prefix = temporaryPrefix(path);
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        // Only the prefix followed by exactly six characters matches, the length
        // createTemporaryFile produces.
        if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) continue;
        const std::string file = join(directory, name);
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st { };
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
        // A non-blocking exclusive lock succeeds only when no writer still holds one, and the file
        // is then unlinked by path while this lock is held.
        if (regular && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(file.c_str()) == 0) ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

std::string errnoText(int error)
{
    char buffer[256];
    // The GNU strerror_r answers a pointer that may or may not be the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text;
}

Ref<NSError> posixError(int error, std::string_view action, std::string_view path)
{
    // The path is set between the quotes U+201C and U+201D. stringFromFileSystem keeps a path with
    // non-UTF-8 bytes from turning the text nil.
    std::string text = std::string(action) + " \u201C" + std::string(path) + "\u201D: " + errnoText(error) + ".";
    auto info = NSDictionary::dictionaryWithEntries({
        {NSLocalizedDescriptionKey(), stringFromFileSystem(text)},
        {NSFilePathErrorKey(), stringFromFileSystem(path)},
    });
    return NSError::errorWithDomain(NSPOSIXErrorDomain(), error, info);
}

}
