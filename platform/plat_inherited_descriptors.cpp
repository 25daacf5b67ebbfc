#include "plat_inherited_descriptors.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <vector>

namespace plat {

namespace {

// The descriptors open now, from the process's folder of descriptors; without that folder,
// the three standard streams.
std::vector<int> open_descriptors()
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return {0, 1, 2};
    std::vector<int> found;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const int fd = std::atoi(entry->d_name);
        if (fd != own)
            found.push_back(fd);
    }
    ::closedir(folder);
    std::sort(found.begin(), found.end());
    return found;
}

// Read before main, and before the other static objects of the program open anything.
std::vector<int>& inherited()
{
    static std::vector<int> descriptors = open_descriptors();
    return descriptors;
}

__attribute__((constructor(101))) void note_inherited_descriptors() { inherited(); }

} // namespace

bool descriptor_was_inherited(int fd)
{
    const std::vector<int>& descriptors = inherited();
    return std::binary_search(descriptors.begin(), descriptors.end(), fd);
}

} // namespace plat
