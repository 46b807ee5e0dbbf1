/*
 * Checks that NSUserDefaults keeps working when its file cannot be used. Each damage case spoils
 * the file in one way. openDamagedAndWrite then checks that registered values still answer, that
 * exactly one log line names the file, that nothing on disk moves before the first write, and that
 * this write succeeds. Afterwards the damaged entry must sit beside the file as a single
 * ".damaged-" copy with its own inode. Later tests cover links that are followed, dangling,
 * looping, foreign or lead to unusable targets; those must stay untouched while changes are held
 * in memory. Checks that must not benefit from root's permission overrides run in a forked child
 * through asNobody, which reports back through a pipe.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "Foundation/FileSupport.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSUserDefaults.h"
#include "LogCapture.h"
#include "TemporaryFolder.h"

using namespace std::string_literals;

namespace {

// A valid one-key dictionary; finding "Old" tells a test that the file was read. Its first 70
// characters end just after "<dict>\n\t<", which is what the truncated case relies on.
const char* kValidXML = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                        "\t<key>Old</key>\n\t<string>what the user had</string>\n</dict>\n</plist>\n";

// One way of spoiling the defaults file. make builds it at the given path. needsUnprivilegedReader
// sends the check through a non-root child, because that damage is only a permission root would
// ignore.
struct DamageCase {
    const char* name;
    std::function<void(const std::string& file)> make;
    bool needsUnprivilegedReader = false;
    // Words the log line must hold, when given.
    const char* why = nullptr;
};

// Treats two stat results as the same untouched file when inode, size and nanosecond modification
// time agree. A rename into place would change the inode, and a write in place would move the
// time.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Opens defaults on the damaged file and checks what the user and the log
// see, up to and including the first write. Answers "" or what went wrong.
std::string openDamagedAndWrite(const std::string& file, const char* why = nullptr)
{
    // The stat comes first so that a case whose make step failed is reported, instead of passing
    // as a missing file, which is not damage.
    struct stat before { };
    if (::stat(file.c_str(), &before) != 0) return "the damaged file is missing before the test";
    // The capture must exist before the defaults object does, since the damage is logged during
    // loading.
    LogCapture log;
    auto d = NSUserDefaults::defaultsWithPath(NSString::stringWithUTF8String(file));
    // Registration must still work on a damaged file. The application domain must start empty,
    // because nothing of the damaged content is loaded.
    d->registerDefaults(NSDictionary::dictionaryWithEntries({{"Registered"_ns, NSNumber::numberWithInteger(7)}}));
    if (d->integerForKey("Registered"_ns) != 7) return "the registered value does not answer";
    if (d->objectForKey("Old"_ns)) return "the application domain does not start empty";
    // Damage is logged exactly once, at load.
    if (log.lines().size() != 1) return "expected one log line, got " + std::to_string(log.lines().size());
    if (log.lines()[0].find(file) == std::string::npos) return "the log line does not name the file: " + log.lines()[0];
    if (why && log.lines()[0].find(why) == std::string::npos) return "the log line does not say why: " + log.lines()[0];

    // With nothing changed, neither a direct synchronize nor the global flush may touch the
    // damaged file; it stays in place until a real write exists.
    struct stat now { };
    d->synchronize();  // nothing changed: no write, no rename
    NSUserDefaults::synchronizeAllIfChanged();
    if (::stat(file.c_str(), &now) != 0 || !sameFile(before, now)) return "the file changed before the first write";

    // The first real write is what sets the damaged entry aside, which the caller then finds. It
    // must not add a second log line.
    d->setObject("after"_ns, "New"_ns);
    if (!d->synchronize()) return "the first write failed";
    if (log.lines().size() != 1) return "the write logged again: " + log.lines().back();
    return "";
}

// Runs `check` in a child process as the unprivileged user nobody (when run
// as root; as this user otherwise) and answers what it answered.
std::string asNobody(const std::function<std::string()>& check)
{
    // The pipe carries the child's failure message back, because the child's memory is lost when
    // it exits.
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    pid_t pid = ::fork();
    // Child branch: it must end with _exit so that it never returns into the test framework's own
    // flow.
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        // Only root can switch to the nobody ids. Other users run the check as themselves, where
        // permissions already apply.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) result = "cannot drop privileges";
        ::prctl(PR_SET_DUMPABLE, 1);  // keep /proc/self readable for the sanitizers
        // If dropping privileges failed, the check is skipped and that failure is what gets
        // reported.
        if (result.empty()) result = check();
        // Only a failure writes to the pipe. Exit status 1 tells the parent to use the message;
        // status 0 means success with no message.
        if (!result.empty()) ::write(fds[1], result.data(), result.size());
        ::_exit(result.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    // The write end was closed just above. Without that, the read loop below would never see
    // end-of-file, because the parent's own copy would keep the pipe open.
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal is reported as a crash, whatever it may have written.
    if (!WIFEXITED(status)) return "the child process crashed";
    return WEXITSTATUS(status) == 0 ? "" : message;
}

// Runs openDamagedAndWrite as an unprivileged user, since root reads files
// whatever their permissions say.
std::string openDamagedAndWriteAsNobody(const std::string& folder, const std::string& file)
{
    ::chmod(folder.c_str(), 0777);
    // The folder was opened to everyone above so that nobody can rename the file aside and create
    // the new one there. No `why` text is checked on this path.
    return asNobody([&] { return openDamagedAndWrite(file); });
}

// The one "<name>.damaged-*" entry beside the file.
std::string damagedCopy(const std::string& folder, const std::string& file)
{
    // Only the file's own name is used as the prefix, so the copy is looked for in the same folder
    // as the file.
    std::string prefix = std::filesystem::path(file).filename().string() + ".damaged-";
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix)) {
            // Both none and several copies answer "", so the caller's single empty check covers
            // both.
            if (!found.empty()) return "";  // more than one
            found = entry.path().string();
        }
    return found;
}

}

TEST(UserDefaultsDamaged, ProcessKeepsRunningAndTheDamagedFileIsKept)
{
    // Each case gets a fresh folder at the same file name, so copies from earlier cases cannot be
    // counted.
    const DamageCase cases[] = {
        {"empty file", [](const std::string& f) { writeFile(f, ""); }},
        {"truncated XML", [](const std::string& f) { writeFile(f, std::string(kValidXML).substr(0, 70)); }},
        {"binary bytes",
         [](const std::string& f) {
             // The explicit length keeps the leading zero byte, where the char-pointer constructor
             // would stop.
             writeFile(f, std::string("\x00\x01\xFE\xFF"
                                      "bplist00\x80\x7F",
                                      14));
         }},
        // Saves write XML, which cannot hold U+0000 in a string.
        {"binary list XML cannot hold",
         [](const std::string& f) {
             // The `s` suffix makes a u16string of all three code units, embedded zero included. A
             // plain pointer constructor would end at "a".
             auto root = NSDictionary::dictionaryWithEntries({{"k"_ns, NSString::stringWithUTF16(u"a\0b"s)}});
             auto data =
                 NSPropertyListSerialization::dataWithPropertyList(root, NSPropertyListBinaryFormat_v1_0, 0, nullptr);
             writeFile(f, std::string(data->view()));
         },
         false, "U+0000"},
        {"array at the root",
         [](const std::string& f) {
             // Well-formed XML whose root is an array instead of a dictionary.
             writeFile(f, "<plist version=\"1.0\"><array><string>x</string></array></plist>");
         }},
        {"string that is not UTF-8",
         [](const std::string& f) {
             // The string element holds bytes that are not valid UTF-8; the rest of the document
             // is well-formed.
             writeFile(f, "<plist version=\"1.0\"><dict><key>k</key><string>\xFF\xFE</string></dict></plist>");
         }},
        {"no read permission",
         [](const std::string& f) {
             // The contents are valid, so only the missing permission makes the file unusable.
             writeFile(f, kValidXML);
             ::chmod(f.c_str(), 0);
         },
         true},
        {"directory in its place",
         [](const std::string& f) {
             // A folder with something inside, so the test can check that it moved aside whole.
             std::filesystem::create_directory(f);
             writeFile(f + "/inside", "kept");
         },
         false, "it is a folder"},
        // Read no further than the bound (the file is sparse: no disk used).
        {"larger than the bound",
         [](const std::string& f) {
             // One byte past kLargestFile is the smallest size that must be refused.
             writeFile(f, kValidXML);
             ::truncate(f.c_str(), off_t(NSUserDefaults::kLargestFile) + 1);
         },
         false, "it is larger than 32 MiB"},
        // Opening these must not wait for a writer or read forever.
        {"FIFO in its place", [](const std::string& f) { ::mkfifo(f.c_str(), 0600); }, false,
         "it is not a regular file"},
        {"socket in its place",
         [](const std::string& f) {
             // Binding creates a socket node at the path. Closing the descriptor leaves the node
             // behind.
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // At most sun_path size minus one bytes are copied, so the zeroed struct keeps a
             // terminating zero.
             f.copy(address.sun_path, sizeof address.sun_path - 1);
             ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
             ::close(fd);
         },
         false, "it is not a regular file"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        std::string file = folder / "org.example.Damaged.plist";
        c.make(file);
        struct stat made { };
        // lstat describes the entry itself, which is what the copy's stat is compared against
        // after the rename.
        ASSERT_EQ(::lstat(file.c_str(), &made), 0);
        const bool isDirectory = S_ISDIR(made.st_mode);
        // Contents are compared only for regular files under 1 MiB. The sparse large file, the
        // FIFO and the socket are never read; reading a FIFO would block.
        const bool isSmallFile = S_ISREG(made.st_mode) && made.st_size < (1 << 20);
        std::string original = isSmallFile ? readFile(file).value_or("") : "";

        // The permission case goes through nobody and skips the `why` check; all other cases run
        // in this process.
        std::string failure = c.needsUnprivilegedReader ? openDamagedAndWriteAsNobody(folder.path(), file)
                                                        : openDamagedAndWrite(file, c.why);
        EXPECT_EQ(failure, "");

        // The copy lies beside the file under its ".damaged-" name.
        std::string copy = damagedCopy(folder.path(), file);
        ASSERT_FALSE(copy.empty()) << "no single .damaged- copy";
        // The very file, moved aside whole.
        struct stat kept { };
        ASSERT_EQ(::lstat(copy.c_str(), &kept), 0);
        // Same inode and size prove the entry was renamed aside, not copied or rewritten.
        EXPECT_EQ(kept.st_ino, made.st_ino);
        EXPECT_EQ(kept.st_size, made.st_size);
        if (isDirectory) {
            EXPECT_EQ(readFile(copy + "/inside"), "kept");
        } else if (isSmallFile) {
            EXPECT_EQ(readFile(copy), original);
        }
        // The file now at the path is the one written by the first save: it holds "New". The
        // registered value was never persisted.
        auto stored = dynamic_ref_cast<NSDictionary>(NSPropertyListSerialization::propertyListWithData(
            NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(file)), 0, nullptr, nullptr));
        ASSERT_TRUE(stored);
        EXPECT_TRUE(dynamic_ref_cast<NSString>(stored->objectForKey("New"_ns))->isEqualToString("after"_ns));
        EXPECT_FALSE(stored->objectForKey("Registered"_ns));
    }
}

// A missing file is the normal first launch, so it must log nothing.
TEST(UserDefaultsDamaged, AMissingFileIsNotDamage)
{
    TemporaryFolder folder;
    LogCapture log;
    // The intermediate folder "absent" does not exist either.
    auto d = NSUserDefaults::defaultsWithPath(folder.ns("absent/d.plist"));
    EXPECT_TRUE(log.lines().empty());
    d->setBool(true, "b"_ns);
    EXPECT_TRUE(d->synchronize());  // creates the missing folder
    EXPECT_TRUE(std::filesystem::exists(folder / "absent/d.plist"));
    EXPECT_TRUE(log.lines().empty());
}

TEST(UserDefaultsFile, ASymlinkedFileIsWrittenThroughTheLinkToItsTarget)
{
    // A dotfiles setup: the defaults file links to a file kept elsewhere,
    // here by a relative link.
    TemporaryFolder folder;
    const std::string target = folder / "dotfiles/d.plist";
    writeFile(target, kValidXML);
    // The relative link target resolves against the link's folder, giving folder/dotfiles/d.plist.
    std::filesystem::create_symlink("dotfiles/d.plist", folder / "d.plist");
    auto d = NSUserDefaults::defaultsWithPath(folder.ns("d.plist"));
    // The existing value is found, so loading read through the link.
    EXPECT_TRUE(d->stringForKey("Old"_ns));
    d->setObject("new"_ns, "New"_ns);
    ASSERT_TRUE(d->synchronize());
    // The link survives the save, so the save wrote to the target instead of renaming a new file
    // over the link. Both the new and the old value must be in the target.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "d.plist"));
    const auto written = readFile(target);
    ASSERT_TRUE(written);
    EXPECT_NE(written->find("<string>new</string>"), std::string::npos) << *written;
    EXPECT_NE(written->find("what the user had"), std::string::npos) << *written;
}

TEST(UserDefaultsFile, ALinkToAMissingFileIsLoggedAndTheFirstSaveMakesItsTarget)
{
    TemporaryFolder folder;
    const std::string target = folder / "dotfiles/d.plist";
    // An absolute link to a target whose folder does not exist yet.
    std::filesystem::create_symlink(target, folder / "d.plist");
    LogCapture log;
    auto d = NSUserDefaults::defaultsWithPath(folder.ns("d.plist"));
    // The dangling link is logged once at load, with its target spelled out.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("is a link to " + target + ", which does not exist"), std::string::npos)
        << log.lines()[0];
    d->setObject("new"_ns, "New"_ns);
    ASSERT_TRUE(d->synchronize());
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "d.plist"));
    // The save creates the target, including its missing dotfiles folder, and logs nothing more.
    EXPECT_NE(readFile(target).value_or("").find("<string>new</string>"), std::string::npos);
    EXPECT_EQ(log.lines().size(), 1u);
}

// Links the defaults may not follow: nothing is read through them, and a save
// neither replaces a link nor writes anywhere; the change stays in memory.
TEST(UserDefaultsFile, LinksThatCannotBeFollowedAreLeftAsTheyAre)
{
    // A link that cannot be followed. make answers false when this user cannot build the case, and
    // the case is then skipped.
    struct Case {
        const char* name;
        std::function<bool(const TemporaryFolder&)> make;  // false: cannot be made here
        const char* why;
    } cases[] = {
        {"a loop",
         [](const TemporaryFolder& f) {
             // Two links pointing at each other.
             std::filesystem::create_symlink("e.plist", f / "d.plist");
             std::filesystem::create_symlink("d.plist", f / "e.plist");
             return true;
         },
         "a loop"},
        {"a chain longer than 16 links",
         [](const TemporaryFolder& f) {
             // The chain runs d.plist, l1, through l17 to end.plist: 18 links before a regular
             // file. That is past the bound of 16, so it is reported in the same words as a loop.
             writeFile(f / "end.plist", kValidXML);
             std::filesystem::create_symlink("end.plist", f / "l17");
             for (int i = 16; i >= 1; --i)
                 std::filesystem::create_symlink("l" + std::to_string(i + 1), f / ("l" + std::to_string(i)));
             std::filesystem::create_symlink("l1", f / "d.plist");
             return true;
         },
         "a loop"},
        {"another user's link",
         [](const TemporaryFolder& f) {
             writeFile(f / "theirs.plist", kValidXML);
             std::filesystem::create_symlink("theirs.plist", f / "d.plist");
             // Only root may give a link away.
             return ::lchown((f / "d.plist").c_str(), 65534, 65534) == 0;
         },
         "belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        if (!c.make(folder)) continue;
        // Each entry with its link target or contents, sorted, so any replaced link, new file or
        // changed contents makes the two listings differ.
        auto listing = [&] {
            std::vector<std::string> entries;
            for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
                const auto& p = entry.path();
                entries.push_back(p.filename().string() + (std::filesystem::is_symlink(p)
                                                               ? " -> " + std::filesystem::read_symlink(p).string()
                                                               : " = " + readFile(p).value_or("?")));
            }
            std::sort(entries.begin(), entries.end());
            return entries;
        };
        const auto before = listing();

        LogCapture log;
        // Loading must log once, naming the link and why it is refused, and read no values.
        auto d = NSUserDefaults::defaultsWithPath(folder.ns("d.plist"));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(folder / "d.plist"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.why), std::string::npos) << log.lines()[0];
        EXPECT_FALSE(d->objectForKey("Old"_ns));

        d->setObject("new"_ns, "New"_ns);
        // The save reports failure, and the global flush writes nothing either. The change stays
        // pending and readable in memory, the folder is unchanged, and no further line is logged.
        EXPECT_FALSE(d->synchronize());
        NSUserDefaults::synchronizeAllIfChanged();
        EXPECT_TRUE(d->hasUnsavedChanges());
        EXPECT_TRUE(d->stringForKey("New"_ns)->isEqualToString("new"_ns));
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

namespace {

// Everything under `folder` as lstat sees it, with the contents of its
// regular files: a rename, replacement or write shows.
std::vector<std::string> snapshot(const std::string& folder)
{
    // Recursive, so changes inside target folders show too. The change time reveals chmod and
    // chown, st_rdev reveals a different device node, and contents are read only from regular
    // files so that a FIFO is never opened.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        struct stat st { };
        ::lstat(path.c_str(), &st);
        std::string line = path + " mode " + std::to_string(st.st_mode) + " inode " + std::to_string(st.st_ino) +
                           " size " + std::to_string(st.st_size) + " device " + std::to_string(st.st_rdev) +
                           " changed " + std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
        if (S_ISREG(st.st_mode)) line += " = " + readFile(path).value_or("?");
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Links the defaults file to `target` and checks what the user and the log
// see up to a save, which must not happen. With `retarget`, the link first
// leads to a valid file and is turned to `target` after loading. Answers ""
// or what went wrong.
std::string linkToUnusableIsLeftAlone(const std::string& config, const std::string& valid, const std::string& target,
                                      bool retarget, const char* why)
{
    // The link always lives at config/d.plist.
    const std::string file = config + "/d.plist";
    // With retarget, the link first leads to the valid file, so loading succeeds and logs nothing.
    if (::symlink((retarget ? valid : target).c_str(), file.c_str()) != 0) return "cannot make the link";
    LogCapture log;
    auto d = NSUserDefaults::defaultsWithPath(NSString::stringWithUTF8String(file));
    if (retarget) {
        if (!d->stringForKey("Old"_ns)) return "the valid file behind the link was not read";
        if (!log.lines().empty()) return "a valid file was logged: " + log.lines()[0];
        // The link is replaced between load and save, so the refusal can only come from the save.
        if (::unlink(file.c_str()) != 0 || ::symlink(target.c_str(), file.c_str()) != 0) return "cannot turn the link";
    } else {
        // Without retarget, the refusal happens at load: one line naming the link, its target and
        // the reason.
        if (log.lines().size() != 1) return "expected one log line at load, got " + std::to_string(log.lines().size());
        if (log.lines()[0].find(file) == std::string::npos || log.lines()[0].find(target) == std::string::npos ||
            log.lines()[0].find(why) == std::string::npos)
            return "the log line does not name the link, its target and why: " + log.lines()[0];
        if (d->objectForKey("Old"_ns)) return "a value was read";
    }
    d->setObject("new"_ns, "New"_ns);
    // The save must report failure. A global flush and a second synchronize must not change that
    // or log again.
    if (d->synchronize()) return "the save reported success";
    NSUserDefaults::synchronizeAllIfChanged();
    d->synchronize();
    if (!d->hasUnsavedChanges() || !d->stringForKey("New"_ns)) return "the change is not kept in memory";
    // In both paths exactly one line exists in the end. With retarget it comes from the save and
    // must carry `why`.
    if (log.lines().size() != 1) return "expected one log line in all, the last: " + log.lines().back();
    if (retarget && log.lines()[0].find(why) == std::string::npos) return "the log does not say why: " + log.lines()[0];
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(config))
        left.push_back(entry.path().filename().string());
    // The configuration folder holds only the link, still pointing at `target`: nothing was set
    // aside or written beside it.
    if (left != std::vector<std::string>{"d.plist"} || std::filesystem::read_symlink(file) != target)
        return "the configuration folder changed";
    return "";
}

// The user's link (a dotfiles setup) leads to what the defaults cannot use
// and is not theirs to set aside: nothing outside the configuration folder
// changes, and the changes stay in memory.
void expectUnusableLinkTargetsLeftAlone(bool asAnotherUser)
{
    // One unusable link target. make builds it at `item` and answers false when this user lacks
    // the right; retarget turns the link to it only after loading.
    struct Case {
        const char* name;
        std::function<bool(const std::string& item)> make;
        const char* why;
        bool retarget = false;
    } cases[] = {
        // A node of its own, never one of the system's devices.
        {"a device", [](const std::string& item) { return ::mknod(item.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0; },
         "it is not a regular file"},
        {"a FIFO", [](const std::string& item) { return ::mkfifo(item.c_str(), 0666) == 0; },
         "it is not a regular file"},
        {"a damaged file in another folder",
         [](const std::string& item) {
             // A damaged file outside the configuration folder is not the defaults' own, so it
             // must not be set aside. Mode 0644 lets nobody read it.
             writeFile(item, "not a property list");
             return ::chmod(item.c_str(), 0644) == 0;
         },
         "property list"},
        {"a folder",
         [](const std::string& item) {
             // Mode 0777 lets nobody reach into the folder, so the refusal comes from its kind and
             // not from permission.
             writeFile(item + "/inside", "kept");
             return ::chmod(item.c_str(), 0777) == 0;
         },
         "it is a folder"},
        {"a FIFO the link is turned to after loading",
         [](const std::string& item) { return ::mkfifo(item.c_str(), 0666) == 0; }, "it is not a regular file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target lives in `outside` and the link in `config`; only `outside` is snapshotted.
        TemporaryFolder outside, config;
        ::chmod(outside.path().c_str(), 0755);
        if (!c.make(outside / "item")) {
            std::printf("[   NOTE   ] %s: cannot be made by this user; not checked\n", c.name);
            continue;
        }
        // Only the retarget case links to this file, but every case creates it so the snapshots
        // cover it.
        writeFile(outside / "valid.plist", kValidXML);
        ::chmod((outside / "valid.plist").c_str(), 0644);
        // For the other-user run, nobody owns the configuration folder and can make the link
        // there.
        if (asAnotherUser) {
            ASSERT_EQ(::chown(config.path().c_str(), 65534, 65534), 0);
        }
        // The snapshot includes change times, so even a metadata touch outside the configuration
        // folder fails the comparison.
        const auto before = snapshot(outside.path());
        auto check = [&] {
            return linkToUnusableIsLeftAlone(config.path(), outside / "valid.plist", outside / "item", c.retarget,
                                             c.why);
        };
        EXPECT_EQ(asAnotherUser ? asNobody(check) : check(), "");
        EXPECT_EQ(snapshot(outside.path()), before);
    }
}

}

TEST(UserDefaultsFile, UnusableLinkTargetsAreLeftAlone) { expectUnusableLinkTargetsLeftAlone(false); }

TEST(UserDefaultsFile, UnusableLinkTargetsAreLeftAloneForAnotherUser)
{
    // Switching to nobody needs root.
    if (::getuid() != 0) GTEST_SKIP() << "runs only as root, which can become the user nobody";
    expectUnusableLinkTargetsLeftAlone(true);
}

// A folder that may be listed but not searched hides whether the file is
// there: that is said at once, not taken for a missing file.
TEST(UserDefaultsFile, AFileThatCannotBeLookedAtIsReportedAtLoad)
{
    // Only root can hand the folder to nobody and then run the check as nobody.
    if (::getuid() != 0) GTEST_SKIP() << "runs only as root, which can become the user nobody";
    TemporaryFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    const std::string config = folder / "config";
    writeFile(config + "/d.plist", kValidXML);
    // Owned by nobody with mode 0600, the folder can be read but not searched, so looking up
    // d.plist is denied instead of answering not-found.
    ASSERT_EQ(::chown(config.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(config.c_str(), 0600), 0);
    EXPECT_EQ(asNobody([&] {
                  LogCapture log;
                  auto d = NSUserDefaults::defaultsWithPath(NSString::stringWithUTF8String(config + "/d.plist"));
                  if (log.lines().size() != 1) return std::string("expected one log line at load");
                  if (log.lines()[0].find("cannot be reached") == std::string::npos)
                      return "the log line does not say so: " + log.lines()[0];
                  return std::string();
              }),
              "");
}

// Behind the user's link in the configuration folder itself, a damaged file
// is the defaults' own: kept aside and replaced, the link staying.
TEST(UserDefaultsFile, ADamagedFileLinkedInTheConfigurationFolderIsKeptAside)
{
    // The link target sits in the configuration folder itself, so its damaged contents belong to
    // the defaults.
    TemporaryFolder folder;
    writeFile(folder / "real.plist", "damaged");
    std::filesystem::create_symlink("real.plist", folder / "d.plist");
    EXPECT_EQ(openDamagedAndWrite(folder / "d.plist"), "");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "d.plist"));
    // The copy carries the target's name, real.plist, not the link's, and the target is rewritten
    // through the link.
    const std::string copy = damagedCopy(folder.path(), folder / "real.plist");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(readFile(copy), "damaged");
    EXPECT_NE(readFile(folder / "real.plist").value_or("").find("<string>after</string>"), std::string::npos);
}

TEST(UserDefaultsFile, TemporaryFilesOfKilledSavesAreRemovedAtLaunch)
{
    TemporaryFolder folder;
    writeFile(folder / "d.plist", kValidXML);
    // Names of the form ".d.plist.tmp-" plus six letters or digits; both must be removed at load.
    for (const char* name : {".d.plist.tmp-a1B2c3", ".d.plist.tmp-XyZ789"}) writeFile(folder / name, "half");
    // Not of the pattern, or still being written by a live save: kept.
    writeFile(folder / ".d.plist.tmp-toolong1", "other");
    writeFile(folder / ".other.plist.tmp-abcdef", "other");
    writeFile(folder / ".d.plist.tmp-locked", "live");
    // A read-only descriptor is enough to take the lock, which is held until the descriptor closes
    // at the end.
    const int live = ::open((folder / ".d.plist.tmp-locked").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    auto d = NSUserDefaults::defaultsWithPath(folder.ns("d.plist"));
    EXPECT_TRUE(d->stringForKey("Old"_ns));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // Only the two half-written files are gone, and the defaults file itself is still there and
    // readable.
    EXPECT_EQ(left, (std::vector<std::string>{".d.plist.tmp-locked", ".d.plist.tmp-toolong1", ".other.plist.tmp-abcdef",
                                              "d.plist"}));
    ::close(live);
}

// Damaged data kept aside never overwrites an earlier copy, lands whole in a
// folder made for it, and leaves nothing behind when it cannot be written.
TEST(DamagedCopies, EachCopyIsKeptWholeUnderAFreshName)
{
    TemporaryFolder folder;
    const std::string base = folder / "deeper/sets";
    std::string first, second;
    // Answers 0 on success and puts the chosen name into the last argument. The "deeper" folder
    // does not exist yet and must be made.
    ASSERT_EQ(FileSupport::keepDamagedBytes(base, "one", 3, first), 0);
    ASSERT_EQ(FileSupport::keepDamagedBytes(base, "two!", 4, second), 0);
    // Two copies of the same base get different names, so the second cannot overwrite the first.
    EXPECT_NE(first, second);
    for (const auto& [name, text] : {std::pair{first, std::string("one")}, std::pair{second, std::string("two!")}}) {
        EXPECT_TRUE(name.starts_with(base + ".damaged-")) << name;
        std::vector<uint8_t> bytes;
        ASSERT_EQ(FileSupport::readFile(name, bytes), 0);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
    }

    // Under a plain file no folder can be made.
    ASSERT_EQ(FileSupport::writeInPlace(folder / "plain", "x", 1), 0);
    std::string kept = "unchanged";
    // A failure answers non-zero and leaves the output name as it was.
    EXPECT_NE(FileSupport::keepDamagedBytes(folder / "plain/sets", "three", 5, kept), 0);
    EXPECT_EQ(kept, "unchanged");
}
