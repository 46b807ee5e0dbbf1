// Loading a bundle's code: one shared object per bundle, opened once with
// dlopen(RTLD_NOW | RTLD_LOCAL) and never closed.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Why the dynamic loader must not be given the file, or "". The loader maps
// each segment, and touching a mapped page past the end of the file kills
// the process (SIGBUS), so a file cut short is refused here.
std::string sharedObjectProblem(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errnoText(errno);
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
    ::close(fd);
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
    if (auto problem = sharedObjectProblem(executable->UTF8String()); !problem.empty())
        return fail(NSString::stringWithFormat("%@ cannot be loaded: %s", executable, problem));
    const NSInteger version = frameworkVersionOf(infoDictionary()->objectForKey("PlumblineFrameworkVersion"_ns));
    if (version != NSBundleFrameworkVersion)
        return fail(NSString::stringWithFormat("built for framework version %@, not %ld",
                                               version == NSNotFound ? "(none)"_ns
                                                                     : NSString::stringWithFormat("%ld", long(version)),
                                               long(NSBundleFrameworkVersion)));

    void* handle = nullptr;
    std::string error;
    auto collected = NSClassCollectRegistrations([&] {
        handle = ::dlopen(executable->UTF8String().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            if (const char* text = ::dlerror()) error = text;
    });
    for (const NSClass* cls : collected.registered) registerClassBundle(cls->name(), m_path);
    if (!handle) return fail(NSString::stringWithUTF8String(error.c_str()));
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
