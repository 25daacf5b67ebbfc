#include "plat_replace_file.h"

#include "plat_follow_links.h"
#include "plat_fresh_files.h"
#include "plat_write_all.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr mode_t file_mode = 0600;

// Gives the fresh file its mode (whatever the umask), its bytes, and flushes them to the disk.
int fill(int fd, const std::string& bytes)
{
    if (::fchmod(fd, file_mode) != 0)
        return errno;
    if (const int error = write_all(fd, bytes))
        return error;
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Puts the file of `temporary` in place of `name`, or removes it again.
int rename_into_place(int folder, const std::string& temporary, const std::string& name)
{
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0)
        return 0;
    const int error = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    return error;
}

// The replacement written into an unnamed file, which is named only once it is whole: a
// crash before then leaves nothing. A new file takes its name at once; over an existing
// one it takes a hidden name of its own and is renamed into place. EOPNOTSUPP when the
// file system makes no unnamed files, or they can't be named here.
int replace_through_unnamed_file(int folder, const std::string& name, bool exists, const std::string& bytes)
{
    const owned_fd fresh(open_unnamed_file(folder, O_WRONLY, file_mode));
    if (!fresh)
        return errno;
    if (const int error = fill(fresh.get(), bytes))
        return error;
    if (!exists) {
        const int error = link_unnamed_file(fresh.get(), folder, name);
        if (error != EEXIST)
            return error;
    }
    std::string temporary;
    if (const int error = link_unnamed_file_hidden(fresh.get(), folder, temporary))
        return error;
    return rename_into_place(folder, temporary, name);
}

// The same through a hidden fresh file of its own name, for file systems without unnamed
// files; a crash while it is written leaves that file.
int replace_through_named_file(int folder, const std::string& name, const std::string& bytes)
{
    std::string temporary;
    const int fd = open_hidden_file(folder, O_WRONLY, file_mode, temporary);
    if (fd < 0)
        return errno;
    int error = fill(fd, bytes);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return error;
    }
    return rename_into_place(folder, temporary, name);
}

// Whether what the walk found may be replaced: 0 when it is missing or a regular file that
// the user may write, else why not.
int replaceable(const path_end& end)
{
    // A descriptor has no folder that a fresh file could be renamed in.
    if (end.descriptor >= 0)
        return EINVAL;
    if (!end.exists)
        return 0;
    if (S_ISDIR(end.status.st_mode))
        return EISDIR;
    if (!S_ISREG(end.status.st_mode))
        return EINVAL;
    // A file that the user may not write is not theirs to replace, although the folder
    // would let a rename do it.
    if (::faccessat(end.folder.get(), end.name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}

} // namespace

int replace_in_folder(int folder, const std::string& name, bool exists, const std::string& bytes)
{
    const int error = replace_through_unnamed_file(folder, name, exists, bytes);
    if (error != EOPNOTSUPP)
        return error;
    return replace_through_named_file(folder, name, bytes);
}

int replace_file(const std::string& path, const std::string& bytes)
{
    path_end end;
    if (const int error = find_path_end(path, true, end))
        return error;
    if (const int error = replaceable(end))
        return error;
    return replace_in_folder(end.folder.get(), end.name, end.exists, bytes);
}

} // namespace plat
