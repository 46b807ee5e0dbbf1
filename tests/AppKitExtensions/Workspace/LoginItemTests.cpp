// Login items as XDG autostart entries, checked with the desktop's own
// validator.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "AppKitExtensions/NSWorkspace+ZAKNSWorkspaceExtension.h"
#include "Foundation/LSSharedFileList.h"
#include "TemporaryFolder.h"

namespace {

// desktop-file-validate's verdict: empty when the entry is valid.
std::string validate(const std::string& entry)
{
    TemporaryFolder out;
    // Single-quotes the entry path for the shell and sends both output streams to a log file. Exit
    // status 0 yields an empty string; any other result returns the log text, or "failed" if the
    // log is missing, followed by the raw status.
    std::string command = "desktop-file-validate '" + entry + "' > " + (out / "log") + " 2>&1";
    int status = std::system(command.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    return readFile(out / "log").value_or("failed") + " (status " + std::to_string(status) + ")";
}

std::string ownExecutable()
{
    char buffer[PATH_MAX];
    // readlink does not NUL-terminate, so the string is built from the returned length; a failure
    // yields an empty path.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, size_t(n)) : "";
}

std::vector<std::string> entryNames(const std::string& folder)
{
    std::vector<std::string> names;
    // Sorted, so a test can compare the listing against an exact vector.
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Points XDG_CONFIG_HOME at a fresh temporary folder; config is declared first because configHome
// reads its path during construction.
class LoginItems : public ::testing::Test {
protected:
    TemporaryFolder config;
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", config.path()};
    Ref<NSWorkspace> workspace = NSWorkspace::sharedWorkspace();
};

}

TEST_F(LoginItems, AddingWritesAValidEntryAndRemovingLeavesOtherProgramsEntries)
{
    // Another program's entry already exists, to show that adding and removing touch only this
    // program's entry.
    writeFile(config / "autostart/other.desktop", "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true\n");
    EXPECT_FALSE(NSWorkspaceAppKitExt::isAppRegisteredAsLoginItem(workspace));

    NSWorkspaceAppKitExt::addAppAsLoginItem(workspace);
    auto names = entryNames(config / "autostart");
    ASSERT_EQ(names.size(), 2u);
    // Takes the first sorted name as this program's entry; the next line checks that it is not the
    // other program's.
    const std::string own = config / ("autostart/" + names[0]);
    EXPECT_NE(names[0], "other.desktop");
    EXPECT_EQ(validate(own), "");
    EXPECT_TRUE(NSWorkspaceAppKitExt::isAppRegisteredAsLoginItem(workspace));

    NSWorkspaceAppKitExt::removeAppFromLoginItem(workspace);
    EXPECT_EQ(entryNames(config / "autostart"), std::vector<std::string>{"other.desktop"});
    EXPECT_FALSE(NSWorkspaceAppKitExt::isAppRegisteredAsLoginItem(workspace));
}

TEST_F(LoginItems, AnEntryCountsByTheRealPathOfItsProgramAndNotWhenHidden)
{
    // A link to the executable resolves to it; a switched-off entry does not count.
    const std::string link = config / "bin/starter";
    std::filesystem::create_directories(config / "bin");
    // The symlink points at this test executable, so resolving it must lead back to the running
    // program.
    std::filesystem::create_symlink(ownExecutable(), link);
    writeFile(config / "autostart/hidden.desktop",
              "[Desktop Entry]\nType=Application\nName=Off\nExec=" + ownExecutable() + "\nHidden=true\n");
    // At this point the only entry names the executable but has Hidden=true, so the program does
    // not count as registered.
    EXPECT_FALSE(NSWorkspaceAppKitExt::isAppRegisteredAsLoginItem(workspace));
    writeFile(config / "autostart/linked.desktop", "[Desktop Entry]\nType=Application\nName=On\nExec=" +
                                                       LSSharedFileList::execValueForPath(link) + " --hidden %u\n");
    EXPECT_TRUE(NSWorkspaceAppKitExt::isAppRegisteredAsLoginItem(workspace));
}

TEST_F(LoginItems, AnExecutablePathWithSpacesQuotesAndPercentSurvivesTheEntry)
{
    // Folder names containing a space, double quotes, a percent sign, a backslash, a dollar sign
    // and backticks, each of which must be escaped in the Exec value.
    for (std::string folder : {"with space", "with \"quote\"", "100% \\ $HOME `x`"}) {
        SCOPED_TRACE(folder);
        // Cleared on each pass, so the snapshot holds only the entry written in this iteration.
        std::filesystem::remove_all(config / "autostart");
        const std::string program = config / (folder + "/prog");
        std::filesystem::create_directories(config / folder);
        std::filesystem::copy_file("/bin/true", program);
        auto list = LSSharedFileList::sessionLoginItems();
        ASSERT_TRUE(list);
        // The display name contains quotes and a newline, so the Name field must be escaped as
        // well.
        ASSERT_TRUE(list->insertItemLast("org.example.Prog", "Prog \"One\"\nTwo", program));
        EXPECT_EQ(validate(config / "autostart/org.example.Prog.desktop"), "");
        auto items = list->snapshot();
        ASSERT_EQ(items.size(), 1u);
        // The path read back from the entry must match the program exactly.
        EXPECT_EQ(items[0].resolvedPath, program);
    }
}

TEST_F(LoginItems, WithoutAConfigurationFolderNothingIsWritten)
{
    // With neither XDG_CONFIG_HOME nor HOME set, there is no list, adding does nothing, and no
    // autostart folder is created.
    ScopedEnvironment noConfig("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnvironment noHome("HOME", std::nullopt);
    EXPECT_FALSE(LSSharedFileList::sessionLoginItems());
    NSWorkspaceAppKitExt::addAppAsLoginItem(workspace);
    EXPECT_FALSE(NSWorkspaceAppKitExt::isAppRegisteredAsLoginItem(workspace));
    EXPECT_FALSE(std::filesystem::exists(config / "autostart"));
}
