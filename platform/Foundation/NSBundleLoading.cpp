// Loading a bundle's code: one shared object per bundle, opened once with
// dlopen(RTLD_NOW | RTLD_LOCAL) and never closed. The file is opened once,
// checked through that descriptor and handed to the loader by the
// descriptor's name, so the file checked is the file loaded.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "Foundation/FileSupport.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSClassLoading.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"

using namespace FileSupport;

namespace {

bool isFile(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#elif defined(__arm__)
constexpr int kMachine = EM_ARM;
#elif defined(__riscv)
constexpr int kMachine = EM_RISCV;
#else
#error "the ELF machine of this architecture is not known"
#endif
constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

bool readAt(int fd, void* into, size_t length, off_t offset)
{
    return ::pread(fd, into, length, offset) == static_cast<ssize_t>(length);
}

// Why the dynamic loader must not be given the open file, or "". The loader
// maps each segment, and touching a mapped page past the end of the file
// kills the process (SIGBUS), so a file cut short is refused here.
std::string sharedObjectProblem(int fd)
{
    struct stat st { };
    ElfW(Ehdr) header{};
    std::string problem;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) problem = "it is not a regular file";
    else if (!readAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        problem = "it is not an ELF file";
    else if (header.e_ident[EI_CLASS] != kClass || header.e_ident[EI_DATA] != kData || header.e_machine != kMachine)
        problem = "it is built for another machine";
    else if (header.e_type != ET_DYN) problem = "it is not a shared object";
    const auto size = static_cast<unsigned long long>(st.st_size);
    std::vector<ElfW(Phdr)> segments;
    if (problem.empty()) {
        const unsigned long long end =
            static_cast<unsigned long long>(header.e_phoff) + 1ull * header.e_phnum * sizeof(ElfW(Phdr));
        segments.resize(header.e_phnum);
        if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum == PN_XNUM ||
            end > size || !readAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), off_t(header.e_phoff)))
            problem = "its program headers are missing or cut short";
    }
    for (const auto& segment : segments) {
        if (!problem.empty()) break;
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
            problem = "it is cut short: a segment lies beyond the end of the file";
    }
    return problem;
}

// The version an Info value names: a number or a string of digits.
NSInteger frameworkVersionOf(const Id& value)
{
    if (auto number = dynamic_ref_cast<NSNumber>(value)) return number->integerValue();
    if (auto text = dynamic_ref_cast<NSString>(value); text && text->length() > 0) return text->integerValue();
    return NSNotFound;
}

}  // namespace

Ref<NSString> NSBundle::executablePath() const
{
    auto name = dynamic_ref_cast<NSString>(infoDictionary()->objectForKey("CFBundleExecutable"_ns));
    if (!name || name->length() == 0) return nullptr;
    const std::string path = join(join(m_path, "Linux"), "lib" + std::string(name->UTF8String()) + ".so");
    return isFile(path) ? NSString::stringWithUTF8String(path.c_str()) : nullptr;
}

bool NSBundle::isLoaded() const
{
    if (this == mainBundle().get()) return true;
    std::lock_guard guard(m_lock);
    return m_codeState == CodeState::loaded;
}

bool NSBundle::load()
{
    if (this == mainBundle().get()) return true;
    {
        std::lock_guard guard(m_lock);
        if (m_codeState != CodeState::unloaded) return m_codeState == CodeState::loaded;
    }
    auto fail = [this](const Ref<NSString>& why) {
        NSLog("Cannot load the code of bundle %@: %@", bundlePath(), why);
        std::lock_guard guard(m_lock);
        m_codeState = CodeState::failed;
        return false;
    };
    auto executable = executablePath();
    if (!executable) return fail("no executable"_ns);
    // A link could be swapped for another file between the checks and the
    // load, so none is followed; nor does a FIFO block the open.
    const int fd = ::open(executable->UTF8String().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(
            NSString::stringWithFormat("%@ cannot be loaded: %s", executable,
                                       errno == ELOOP ? std::string("it is a symbolic link") : errnoText(errno)));
    auto refuse = [&](const Ref<NSString>& why) {
        ::close(fd);
        return fail(why);
    };
    if (auto problem = sharedObjectProblem(fd); !problem.empty())
        return refuse(NSString::stringWithFormat("%@ cannot be loaded: %s", executable, problem));
    const NSInteger version = frameworkVersionOf(infoDictionary()->objectForKey("PlumblineFrameworkVersion"_ns));
    if (version != NSBundleFrameworkVersion)
        return refuse(NSString::stringWithFormat(
            "built for framework version %@, not %ld",
            version == NSNotFound ? "(none)"_ns : NSString::stringWithFormat("%ld", long(version)),
            long(NSBundleFrameworkVersion)));

    // The loader knows the code by this name from now on: were the number
    // freed and given to the next bundle's file, loading that one would answer
    // this code. Loaded code is never unloaded, so the descriptor stays open
    // for the life of the process; it is closed only when loading fails.
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    void* handle = nullptr;
    std::string error;
    auto collected = NSClassCollectRegistrations([&] {
        handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            if (const char* text = ::dlerror()) error = text;
    });
    for (const NSClass* cls : collected.registered) registerClassBundle(cls->name(), m_path);
    if (!handle) {
        // The loader's words name the descriptor; the log names the file.
        if (const size_t at = error.find(name); at != std::string::npos)
            error.replace(at, name.size(), executable->UTF8String());
        return refuse(NSString::stringWithUTF8String(error.c_str()));
    }
    if (!collected.refused.empty()) {
        for (const auto& name : collected.refused)
            NSLog("class %@ already exists", NSString::stringWithUTF8String(name.c_str()));
        return fail("its classes clash with classes already loaded"_ns);
    }
    std::lock_guard guard(m_lock);
    m_classes = std::move(collected.registered);
    m_codeState = CodeState::loaded;
    return true;
}

const NSClass* NSBundle::classNamed(const Ref<NSString>& name)
{
    if (!name || !load()) return nullptr;
    const NSClass* cls = NSClass::named(name->UTF8String());
    if (!cls) return nullptr;
    if (this == mainBundle().get()) return cls;
    std::lock_guard guard(m_lock);
    return std::find(m_classes.begin(), m_classes.end(), cls) != m_classes.end() ? cls : nullptr;
}

const NSClass* NSBundle::principalClass()
{
    if (!load()) return nullptr;
    auto name = dynamic_ref_cast<NSString>(infoDictionary()->objectForKey("NSPrincipalClass"_ns));
    const NSClass* cls = nullptr;
    if (name) {
        cls = classNamed(name);
    } else {
        std::lock_guard guard(m_lock);
        cls = m_classes.empty() ? nullptr : m_classes.front();
    }
    if (cls) return cls;
    std::lock_guard guard(m_lock);
    if (!std::exchange(m_loggedMissingPrincipal, true))
        NSLog("The code of bundle %@ loaded, but defines no principal class %@", bundlePath(),
              name ? name : "(none named, and no class)"_ns);
    return nullptr;
}
