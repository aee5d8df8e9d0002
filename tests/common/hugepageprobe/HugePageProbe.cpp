// A program that starts as the program does, with
// HugePageHeap::restartWithHugePages(), and prints what it then runs with:
// whether it was restarted, GLIBC_TUNABLES as its code sees it, the value it
// was started with (its environment as exec'd), the restart mark, the name
// it is listed under, and its arguments.

#include "common/HugePageHeap.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const char* orUnset(const char* value)
{
    return value ? value : "(unset)";
}

// GLIBC_TUNABLES in the environment the process was started with. glibc
// ends each value it reads there with a NUL in place, so the pairs after the
// first show as entries of their own: they are joined again.
std::string startedWith()
{
    std::ifstream in("/proc/self/environ", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = "GLIBC_TUNABLES=";
    std::string value;
    bool found = false;
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\0', at);
        if (end == std::string::npos)
            end = all.size();
        const std::string entry = all.substr(at, end - at);
        if (entry.compare(0, key.size(), key) == 0) {
            value = entry.substr(key.size());
            found = true;
        } else if (found && entry.compare(0, 6, "glibc.") == 0) {
            value += ":" + entry;
        } else if (found) {
            break;
        }
        at = end + 1;
    }
    return found ? value : "(unset)";
}

}  // namespace

int main(int argc, char** argv)
{
    ZEL::HugePageHeap::restartWithHugePages(argv);
    std::printf("restarted=%d\n", ZEL::HugePageHeap::restarted() ? 1 : 0);
    std::printf("tunables=%s\n", orUnset(std::getenv("GLIBC_TUNABLES")));
    std::printf("started with=%s\n", startedWith().c_str());
    std::printf("mark=%s\n", orUnset(std::getenv("TARVO_HUGE_PAGE_HEAP_RESTART")));
    std::string name;
    std::getline(std::ifstream("/proc/self/comm"), name);
    std::printf("name=%s\n", name.c_str());
    for (int i = 1; i < argc; ++i)
        std::printf("arg=[%s]\n", argv[i]);
    return 0;
}
