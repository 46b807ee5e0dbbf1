#include "Foundation/UserDefaultsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

#include "Foundation/FileSupport.h"

UserDefaultsFile::UserDefaultsFile(const std::string& path) { walk(path); }

UserDefaultsFile::~UserDefaultsFile()
{
    if (m_folder >= 0) ::close(m_folder);
}

void UserDefaultsFile::walk(const std::string& path)
{
    m_path = path;
    m_name = FileSupport::lastComponent(path);
    const std::string configuration = FileSupport::deletingLastComponent(path);
    // The configuration folder is the user's own: links above it are their
    // layout and are followed here, once.
    m_folder = ::open(configuration.empty() ? "." : configuration.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        if (errno != ENOENT) m_error = errno;
        m_inConfigurationFolder = true;  // nothing there yet: a save makes it
        return;
    }
    struct stat folder { };
    if (::fstat(m_folder, &folder) == 0) {
        m_configurationDevice = folder.st_dev;
        m_configurationInode = folder.st_ino;
        m_configurationFolderExists = true;
    }
    for (int hops = 0;; ++hops) {
        if (::fstatat(m_folder, m_name.c_str(), &m_status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) m_error = errno;  // missing is no error: a save makes it
            break;
        }
        if (!S_ISLNK(m_status.st_mode)) {
            m_exists = true;
            break;
        }
        if (hops == kMostLinks) {
            m_error = ELOOP;
            return;
        }
        if (m_status.st_uid != ::geteuid()) {
            m_error = EPERM;
            return;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(m_folder, m_name.c_str(), target, sizeof target);
        if (length < 0 || static_cast<size_t>(length) == sizeof target) {
            m_error = length < 0 ? errno : ENAMETOOLONG;
            return;
        }
        const std::string_view to(target, static_cast<size_t>(length));
        m_throughLink = true;
        // A relative target is relative to the link's folder.
        m_path =
            to.starts_with('/') ? std::string(to) : FileSupport::join(FileSupport::deletingLastComponent(m_path), to);
        m_name = FileSupport::lastComponent(to);
        const std::string folderOfTarget = FileSupport::deletingLastComponent(to);
        if (folderOfTarget.empty()) continue;  // beside the link
        const int next = ::openat(m_folder, folderOfTarget.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int openError = errno;
        ::close(m_folder);
        m_folder = next;
        if (next < 0) {
            // A missing folder is made by the first save.
            if (openError != ENOENT) m_error = openError;
            return;
        }
    }
    m_inConfigurationFolder = isConfigurationFolder(m_folder);
}

bool UserDefaultsFile::isConfigurationFolder(int folder) const
{
    struct stat st { };
    return m_configurationFolderExists && ::fstat(folder, &st) == 0 && st.st_dev == m_configurationDevice &&
           st.st_ino == m_configurationInode;
}

int UserDefaultsFile::makeFolder()
{
    if (m_folder >= 0) return 0;
    const std::string folder = FileSupport::deletingLastComponent(m_path);
    if (int error = FileSupport::makeDirectories(folder.empty() ? "." : folder, 0700)) return error;
    m_folder = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return m_folder < 0 ? errno : 0;
}
