#pragma once
// The entry a defaults file stands for, once the symbolic links this user
// made for it (a dotfiles setup) are followed: the folder it lies in, held
// open, and its name there. Reads and saves go through that folder's
// descriptor and never follow a link themselves, so a path changed after the
// walk cannot send them elsewhere.
//
// The folder of the path asked for is the configuration folder. Only an
// entry there is the defaults' own to set aside; anything reached through a
// link outside it (or that is not a regular file) is someone else's.
#include <sys/stat.h>

#include <string>

class UserDefaultsFile {
public:
    // Links followed at most: more is a loop.
    static constexpr int kMostLinks = 16;

    explicit UserDefaultsFile(const std::string& path);
    ~UserDefaultsFile();
    UserDefaultsFile(const UserDefaultsFile&) = delete;
    UserDefaultsFile& operator=(const UserDefaultsFile&) = delete;

    // 0, or why the walk stopped: ELOOP (more than kMostLinks links), EPERM
    // (a link of another user), or the errno of a folder that could not be
    // opened or an entry or link that could not be looked at. path() is then
    // where it stopped.
    int error() const { return m_error; }
    // The entry reached, for messages and names beside it.
    const std::string& path() const { return m_path; }
    bool throughLink() const { return m_throughLink; }
    // Whether the entry lies in the configuration folder itself.
    bool inConfigurationFolder() const { return m_inConfigurationFolder; }

    // The open folder of the entry, or -1 while it does not exist.
    int folder() const { return m_folder; }
    const std::string& name() const { return m_name; }
    // Makes the folder (mode 0700) when it is missing and opens it; answers 0
    // or an errno value.
    int makeFolder();

    // The entry as the walk left it (not following a link).
    bool exists() const { return m_exists; }
    bool isRegular() const { return m_exists && S_ISREG(m_status.st_mode); }
    const struct stat& status() const { return m_status; }

private:
    void walk(const std::string& path);
    bool isConfigurationFolder(int folder) const;

    int m_error = 0;
    std::string m_path;
    std::string m_name;
    int m_folder = -1;
    bool m_throughLink = false;
    bool m_inConfigurationFolder = false;
    bool m_exists = false;
    struct stat m_status { };
    dev_t m_configurationDevice = 0;
    ino_t m_configurationInode = 0;
    bool m_configurationFolderExists = false;
};
