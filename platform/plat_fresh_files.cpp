/*
 * Makes fresh files in a folder. open_unnamed_file asks for an O_TMPFILE file that
 * link_unnamed_file or link_unnamed_file_hidden names later, while open_hidden_file creates a
 * named file at once. Both hidden paths draw names from hidden_random_name and draw again after
 * EEXIST, up to fresh_name_tries times. Errors that mean unnamed files are unavailable are folded
 * into EOPNOTSUPP, so callers can test for that one code.
 */
#include "plat_fresh_files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace plat {

std::string hidden_random_name()
{
    unsigned char bytes[8] = {};
    // A failed or short read falls back to the mixed value below.
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Without the system's randomness the names still differ between tries and programs.
        static std::atomic<unsigned> counter {0};
        // The process id fills the high 32 bits and a per-process counter the low bits, so names
        // differ between processes and between calls.
        const unsigned long long mixed = (static_cast<unsigned long long>(::getpid()) << 32) ^ ++counter;
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(mixed >> (8 * i));
    }
    char name[32];
    // ".tmp-" plus 16 digits and the terminator take 22 bytes, which fit in 32.
    std::snprintf(name, sizeof name, ".tmp-%02x%02x%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3],
                  bytes[4], bytes[5], bytes[6], bytes[7]);
    return name;
}

int open_unnamed_file(int folder, int flags, mode_t mode)
{
    const int fd = ::openat(folder, ".", O_TMPFILE | flags | O_CLOEXEC, mode);
    // EISDIR and EINVAL are how the system reports that it has no O_TMPFILE.
    if (fd < 0 && (errno == EISDIR || errno == EINVAL))
        errno = EOPNOTSUPP;
    return fd;
}

int link_unnamed_file(int fd, int folder, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // With AT_SYMLINK_FOLLOW, the /proc link of the descriptor leads to the open file itself,
    // which then gets the name.
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    int error = errno;
    // Without /proc the descriptor names the file itself, where the system allows that.
    if (error == ENOENT) {
        // This form may need privilege; its EPERM, like a remaining ENOENT, becomes EOPNOTSUPP
        // below.
        if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        error = errno;
    }
    return error == ENOENT || error == EPERM ? EOPNOTSUPP : error;
}

int link_unnamed_file_hidden(int fd, int folder, std::string& name)
{
    for (int attempt = 0; attempt < fresh_name_tries; ++attempt) {
        name = hidden_random_name();
        const int error = link_unnamed_file(fd, folder, name);
        // Only a taken name draws again; success or any other error returns at once, and `name`
        // holds the last name tried.
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

int open_hidden_file(int folder, int flags, mode_t mode, std::string& name)
{
    for (int attempt = 0; attempt < fresh_name_tries; ++attempt) {
        name = hidden_random_name();
        // O_CREAT with O_EXCL makes an existing name fail with EEXIST instead of opening it.
        const int fd = ::openat(folder, name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace plat
