#include "plat_extended_attributes.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <vector>

namespace plat {

namespace {

// Reads a list or a value whose size may change between asking and reading: asks for the
// size, reads, and asks again when it grew meanwhile.
template <class Read>
int read_sized(Read read, std::vector<char>& bytes)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return errno;
        bytes.resize(static_cast<std::size_t>(size));
        if (size == 0)
            return 0;
        const ssize_t got = read(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
    return ERANGE;
}

} // namespace

int copy_extended_attributes(int folder, const std::string& name, int to)
{
    const std::string path = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
    std::vector<char> names;
    if (const int error = read_sized(
            [&](char* list, std::size_t size) { return ::llistxattr(path.c_str(), list, size); }, names)) {
        // A file system without extended attributes has none to carry over.
        return error == ENOTSUP ? 0 : error;
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* attribute = names.data() + at;
        if (const int error = read_sized(
                [&](char* bytes, std::size_t size) { return ::lgetxattr(path.c_str(), attribute, bytes, size); },
                value))
            return error;
        if (::fsetxattr(to, attribute, value.data(), value.size(), 0) != 0)
            return errno;
    }
    return 0;
}

} // namespace plat
