#include "plat_file_creation_mode.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace plat {

namespace {

// The process's umask as the system reports it; it can't be read without changing it
// otherwise, which would race with threads that make files meanwhile.
bool reported_umask(mode_t& mask)
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr)
        return false;
    char line[256];
    bool found = false;
    unsigned value = 0;
    while (!found && std::fgets(line, sizeof line, status) != nullptr)
        found = std::strncmp(line, "Umask:", 6) == 0 && std::sscanf(line + 6, "%o", &value) == 1;
    std::fclose(status);
    mask = static_cast<mode_t>(value);
    return found;
}

} // namespace

mode_t new_file_mode()
{
    mode_t mask = 0;
    if (!reported_umask(mask)) {
        mask = ::umask(0);
        ::umask(mask);
    }
    return 0666 & ~mask;
}

} // namespace plat
