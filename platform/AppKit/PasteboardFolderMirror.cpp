// A shared pasteboard as a folder: "types" (a generation token, then one
// type a line, percent-encoded, a type with an empty name as a lone "%") and
// a folder named by the token holding "data-<type>" for each type whose data
// was given. A write makes a new generation beside the
// old one and then replaces "types" by a rename, so a reader sees the old or
// the new contents, never a mix, and a write that fails (a full disk) leaves
// the old contents readable. Writers take a lock on the folder; readers need
// none. Another process's write shows as a new token.
#include "AppKit/PasteboardFolderMirror.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <random>
#include <sstream>
#include <utility>

#include "Foundation/FileSupport.h"
#include "Foundation/NSLog.h"
#include "Foundation/PercentEscapes.h"

namespace {

constexpr size_t kTypesLimit = size_t(1) << 20;
constexpr size_t kLongestToken = 64;
constexpr char kTypesFile[] = "types";
constexpr char kPasteboardsFolder[] = "pasteboards";

// Type and pasteboard names become file names: only letters, digits and
// ".-_" stay.
std::string percentEncoded(const std::string& text)
{
    return PercentEscapes::encode(text,
                                  [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; });
}

// A type's line in "types": an empty line ends nothing in a text file, so a
// type with an empty name is a "%", which no name encodes to.
constexpr char kEmptyTypeLine[] = "%";

std::string typeLine(const std::string& type) { return type.empty() ? kEmptyTypeLine : percentEncoded(type); }

// The type a line of "types" names, when it is a line a writer writes: "a/../b"
// is not, nor a name encoded another way.
std::optional<std::string> typeOfLine(const std::string& line)
{
    if (line == kEmptyTypeLine) return std::string();
    std::string type = PercentEscapes::decode(line);
    if (line.empty() || percentEncoded(type) != line) return std::nullopt;
    return type;
}

// What the readers of one writing have taken from it, so that all its types
// together stay within kPasteboardFolderTotalLimit.
struct TakenBytes {
    size_t total = 0;
};

class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    { }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    { }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Where a pasteboard's folder is: <root>/<ipc>/pasteboards/<name>. The root
// is the user's own setting and is taken as it stands; below it nothing is
// followed, and every folder must be this user's alone.
struct Location {
    std::string root;
    std::string ipc;
    std::string name;   // percent-encoded
    std::string label;  // the pasteboard's name, for log lines
    std::string path() const { return root + "/" + ipc + "/" + kPasteboardsFolder + "/" + name; }
};

Location locate(const std::string& name)
{
    std::string runtime = FileSupport::environment("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') return {runtime, "plumbline-ipc", percentEncoded(name), name};
    std::string temporary = FileSupport::environment("TMPDIR");
    if (temporary.empty() || temporary.front() != '/') temporary = "/tmp";
    return {temporary, "plumbline-ipc-" + std::to_string(::geteuid()), percentEncoded(name), name};
}

enum class Depth { ipc, pasteboards, pasteboard };

// The folder at `depth`, made as needed when `create`. On failure `error`
// says why and `failed` names the folder.
struct OpenedFolder {
    Descriptor folder;
    int error = 0;
    std::string failed;
};

OpenedFolder openFolder(const Location& at, Depth depth, bool create)
{
    OpenedFolder out;
    auto step = [&](int parent, const std::string& name, bool privately) {
        out.failed = parent == AT_FDCWD ? name : out.failed + "/" + name;
        int fd = privately ? FileSupport::openPrivateFolder(parent, name, create)
                           : ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        out.error = fd < 0 ? errno : 0;
        out.folder = Descriptor(fd);
        return fd >= 0;
    };
    if (!step(AT_FDCWD, at.root, false) || !step(out.folder.get(), at.ipc, true) || depth == Depth::ipc) return out;
    if (!step(out.folder.get(), kPasteboardsFolder, true) || depth == Depth::pasteboards) return out;
    step(out.folder.get(), at.name, true);
    return out;
}

// A token is a folder name: digits and '-' only, so that no "types" file
// can point elsewhere.
bool isToken(const std::string& token)
{
    if (token.empty() || token.size() > kLongestToken) return false;
    for (char c : token)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

// Reads one type's data of one generation, when it is first asked for.
std::optional<std::string> readData(const Location& at, const std::string& token, const std::string& file,
                                    const std::string& type, TakenBytes& taken)
{
    auto opened = openFolder(at, Depth::pasteboard, false);
    // A generation another write has replaced since is gone, as its data.
    Descriptor generation(opened.folder ? FileSupport::openPrivateFolder(opened.folder.get(), token, false) : -1);
    if (!generation) return std::nullopt;
    std::string bytes;
    const size_t left = kPasteboardFolderTotalLimit - taken.total;
    const size_t limit = std::min(kPasteboardFolderDataLimit, left);
    const int error = FileSupport::readRegularFile(generation.get(), file, limit, bytes);
    if (error == EFBIG && limit < kPasteboardFolderDataLimit)
        NSLog("Pasteboard %s: the data of type %s is not read: with the %d MB of its other types read it is more "
              "than the %d MB a shared pasteboard carries in all",
              at.label, type, int(taken.total >> 20), int(kPasteboardFolderTotalLimit >> 20));
    else if (error == EFBIG)
        NSLog("Pasteboard %s: the data of type %s is not read: it is larger than the %d MB a shared pasteboard carries",
              at.label, type, int(kPasteboardFolderDataLimit >> 20));
    else if (error && error != ENOENT)
        NSLog("Pasteboard %s: the data of type %s is not read: %s %s", at.label, type,
              at.path() + "/" + token + "/" + file, FileSupport::sharedFileProblem(error));
    if (error) return std::nullopt;
    taken.total += bytes.size();
    return bytes;
}

class FolderPasteboardMirror : public PasteboardMirror {
public:
    explicit FolderPasteboardMirror(Location at)
        : m_at(std::make_shared<const Location>(std::move(at)))
    { }

    bool publish(PasteboardSource& pasteboard) override
    {
        auto [folder, error, failed] = openFolder(*m_at, Depth::pasteboard, true);
        if (!folder) return report(m_writeProblem, failed + " " + FileSupport::sharedFileProblem(error));
        // One writer at a time, so that none removes another's generation.
        if (::flock(folder.get(), LOCK_EX) != 0) return report(m_writeProblem, FileSupport::errnoText(errno));
        const std::string token = newToken();
        std::string problem = writeGeneration(folder.get(), token, pasteboard);
        if (!problem.empty()) {
            FileSupport::removeTree(folder.get(), token);
            return report(m_writeProblem, problem);
        }
        removeAllBut(folder.get(), token);
        m_seenToken = token;
        m_writeProblem.clear();
        return true;
    }

    std::optional<std::vector<PasteboardItemData>> fetch() override
    {
        auto [folder, error, failed] = openFolder(*m_at, Depth::pasteboard, false);
        std::string text;
        if (folder) error = FileSupport::readRegularFile(folder.get(), kTypesFile, kTypesLimit, text);
        if (error == ENOENT) {
            // Released or never written: empty.
            if (m_seenToken.empty()) return std::nullopt;
            m_seenToken.clear();
            return std::vector<PasteboardItemData>{};
        }
        if (error) {
            const std::string where = folder ? m_at->path() + "/" + kTypesFile : failed;
            report(m_readProblem, where + " " + FileSupport::sharedFileProblem(error));
            return std::nullopt;
        }
        std::istringstream lines(text);
        std::string token;
        std::getline(lines, token);
        if (token == m_seenToken) return std::nullopt;
        if (!isToken(token)) {
            report(m_readProblem, m_at->path() + "/" + kTypesFile + " is malformed");
            return std::nullopt;
        }
        m_seenToken = token;
        m_readProblem.clear();
        Descriptor generation(FileSupport::openPrivateFolder(folder.get(), token, false));
        PasteboardItemData item;
        auto taken = std::make_shared<TakenBytes>();
        for (std::string line; std::getline(lines, line);) {
            // Only a line as a writer writes it names a file of the folder,
            // and each type is taken once.
            const auto type = typeOfLine(line);
            if (!type) continue;
            if (std::any_of(item.begin(), item.end(), [&](const auto& flavor) { return flavor.type == *type; }))
                continue;
            // A type without its file was promised and never given: it is
            // not offered. What the file holds is checked when it is read.
            const std::string file = "data-" + percentEncoded(*type);
            struct stat st { };
            if (!generation || ::fstatat(generation.get(), file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            item.push_back({*type, [at = m_at, token, file, type = *type, taken] {
                                return readData(*at, token, file, type, *taken);
                            }});
        }
        return std::vector<PasteboardItemData>{std::move(item)};
    }

    void releaseGlobally() override
    {
        auto pasteboards = openFolder(*m_at, Depth::pasteboards, false);
        if (pasteboards.folder) FileSupport::removeTree(pasteboards.folder.get(), m_at->name);
        m_seenToken.clear();
    }

private:
    // Every given type's data in the folder `token`, then "types" naming it.
    // Answers what went wrong, or "".
    std::string writeGeneration(int folder, const std::string& token, PasteboardSource& pasteboard)
    {
        Descriptor generation(
            ::mkdirat(folder, token.c_str(), 0700) == 0 ? FileSupport::openPrivateFolder(folder, token, false) : -1);
        if (!generation) return FileSupport::errnoText(errno);
        std::string typesText = token + "\n";
        // Promised data the owner has not given yet stays absent outside.
        std::vector<std::pair<std::string, std::string>> given;
        size_t total = 0;
        for (const auto& type : pasteboard.types()) {
            typesText += typeLine(type) + "\n";
            auto data = pasteboard.givenDataForType(type);
            if (!data) continue;
            if (data->size() > kPasteboardFolderDataLimit)
                return "the data of type " + type + " is larger than the " +
                       std::to_string(kPasteboardFolderDataLimit >> 20) + " MB a shared pasteboard carries";
            total += data->size();
            given.emplace_back(type, std::move(*data));
        }
        if (total > kPasteboardFolderTotalLimit)
            return "the data of its types is larger than the " + std::to_string(kPasteboardFolderTotalLimit >> 20) +
                   " MB a shared pasteboard carries in all";
        for (const auto& [type, data] : given) {
            const std::string file = "data-" + percentEncoded(type);
            if (int error = FileSupport::writeAtomicallyAt(generation.get(), file, data.data(), data.size(), 0600))
                return FileSupport::errnoText(error);
        }
        if (int error = FileSupport::writeAtomicallyAt(folder, kTypesFile, typesText.data(), typesText.size(), 0600))
            return FileSupport::errnoText(error);
        return "";
    }

    // Older generations, and what writers that were killed left.
    static void removeAllBut(int folder, const std::string& token)
    {
        DIR* dir = ::fdopendir(::dup(folder));
        if (!dir) return;
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != kTypesFile && name != token) names.push_back(name);
        }
        ::closedir(dir);
        for (const auto& name : names) FileSupport::removeTree(folder, name);
    }

    // Logs a problem once, until writing (or reading) works again; answers NO.
    bool report(std::string& last, const std::string& problem)
    {
        if (last.empty()) {
            NSLog("Pasteboard %s cannot be %s: %s", m_at->label, &last == &m_writeProblem ? "written" : "read",
                  problem);
        }
        last = problem;
        return false;
    }

    std::string newToken()
    {
        static std::mt19937_64 random{std::random_device{}()};
        return std::to_string(::getpid()) + "-" + std::to_string(random());
    }

    std::shared_ptr<const Location> m_at;
    std::string m_seenToken;
    // What went wrong last, logged when it began.
    std::string m_writeProblem;
    std::string m_readProblem;
};

}

std::unique_ptr<PasteboardMirror> makeFolderPasteboardMirror(const std::string& name)
{
    Location at = locate(name);
    auto [ipc, error, failed] = openFolder(at, Depth::ipc, true);
    // A folder someone else controls must not carry this user's data, nor
    // hand this user theirs. Other failures (a full disk, a missing root)
    // show when a write reports them.
    if (!ipc && (error == EPERM || error == ELOOP || error == ENOTDIR)) {
        NSLog("Pasteboard %s stays in this process: the folder %s %s", name, failed,
              FileSupport::sharedFileProblem(error));
        return nullptr;
    }
    return std::make_unique<FolderPasteboardMirror>(std::move(at));
}
