/*
 * Keeps a list of login items as Desktop Entry files in a per-user autostart folder.
 * sessionLoginItems picks the folder from XDG_CONFIG_HOME or HOME. snapshot reads each .desktop
 * file there, skips hidden ones, and resolves the program named by its Exec value to a real path.
 * insertItemLast writes a new entry file atomically, and removeItem unlinks an entry file that a
 * snapshot reported. execValueForPath builds Exec values and programOfExecValue reads them back by
 * undoing the same quoting, while escapeValue and unescapeValue handle the file-level escapes
 * around both.
 */
#include "Foundation/LSSharedFileList.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Foundation/FileSupport.h"

namespace {

// An unset variable reads as empty, so callers test only one case.
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The string-level escapes of a Desktop Entry value: \s \n \t \r \\.
std::string unescapeValue(const std::string& v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A lone backslash at the very end is kept as it stands. Example: a\sb becomes "a b".
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        // Any other escaped character stands for itself, so a doubled backslash gives one
        // backslash.
        switch (char c = v[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: out += c; break;
        }
    }
    return out;
}

// Backslash, newline, tab and carriage return are escaped so that a written value stays on one
// line; spaces are left plain.
std::string escapeValue(const std::string& v)
{
    std::string out;
    for (char c : v) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// The keys of the [Desktop Entry] group, values unescaped.
std::vector<std::pair<std::string, std::string>> readEntry(const std::string& path)
{
    // Comment lines and keys outside the group are skipped, and any later group header ends the
    // group. Duplicate keys are all kept in file order, and value() takes the first of them.
    std::vector<std::pair<std::string, std::string>> keys;
    std::ifstream in(path);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        auto eq = line.find('=');
        if (!inGroup || eq == std::string::npos) continue;
        // Spaces on both sides of '=' are trimmed, so "Exec = x" gives the key Exec and the value
        // x.
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        size_t start = eq + 1;
        while (start < line.size() && line[start] == ' ') ++start;
        keys.emplace_back(key, unescapeValue(line.substr(start)));
    }
    return keys;
}

// An absent key reads as an empty string.
std::string value(const std::vector<std::pair<std::string, std::string>>& keys, const std::string& key)
{
    for (const auto& [k, v] : keys)
        if (k == key) return v;
    return {};
}

// A name without a slash is searched along PATH, and the first executable match wins; an empty
// PATH component means the current directory. The match is then resolved through symlinks, and any
// failure gives an empty string.
std::string realPathOfProgram(const std::string& program)
{
    if (program.empty()) return {};
    std::string candidate = program;
    if (program.find('/') == std::string::npos) {
        candidate.clear();
        std::stringstream path(env("PATH"));
        std::string dir;
        while (std::getline(path, dir, ':')) {
            std::string p = (dir.empty() ? "." : dir) + "/" + program;
            if (access(p.c_str(), X_OK) == 0) {
                candidate = p;
                break;
            }
        }
        if (candidate.empty()) return {};
    }
    // With a null buffer, realpath allocates the result, which is freed here after it is copied.
    char* real = realpath(candidate.c_str(), nullptr);
    if (!real) return {};
    std::string out = real;
    free(real);
    return out;
}

}

// A relative or empty XDG_CONFIG_HOME is ignored in favour of HOME/.config. With no HOME there is
// no list at all.
std::optional<LSSharedFileList> LSSharedFileList::sessionLoginItems()
{
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        std::string home = env("HOME");
        if (home.empty()) return std::nullopt;
        config = home + "/.config";
    }
    return LSSharedFileList(config + "/autostart");
}

// Example: the path /a "b"/x%y becomes "/a \"b\"/x%%y", quotes included.
std::string LSSharedFileList::execValueForPath(const std::string& path)
{
    // Inside double quotes the characters " ` $ \ take a backslash; a
    // literal "%" is written "%%" so it is not a field code.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    return quoted + "\"";
}

// Takes the first word of an Exec value. Leading spaces are skipped, double quotes switch quoting
// on and off, a backslash inside quotes takes the next character literally, and %% gives one %.
// Example: "/a b/c" %u gives /a b/c. Unquoted backslashes and other field codes are kept as they
// are.
std::string LSSharedFileList::programOfExecValue(const std::string& exec)
{
    std::string word;
    size_t i = 0;
    while (i < exec.size() && exec[i] == ' ') ++i;
    bool quoted = false;
    for (; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '"') quoted = false;
            else if (c == '\\' && i + 1 < exec.size()) word += exec[++i];
            else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') word += exec[i++];
            else word += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ' ') {
            break;
        } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            word += exec[i++];
        } else {
            word += c;
        }
    }
    return word;
}

// The directory error is captured rather than thrown, so an unreadable folder gives an empty list.
// Entries are sorted by file path so their order does not depend on the iterator. An entry whose
// program cannot be found gets an empty program path.
std::vector<LSSharedFileListItem> LSSharedFileList::snapshot() const
{
    std::vector<LSSharedFileListItem> items;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(m_folder, ec)) {
        if (e.path().extension() != ".desktop") continue;
        auto keys = readEntry(e.path());
        if (value(keys, "Hidden") == "true") continue;
        items.push_back({e.path().string(), realPathOfProgram(programOfExecValue(value(keys, "Exec")))});
    }
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.entryPath < b.entryPath; });
    return items;
}

bool LSSharedFileList::insertItemLast(const std::string& identifier, const std::string& name,
                                      const std::string& executable) const
{
    // Identifiers containing a slash or starting with a dot are refused, so the file lands
    // directly in the folder and is never a hidden file.
    if (identifier.empty() || identifier.find('/') != std::string::npos || identifier[0] == '.') return false;
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    const std::string target = m_folder + "/" + identifier + ".desktop";
    // The path is quoted as an Exec value first and then escaped as a file value, so one backslash
    // in the path becomes four in the file.
    const std::string text = "[Desktop Entry]\nType=Application\nName=" + escapeValue(name) +
                             "\nExec=" + escapeValue(execValueForPath(executable)) + "\n";
    return FileSupport::writeAtomically(target, text.data(), text.size(), 0644) == 0;
}

bool LSSharedFileList::removeItem(const LSSharedFileListItem& item) const
{
    // Succeeds only when the file was actually unlinked.
    return unlink(item.entryPath.c_str()) == 0;
}
