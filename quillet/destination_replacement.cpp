#include "destination_replacement.h"

#include "destination_failure.h"
#include "plat_extended_attributes.h"
#include "plat_file_creation_mode.h"
#include "plat_fresh_files.h"
#include "plat_termination_signals.h"
#include "plat_write_all.h"
#include "tk_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t copy_block = 256 * 1024;

// How a replacement in one step ended.
enum class one_step { done, name_taken, not_possible };

void reach(const destination_text::step_hook& before_step, destination_step step)
{
    if (before_step)
        before_step(step);
}

// Writes `size` bytes at `offset` of `fd`, across short writes.
int write_all_at(int fd, const char* bytes, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return 0;
}

// Copies the staged text into `to`: from its start when `at_start`, else at its own position.
// `after_first_block` is called once the first block is written.
int copy_staged(const destination_staging& staging, int to, bool at_start,
                const std::function<void()>& after_first_block = {})
{
    std::vector<char> buffer(copy_block);
    const std::uint64_t size = staging.size();
    for (std::uint64_t done = 0; done < size;) {
        const ssize_t n = ::pread(staging.fd(), buffer.data(),
                                  static_cast<std::size_t>(std::min<std::uint64_t>(copy_block, size - done)),
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        const auto length = static_cast<std::size_t>(n);
        if (const int error = at_start ? write_all_at(to, buffer.data(), length, done)
                                       : plat::write_all(to, buffer.data(), length))
            return error;
        if (done == 0 && after_first_block)
            after_first_block();
        done += length;
    }
    return 0;
}

// Gives the staged file what the existing destination has that a user relies on: its owner
// and group, its mode and its extended attributes (its access control list among them).
// False when any of it can't be kept, or the file has other links that a new file would
// not be.
bool takes_over(int staged, const struct stat& old, int folder, const std::string& name)
{
    if (old.st_uid != ::geteuid() || old.st_nlink != 1)
        return false;
    struct stat status {};
    if (::fstat(staged, &status) != 0)
        return false;
    // The group first: a change of group clears the set-id bits of the mode.
    if (status.st_gid != old.st_gid && ::fchown(staged, static_cast<uid_t>(-1), old.st_gid) != 0)
        return false;
    if (::fchmod(staged, old.st_mode & 07777) != 0 || plat::copy_extended_attributes(folder, name, staged) != 0)
        return false;
    return ::fstat(staged, &status) == 0 && status.st_uid == old.st_uid && status.st_gid == old.st_gid &&
           (status.st_mode & 07777) == (old.st_mode & 07777);
}

// Names the staged file as the missing destination, unless that name was taken meanwhile.
int name_as_new(destination_staging& staging, int folder, const std::string& name)
{
    if (staging.hidden_name().empty())
        return plat::link_unnamed_file(staging.fd(), folder, name);
    const char* hidden = staging.hidden_name().c_str();
    int error = ::renameat2(folder, hidden, folder, name.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    // A file system that can't promise to replace nothing: the name was free just now.
    if (error == EINVAL)
        error = ::renameat(folder, hidden, folder, name.c_str()) == 0 ? 0 : errno;
    if (error == 0)
        staging.renamed();
    return error;
}

// Renames the staged file over the existing destination.
int rename_over(destination_staging& staging, int folder, const std::string& name,
                const destination_text::step_hook& before_step)
{
    std::string hidden = staging.hidden_name();
    const bool unnamed = hidden.empty();
    if (unnamed)
        if (const int error = plat::link_unnamed_file_hidden(staging.fd(), folder, hidden))
            return error;
    reach(before_step, destination_step::renaming);
    if (::renameat(folder, hidden.c_str(), folder, name.c_str()) != 0) {
        const int error = errno;
        if (unnamed)
            ::unlinkat(folder, hidden.c_str(), 0);
        return error;
    }
    if (!unnamed)
        staging.renamed();
    return 0;
}

// The staged file, made in the destination's folder, takes the destination's place in one
// step: a signal or a crash leaves the old file or the new one.
one_step replace_in_one_step(destination_staging& staging, const destination_verdict& verdict,
                             const destination_text::step_hook& before_step)
{
    const plat::path_end& end = verdict.end;
    const int folder = end.folder.get();
    if (verdict.exists() ? !takes_over(staging.fd(), end.status, folder, end.name)
                         : ::fchmod(staging.fd(), plat::new_file_mode()) != 0)
        return one_step::not_possible;
    reach(before_step, destination_step::replacing);
    int error = 0;
    {
        const plat::termination_signals_held held;
        error = verdict.exists() ? rename_over(staging, folder, end.name, before_step)
                                 : name_as_new(staging, folder, end.name);
    }
    if (error == EEXIST && !verdict.exists())
        return one_step::name_taken;
    if (error != 0) {
        tk_log(1, "The destination can't be replaced in one step (error %d): it is written in place", error);
        return one_step::not_possible;
    }
    return one_step::done;
}

// Writes the text into the destination's file itself: the room it needs is reserved first,
// so that a disk that can't hold it fails the run before the old text is touched; the
// signals that end a process wait until the text is whole. False when the file is no longer
// the one judged (it must be judged again).
bool replace_in_place(const destination_staging& staging, const destination_verdict& verdict,
                      const destination_text::step_hook& before_step)
{
    const plat::path_end& end = verdict.end;
    const bool exists = verdict.exists();
    const int flags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (exists ? 0 : O_CREAT | O_EXCL);
    const plat::owned_fd fd(::openat(end.folder.get(), end.name.c_str(), flags, 0666));
    if (!fd) {
        if (errno == EEXIST || errno == ENOENT || errno == ELOOP)
            return false;
        throw_destination_error(errno);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        throw_destination_error(errno);
    if (exists && (status.st_dev != end.status.st_dev || status.st_ino != end.status.st_ino))
        return false;
    const auto forget_new_file = [&] {
        if (!exists)
            ::unlinkat(end.folder.get(), end.name.c_str(), 0);
    };
    const std::uint64_t size = staging.size();
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    if (size > 0 && ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        const int error = errno;
        forget_new_file();
        throw_destination_error(error);
    }
    int error = 0;
    {
        const plat::termination_signals_held held;
        error = copy_staged(staging, fd.get(), true, [&] { reach(before_step, destination_step::writing_in_place); });
        if (error == 0 && ::ftruncate(fd.get(), static_cast<off_t>(size)) != 0)
            error = errno;
        if (error != 0)
            forget_new_file();
    }
    if (error != 0)
        throw_destination_error(error);
    return true;
}

// The replacements of regular files one at a time, and a program that ends at once waits
// for the one under way.
std::mutex& replacement_lock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

bool replace_destination_file(destination_staging& staging, const destination_verdict& verdict,
                              const destination_text::step_hook& before_step)
{
    const std::lock_guard<std::mutex> lock(replacement_lock());
    if (staging.lies_in(verdict.end.folder.get())) {
        switch (replace_in_one_step(staging, verdict, before_step)) {
        case one_step::done:
            return true;
        case one_step::name_taken:
            return false;
        case one_step::not_possible:
            break;
        }
    }
    return replace_in_place(staging, verdict, before_step);
}

void write_destination_stream(destination_staging& staging, const destination_verdict& verdict)
{
    if (verdict.kind == destination_kind::descriptor) {
        if (const int error = copy_staged(staging, verdict.end.descriptor, false))
            throw_destination_error(error);
        return;
    }
    // A FIFO's opening waits for its reader.
    const plat::owned_fd fd(
        ::openat(verdict.end.folder.get(), verdict.end.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!fd)
        throw_destination_error(errno);
    if (const int error = copy_staged(staging, fd.get(), false))
        throw_destination_error(error);
}

void destination_hold_writes_for_exit()
{
    // Never unlocked: the program ends right after.
    replacement_lock().lock();
}
