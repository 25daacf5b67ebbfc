/*
 * Collects a run's text in a private staging file until it goes to the destination. The
 * constructor tries the beside folder, then an absolute $TMPDIR, then /tmp; make_in opens the file
 * in each. append gathers small pieces in a 64 KiB buffer and writes them out at the offset
 * `written` with pwrite. flush and cut_back keep `written` plus the buffer equal to size(). The
 * first write failure is kept and reported by flush and error().
 */
#include "destination_staging.h"

#include "destination_failure.h"
#include "plat_fresh_files.h"
#include "tk_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr mode_t staging_mode = 0600;
// The library hands the text over a few bytes at a time: it is written out in blocks.
constexpr std::size_t block = 64 * 1024;

plat::owned_fd open_folder(const char* path) { return plat::owned_fd(::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC)); }

} // namespace

destination_staging::destination_staging(const plat::path_end* beside)
{
    buffer.reserve(block);
    // Holds the reason given by the first folder tried, which is what is thrown when no folder
    // takes the file; later folders' failures never replace it.
    int first_error = 0;
    // The beside folder's descriptor is duplicated so that this object owns its own copy. A failed
    // duplicate passes -1, which make_in reports with fcntl's errno.
    if (beside != nullptr && make_in(::fcntl(beside->folder.get(), F_DUPFD_CLOEXEC, 0), first_error))
        return;
    const char* tmpdir = std::getenv("TMPDIR");
    // An unset or relative TMPDIR becomes a null entry, which is skipped with error 0.
    for (const char* temporary : {tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : nullptr, "/tmp"}) {
        int error = 0;
        if (temporary != nullptr && make_in(open_folder(temporary).release(), error))
            return;
        if (first_error == 0)
            first_error = error;
    }
    throw_destination_error(first_error);
}

bool destination_staging::make_in(int folder_fd, int& error)
{
    folder = plat::owned_fd(folder_fd);
    if (!folder || ::fstat(folder.get(), &folder_status) != 0) {
        error = errno;
        return false;
    }
    // An unnamed file is tried first; only EOPNOTSUPP falls back to a hidden named file, whose
    // name the destructor removes unless renamed() cleared it.
    file = plat::owned_fd(plat::open_unnamed_file(folder.get(), O_RDWR, staging_mode));
    if (!file && errno == EOPNOTSUPP)
        file = plat::owned_fd(plat::open_hidden_file(folder.get(), O_RDWR, staging_mode, name));
    if (!file) {
        error = errno;
        // Cleared so that the destructor never unlinks a name this attempt did not create.
        name.clear();
        return false;
    }
    tk_log(1, "The text is staged %s", name.empty() ? "in an unnamed file" : name.c_str());
    return true;
}

destination_staging::~destination_staging()
{
    if (!name.empty())
        ::unlinkat(folder.get(), name.c_str(), 0);
}

bool destination_staging::lies_in(int other) const
{
    struct stat status {};
    // Compared by device and inode against the folder's status taken in make_in.
    return ::fstat(other, &status) == 0 && status.st_dev == folder_status.st_dev &&
           status.st_ino == folder_status.st_ino;
}

void destination_staging::append(const char* bytes, std::size_t size)
{
    // Once a write has failed, later text is dropped; the first error stays the one reported.
    if (write_error != 0 || size == 0)
        return;
    // With 60 KiB buffered and an 8 KiB append, 68 KiB exceeds the block: the 60 KiB is written
    // out and the 8 KiB is buffered.
    if (buffer.size() + size > block) {
        write_out(buffer.data(), buffer.size());
        buffer.clear();
    }
    if (size >= block)
        write_out(bytes, size);
    else
        buffer.insert(buffer.end(), bytes, bytes + size);
}

void destination_staging::write_out(const char* bytes, std::size_t size)
{
    while (size > 0 && write_error == 0) {
        // Writing at the offset `written` makes the result independent of the descriptor's file
        // position.
        const ssize_t n = ::pwrite(file.get(), bytes, size, static_cast<off_t>(written));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as EIO, so the loop cannot spin forever.
        if (n <= 0) {
            write_error = n < 0 ? errno : EIO;
            return;
        }
        written += static_cast<std::uint64_t>(n);
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

int destination_staging::flush()
{
    if (write_error == 0)
        write_out(buffer.data(), buffer.size());
    buffer.clear();
    return write_error;
}

void destination_staging::cut_back(std::uint64_t size)
{
    // With 128 KiB written and 10 KiB buffered, cutting back to 130 KiB keeps 2 KiB of the buffer.
    // A size beyond the end never grows it.
    if (size >= written) {
        buffer.resize(std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(size - written)));
        return;
    }
    buffer.clear();
    // Only the first error is kept; `written` takes the new size even when the truncation fails.
    if (::ftruncate(file.get(), static_cast<off_t>(size)) != 0 && write_error == 0)
        write_error = errno;
    written = size;
}
