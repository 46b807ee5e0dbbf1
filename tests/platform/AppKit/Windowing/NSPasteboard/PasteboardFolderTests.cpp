// Pasteboards shared through a folder that other processes, and other
// users, can reach: writes that fail, hostile files in place of data,
// linked folders, and a fallback folder someone else made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "AppKit/NSPasteboard.h"
#include "AppKit/NSPasteboardItem.h"
#include "LogCapture.h"
#include "TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

const Ref<NSString> kName = "org.plumbline.test.shared"_ns;

Ref<NSArray> typesOf(std::initializer_list<Ref<NSString>> types)
{
    std::vector<Id> list(types.begin(), types.end());
    return NSArray::arrayWithVector(std::move(list));
}

// Another process: the same folders, pasteboard objects of its own.
Ref<NSPasteboard> inAnotherProcess()
{
    NSPasteboard::resetForTesting();
    return NSPasteboard::pasteboardWithName(kName);
}

std::string text(const Ref<NSString>& s) { return s ? s->UTF8String() : "(nil)"; }

// Every entry below `folder` as it is, links and FIFOs included.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const auto status = e.symlink_status();
        std::string what = "other";
        if (fs::is_symlink(status)) what = "link to " + fs::read_symlink(e.path()).string();
        else if (fs::is_directory(status)) what = "folder";
        else if (fs::is_regular_file(status)) what = readFile(e.path()).value_or("");
        entries[e.path().string().substr(folder.size())] = what;
    }
    return entries;
}

size_t linesWith(const LogCapture& log, std::initializer_list<std::string> words)
{
    size_t n = 0;
    for (const auto& line : log.lines()) {
        bool all = true;
        for (const auto& w : words) all &= line.find(w) != std::string::npos;
        n += all;
    }
    return n;
}

// A small tmpfs at `path`, in a mount namespace of the test thread's own:
// no other process sees it, and it cannot outlive the test's process.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& path)
        : m_path(path)
    {
        m_mounted = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    // Fills what is left with a file of its own.
    void fill() const
    {
        int fd = ::open((m_path + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) { }
        ::close(fd);
    }
    bool makeReadOnly() const
    {
        return ::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string m_path;
    bool m_mounted = false;
};

class PasteboardFolderTest : public ::testing::Test {
protected:
    void SetUp() override { NSPasteboard::resetForTesting(); }
    void TearDown() override { NSPasteboard::resetForTesting(); }

    std::string folderOf(const Ref<NSString>& name) const
    {
        return runtime.path() + "/plumbline-ipc/pasteboards/" + name->UTF8String();
    }
    // Where the pasteboard's data now lies: the folder "types" names.
    std::string dataFolder() const
    {
        std::string token = readFile(folderOf(kName) + "/types").value_or("");
        return folderOf(kName) + "/" + token.substr(0, token.find('\n'));
    }

    TemporaryFolder runtime;
    ScopedEnvironment runtimeVariable{"XDG_RUNTIME_DIR", runtime.path()};
};

}  // namespace

TEST_F(PasteboardFolderTest, AWriteThatFailsAnswersNoLogsOnceAndLeavesTheOldContents)
{
    // The 64 KiB tmpfs goes over the whole runtime folder, so every pasteboard folder made after
    // this lies on the small disk and sees its faults.
    if (::geteuid() != 0) GTEST_SKIP() << "skipped: mounting a small disk needs root";
    SmallDisk disk(runtime.path());
    if (!disk.mounted()) GTEST_SKIP() << "skipped: mounting a small disk is not permitted here";

    auto writer = NSPasteboard::pasteboardWithName(kName);
    writer->declareTypes(typesOf({NSStringPboardType, "big"_ns}), nullptr);
    // The old contents are written while the disk still has room, and `before` records them as the
    // state every failing case must leave unchanged.
    ASSERT_TRUE(writer->setString("old"_ns, NSStringPboardType));
    const auto before = snapshot(folderOf(kName));
    // 128 KiB is twice the size of the disk, so the first case fails without any fault of its own.
    const std::string big(128 * 1024, 'b');

    struct Case {
        const char* what;
        std::function<void()> fault;
    };
    // The faults add up from case to case: the filler file stays while the disk becomes read-only,
    // and the first case does nothing before its writes.
    const Case cases[] = {
        {"data larger than the disk", [] {}},
        {"a full disk", [&] { disk.fill(); }},
        {"a read-only disk", [&] { ASSERT_TRUE(disk.makeReadOnly()); }},
    };
    // One line for the run of failures, not one per write.
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.fault();
        EXPECT_FALSE(writer->setData(NSData::dataWithBytes(big.data(), big.size()), "big"_ns));
        EXPECT_FALSE(writer->setString("new"_ns, NSStringPboardType));
        // The log is not cleared between cases, so a count of one after the second and third cases
        // means that later failures added no lines.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(linesWith(log, {kName->UTF8String(), "cannot be written"}), 1u);
        // Nothing half-written is left, and the old contents still read.
        EXPECT_EQ(snapshot(folderOf(kName)), before);
        // The reader is built fresh after a reset, so "old" can only come from the folder on disk.
        auto reader = inAnotherProcess();
        EXPECT_EQ(text(reader->stringForType(NSStringPboardType)), "old");
        // "big" is declared, but no write of it ever succeeded, so the other process finds no data
        // for it.
        EXPECT_FALSE(reader->dataForType("big"_ns));
    }
}

TEST_F(PasteboardFolderTest, LinksFifosAndDataOverTheLimitAreRefusedOneTypeAtATime)
{
    // The FIFO must never block the reader.
    ::alarm(60);
    auto writer = NSPasteboard::pasteboardWithName(kName);
    writer->declareTypes(typesOf({"link"_ns, "fifo"_ns, "huge"_ns, NSStringPboardType}), nullptr);
    // Each of the four types gets "given", so the data folder holds one "data-<type>" file for
    // each, which the next lines replace.
    for (const auto& type : {"link"_ns, "fifo"_ns, "huge"_ns, NSStringPboardType})
        ASSERT_TRUE(writer->setString("given"_ns, type));

    // Another process puts these in place of the data.
    const std::string data = dataFolder();
    // `remove` returns true only if the file existed, which also checks the "data-" naming of the
    // data folder.
    ASSERT_TRUE(fs::remove(data + "/data-link"));
    // A read of /dev/zero never reaches an end.
    fs::create_symlink("/dev/zero", data + "/data-link");
    ASSERT_TRUE(fs::remove(data + "/data-fifo"));
    // With no writer, opening this FIFO for reading would block.
    ASSERT_EQ(::mkfifo((data + "/data-fifo").c_str(), 0600), 0);
    // `off_t(1) << 30` is 1 GiB, made sparse by `truncate`, far over the 64 MB limit.
    ASSERT_EQ(::truncate((data + "/data-huge").c_str(), off_t(1) << 30), 0);

    LogCapture log;
    auto reader = inAnotherProcess();
    // Listing the types reads only the "types" file, so all four are listed and the plain string
    // still reads.
    EXPECT_EQ(reader->types()->count(), 4u);
    EXPECT_EQ(text(reader->stringForType(NSStringPboardType)), "given");
    // Each type's data is read when it is asked for, not before.
    EXPECT_TRUE(log.lines().empty());

    const std::pair<Ref<NSString>, std::string> refused[] = {
        {"link"_ns, "is a link"},
        {"fifo"_ns, "is not a regular file"},
        {"huge"_ns, "larger than the 64 MB"},
    };
    for (const auto& [type, why] : refused) {
        SCOPED_TRACE(type->UTF8String());
        EXPECT_FALSE(reader->dataForType(type));
        // Each refusal logs exactly one line, naming the type and giving its reason.
        EXPECT_EQ(linesWith(log, {"type " + type->UTF8String(), why}), 1u);
    }
    ::alarm(0);
}

// One writing's types together: a reader takes at most 256 MB of them, the
// rest refused as they are asked for.
TEST_F(PasteboardFolderTest, AReaderTakesAtMostTheTotalOfOneWriting)
{
    auto writer = NSPasteboard::pasteboardWithName(kName);
    const auto types = typesOf({"a"_ns, "b"_ns, "c"_ns, "d"_ns, "e"_ns, "f"_ns});
    writer->declareTypes(types, nullptr);
    for (NSUInteger i = 0; i < types->count(); ++i)
        ASSERT_TRUE(writer->setString("given"_ns, static_ref_cast<NSString>(types->objectAtIndex(i))));
    // Another process makes each 52 MB (files with holes: no disk taken).
    const std::string data = dataFolder();
    // `52 << 20` is 52 MiB per file. Four files take 208 MiB, under 256, but a fifth would make
    // 260, so "e" is refused and "f" after it.
    for (const char* file : {"a", "b", "c", "d", "e", "f"})
        ASSERT_EQ(::truncate((data + "/data-" + file).c_str(), off_t(52) << 20), 0);

    LogCapture log;
    auto reader = inAnotherProcess();
    for (const auto& type : {"a"_ns, "b"_ns, "c"_ns, "d"_ns}) {
        auto bytes = reader->dataForType(type);
        ASSERT_TRUE(bytes) << type->UTF8String();
        EXPECT_EQ(bytes->length(), size_t(52) << 20);
    }
    // The first four reads stay within the total, so none of them logs.
    EXPECT_TRUE(log.lines().empty());
    for (const auto& type : {"e"_ns, "f"_ns}) EXPECT_FALSE(reader->dataForType(type)) << type->UTF8String();
    EXPECT_EQ(linesWith(log, {"type e", "256 MB", "in all"}), 1u);
    EXPECT_EQ(linesWith(log, {"type f", "256 MB", "in all"}), 1u);

    // Nor does a writer give more.
    const std::string big(size_t(52) << 20, 'x');
    auto bytes = NSData::dataWithBytes(big.data(), big.size());
    auto item = NSObject::make<NSPasteboardItem>();
    // Five types of 52 MiB on one item make 260 MiB, over the 256 MB total for one writing.
    for (NSUInteger i = 0; i < 5; ++i) item->setDataForType(bytes, static_ref_cast<NSString>(types->objectAtIndex(i)));
    // Clearing first makes this a new writing, so nothing left from the earlier one counts towards
    // the total.
    writer->clearContents();
    EXPECT_FALSE(writer->writeObjects(NSArray::arrayWithObject(item)));
    EXPECT_EQ(linesWith(log, {"cannot be written", "256 MB", "in all"}), 1u);
}

TEST_F(PasteboardFolderTest, ALinkedFolderIsNeverFollowed)
{
    // What a link would lead to: a pasteboard of someone else's.
    TemporaryFolder victim;
    const std::string planted = victim / ("pasteboards/" + kName->UTF8String());
    // The planted folder copies the pasteboard layout: "types" names the data folder "1-1" and
    // then one type. Data is planted both there and at the top, so a write through any of these
    // paths would show in the snapshot.
    writeFile(planted + "/types", "1-1\npublic.utf8-plain-text\n");
    writeFile(planted + "/1-1/data-public.utf8-plain-text", "planted");
    writeFile(planted + "/data-public.utf8-plain-text", "planted");
    writeFile(victim / "data-x", "theirs");
    const auto before = snapshot(victim.path());

    struct Case {
        const char* what;
        std::string link, target;
    };
    // The second case links the parent of "pasteboards", so the pasteboard's path through that
    // link leads to the planted folder as well.
    const Case cases[] = {
        {"the pasteboard's folder", folderOf(kName), planted},
        {"the folder of all pasteboards", runtime / "plumbline-ipc", victim.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // `remove_all` deletes a symlink itself, not what it points to, so each case starts
        // without touching the victim.
        fs::remove_all(runtime / "plumbline-ipc");
        // Only the link's parent folders are made, so the link stands where the pasteboard code
        // expects a real folder.
        fs::create_directories(fs::path(c.link).parent_path());
        fs::create_symlink(c.target, c.link);
        LogCapture log;
        auto board = inAnotherProcess();
        // Nothing is read through the link: the planted type does not show.
        EXPECT_EQ(board->types()->count(), 0u);
        board->declareTypes(typesOf({NSStringPboardType}), nullptr);
        board->setString("mine"_ns, NSStringPboardType);
        // Releasing would delete the pasteboard's folder, so this also checks that nothing is
        // deleted through the link.
        board->releaseGlobally();
        EXPECT_EQ(snapshot(victim.path()), before);
        // At least one line is expected, because reading, writing and releasing may each log.
        EXPECT_GE(linesWith(log, {"is a link"}), 1u);
    }
}

TEST_F(PasteboardFolderTest, TheFallbackFolderIsThisUsersAloneOrNotUsed)
{
    TemporaryFolder temporary;
    // `nullopt` unsets the variable, so the pasteboard falls back to a folder under TMPDIR.
    ScopedEnvironment noRuntime{"XDG_RUNTIME_DIR", std::nullopt};
    ScopedEnvironment temporaryVariable{"TMPDIR", temporary.path()};
    // The fallback folder's name ends in the effective user id.
    const std::string folder = temporary / ("plumbline-ipc-" + std::to_string(::geteuid()));

    auto writer = NSPasteboard::pasteboardWithName(kName);
    writer->declareTypes(typesOf({NSStringPboardType}), nullptr);
    ASSERT_TRUE(writer->setString("shared"_ns, NSStringPboardType));
    struct stat st { };
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    // Masking with 07777 keeps the setuid, setgid and sticky bits, so the mode must be exactly
    // owner-only with no extra bits.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(text(inAnotherProcess()->stringForType(NSStringPboardType)), "shared");

    // Open to others, it is neither read nor written.
    ::chmod(folder.c_str(), 0777);
    const auto before = snapshot(temporary.path());
    LogCapture log;
    auto board = inAnotherProcess();
    EXPECT_EQ(board->types()->count(), 0u);
    board->declareTypes(typesOf({NSStringPboardType}), nullptr);
    // Writes and reads still work, but only inside this process, as the unchanged snapshot shows.
    EXPECT_TRUE(board->setString("in this process"_ns, NSStringPboardType));
    EXPECT_EQ(text(board->stringForType(NSStringPboardType)), "in this process");
    EXPECT_EQ(snapshot(temporary.path()), before);
    EXPECT_EQ(linesWith(log, {"stays in this process", folder, "may be written by others"}), 1u);
}

TEST_F(PasteboardFolderTest, AnotherUsersFallbackFolderIsNeitherReadNorWritten)
{
    if (::geteuid() != 0) GTEST_SKIP() << "skipped: making a folder of another user needs root";
    TemporaryFolder temporary;
    ScopedEnvironment noRuntime{"XDG_RUNTIME_DIR", std::nullopt};
    ScopedEnvironment temporaryVariable{"TMPDIR", temporary.path()};
    // Another user made the folder first, open to all, and planted a pasteboard.
    const std::string folder = temporary / "plumbline-ipc-0";
    const std::string planted = folder + "/pasteboards/" + kName->UTF8String();
    writeFile(planted + "/types", "1-1\npublic.utf8-plain-text\n");
    writeFile(planted + "/1-1/data-public.utf8-plain-text", "planted");
    // Uid and gid 65534 stand for a user other than root.
    constexpr uid_t kNobody = 65534;
    // `lchown` changes links without following them. The iterator does not include `folder`
    // itself, so the next line changes that separately.
    for (const auto& e : fs::recursive_directory_iterator(folder)) ::lchown(e.path().c_str(), kNobody, kNobody);
    ::chown(folder.c_str(), kNobody, kNobody);
    ::chmod(folder.c_str(), 0777);
    const auto before = snapshot(temporary.path());

    LogCapture log;
    auto board = inAnotherProcess();
    // The planted pasteboard in the other user's folder is not read.
    EXPECT_EQ(board->types()->count(), 0u);
    board->declareTypes(typesOf({NSStringPboardType}), nullptr);
    EXPECT_TRUE(board->setString("mine"_ns, NSStringPboardType));
    board->releaseGlobally();
    // Nothing under TMPDIR changes: the planted files remain and no file of this process is added.
    EXPECT_EQ(snapshot(temporary.path()), before);
    EXPECT_EQ(linesWith(log, {"stays in this process", folder, "belongs to another user"}), 1u);
}
