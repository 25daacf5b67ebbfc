#pragma once
// A small file system of the test's own, as a disk that holds only so much: a tmpfs of a
// given size mounted on a folder, seen only by the process that mounts it (it has a mount
// namespace of its own). Root makes one directly; another user inside a user namespace of
// its own, where it may mount.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace test_support {

namespace detail {

inline bool write_proc(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        close(fd);
    return written;
}

} // namespace detail

// In the calling process (a child made for it: the process keeps the namespace), mounts a
// tmpfs of `bytes` bytes (rounded up to whole pages) on the existing folder `folder`. False,
// with the reason on the error stream, when it could not.
inline bool mount_private_tmpfs(const std::string& folder, std::size_t bytes)
{
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    bool ready = false;
    if (uid == 0) {
        ready = unshare(CLONE_NEWNS) == 0;
    } else {
        // The user's own ids stand for root inside the namespace, so that its files stay theirs.
        ready = unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && detail::write_proc("/proc/self/setgroups", "deny") &&
                detail::write_proc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
                detail::write_proc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    ready = ready && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    ready = ready && mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!ready)
        std::fprintf(stderr, "mount_private_tmpfs: no tmpfs on %s: %s\n", folder.c_str(), std::strerror(errno));
    return ready;
}

} // namespace test_support
