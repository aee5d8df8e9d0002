#include "common/HugePageHeap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#if defined(__linux__) && defined(__GLIBC__)
#include <gnu/libc-version.h>
#include <sys/auxv.h>
#include <unistd.h>
#define TARVO_HUGE_PAGE_HEAP 1
#endif

namespace ZEL {

namespace {

constexpr char kTunables[] = "GLIBC_TUNABLES";
constexpr char kHugePages[] = "glibc.malloc.hugetlb";
// Set only across the restart: "-" when GLIBC_TUNABLES was unset, else "="
// followed by the user's value.
constexpr char kRestartMark[] = "TARVO_HUGE_PAGE_HEAP_RESTART";

bool restartedHere = false;

#if defined(TARVO_HUGE_PAGE_HEAP)
// glibc 2.35 is the first to know the tunable.
bool glibcKnowsTheTunable()
{
    char* end = nullptr;
    const long major = std::strtol(gnu_get_libc_version(), &end, 10);
    const long minor = end && *end == '.' ? std::strtol(end + 1, nullptr, 10) : 0;
    return major > 2 || (major == 2 && minor >= 35);
}

// The path of the running executable; empty when it cannot be told or the
// file is gone (replaced by an update, say).
std::string ownExecutable()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path - 1)
        return std::string();
    path[length] = '\0';
    return ::access(path, X_OK) == 0 ? std::string(path) : std::string();
}

// The file the main program was loaded from: the one mapped where its
// program headers are. Started through the dynamic loader
// ("ld-linux-x86-64.so.2 [options] PROGRAM"), the process runs the loader's
// file, and this is PROGRAM. Empty when it cannot be told.
std::string mainProgramFile()
{
    const unsigned long headers = ::getauxval(AT_PHDR);
    if (headers == 0)
        return std::string();
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // start-end perms offset device inode, then the path, if any.
        unsigned long start = 0;
        unsigned long end = 0;
        int pathAt = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &pathAt) < 2)
            continue;
        if (headers >= start && headers < end)
            return pathAt > 0 ? line.substr(static_cast<std::size_t>(pathAt)) : std::string();
    }
    return std::string();
}

// GLIBC_TUNABLES as the mark says the user had it.
void restoreTunables(const char* mark)
{
    if (mark[0] == '=')
        ::setenv(kTunables, mark + 1, 1);
    else
        ::unsetenv(kTunables);
    ::unsetenv(kRestartMark);
}
#endif

}  // namespace

std::string HugePageHeap::tunablesWithHugePages(const char* current)
{
    const std::string have = current ? current : "";
    // Tunables are name=value pairs separated by colons.
    std::size_t from = 0;
    while (from <= have.size()) {
        const std::size_t colon = std::min(have.find(':', from), have.size());
        const std::string pair = have.substr(from, colon - from);
        if (pair.compare(0, std::strlen(kHugePages), kHugePages) == 0
            && pair.size() > std::strlen(kHugePages) && pair[std::strlen(kHugePages)] == '=')
            return std::string();
        from = colon + 1;
    }
    const std::string add = std::string(kHugePages) + "=1";
    return have.empty() ? add : have + ":" + add;
}

bool HugePageHeap::available()
{
#if defined(TARVO_HUGE_PAGE_HEAP)
    if (!glibcKnowsTheTunable())
        return false;
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    if (!in)
        return false;
    const std::string modes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return modes.find('[') != std::string::npos && modes.find("[never]") == std::string::npos;
#else
    return false;
#endif
}

bool HugePageHeap::restarted()
{
    return restartedHere;
}

void HugePageHeap::restartWithHugePages(char** argv)
{
#if defined(TARVO_HUGE_PAGE_HEAP)
    if (const char* mark = std::getenv(kRestartMark)) {
        restartedHere = true;
        restoreTunables(mark);
        return;
    }
    if (!argv || !argv[0] || !available())
        return;
    const char* current = std::getenv(kTunables);
    const std::string wanted = tunablesWithHugePages(current);
    if (wanted.empty())
        return;
    // The executable by its own name, not through /proc/self/exe: the
    // process is listed under the name of the file it runs. That file must
    // be the program itself: run again, a loader that started the program
    // would take the program's arguments for its own.
    const std::string self = ownExecutable();
    if (self.empty() || self != mainProgramFile())
        return;
    const std::string mark = current ? std::string("=") + current : std::string("-");
    if (::setenv(kRestartMark, mark.c_str(), 1) == 0 && ::setenv(kTunables, wanted.c_str(), 1) == 0)
        ::execv(self.c_str(), argv);
    // Still here: the restart failed, and the program goes on as started.
    restoreTunables(mark.c_str());
#else
    (void)argv;
#endif
}

}  // namespace ZEL
