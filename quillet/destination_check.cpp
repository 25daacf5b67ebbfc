#include "destination.h"

#include "destination_failure.h"
#include "message_table.h"
#include "plat_error.h"
#include "plat_inherited_descriptors.h"
#include "plat_path.h"
#include "plat_sticky_folder_rules.h"
#include "tk_exception.h"
#include "tk_log.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

destination_verdict refusal(destination_fault fault, int error, destination_kind kind = destination_kind::unknown)
{
    destination_verdict verdict;
    verdict.fault = fault;
    verdict.error = error;
    verdict.kind = kind;
    return verdict;
}

void refuse(destination_verdict& verdict, destination_fault fault, int error)
{
    verdict.fault = fault;
    verdict.error = error;
}

destination_kind kind_of(const struct stat& status)
{
    if (S_ISREG(status.st_mode))
        return destination_kind::regular;
    if (S_ISDIR(status.st_mode))
        return destination_kind::folder;
    if (S_ISFIFO(status.st_mode))
        return destination_kind::fifo;
    if (S_ISSOCK(status.st_mode))
        return destination_kind::socket;
    return destination_kind::device;
}

// Whether `status` is the file that the name `source` leads to.
bool is_source(const struct stat& status, const std::string& source)
{
    struct stat source_status {};
    return !source.empty() && ::stat(source.c_str(), &source_status) == 0 && source_status.st_dev == status.st_dev &&
           source_status.st_ino == status.st_ino;
}

// A descriptor that the name leads to: only one the user gave the program, open for writing.
void judge_descriptor(destination_verdict& verdict, const std::string& source)
{
    verdict.kind = destination_kind::descriptor;
    const int fd = verdict.end.descriptor;
    const int flags = verdict.end.exists ? ::fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || !plat::descriptor_was_inherited(fd) || (flags & O_ACCMODE) == O_RDONLY)
        refuse(verdict, destination_fault::refused, EBADF);
    else if (is_source(verdict.end.status, source))
        refuse(verdict, destination_fault::is_source, 0);
}

// An existing file: its kind, who planted it, whether it is the source, its mode.
void judge_existing(destination_verdict& verdict, const std::string& source)
{
    const plat::path_end& end = verdict.end;
    verdict.kind = kind_of(end.status);
    struct stat folder {};
    if (verdict.kind == destination_kind::folder)
        refuse(verdict, destination_fault::refused, EISDIR);
    // Opening a socket fails so; it is known now, before any page is converted.
    else if (verdict.kind == destination_kind::socket)
        refuse(verdict, destination_fault::refused, ENXIO);
    else if (::fstat(end.folder.get(), &folder) != 0)
        refuse(verdict, destination_fault::refused, errno);
    else if (plat::planted_file_refused(folder, end.status))
        refuse(verdict, destination_fault::refused, EACCES);
    else if (is_source(end.status, source))
        refuse(verdict, destination_fault::is_source, 0);
    else if (::faccessat(end.folder.get(), end.name.c_str(), W_OK, AT_EACCESS) != 0)
        refuse(verdict, destination_fault::read_only, errno);
}

// A new file is made in the folder that the name, links followed, ends in.
void judge_missing(destination_verdict& verdict)
{
    verdict.kind = destination_kind::missing;
    if (::faccessat(verdict.end.folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        refuse(verdict, destination_fault::refused, errno);
}

} // namespace

destination_verdict check_destination(const std::string& name, const std::string& source)
{
    tk_log(1, "check_destination(%s)", name.c_str());
    if (name.empty())
        return refusal(destination_fault::refused, ENOENT);
    std::string full;
    if (!plat::full_path(name, full)) {
        const int error = plat::last_error();
        return refusal(error == ENAMETOOLONG ? destination_fault::name_too_long : destination_fault::refused, error);
    }
    // The name as given must lie in a folder that is there.
    destination_verdict verdict;
    if (const int error = plat::find_path_end(name, false, verdict.end)) {
        if (error == ENOENT || error == ENOTDIR)
            return refusal(destination_fault::folder_missing, error);
        return refusal(destination_fault::refused, error,
                       error == EISDIR ? destination_kind::folder : destination_kind::unknown);
    }
    // A link is followed to the file that it leads to, which is what is written.
    if (verdict.end.exists && S_ISLNK(verdict.end.status.st_mode)) {
        plat::path_end target;
        if (const int error = plat::find_path_end(name, true, target))
            return refusal(destination_fault::refused, error);
        verdict.end = std::move(target);
    }
    if (verdict.end.descriptor >= 0)
        judge_descriptor(verdict, source);
    else if (verdict.end.exists)
        judge_existing(verdict, source);
    else
        judge_missing(verdict);
    return verdict;
}

void throw_destination_fault(const destination_verdict& verdict)
{
    switch (verdict.fault) {
    case destination_fault::name_too_long:
        throw tk_exception(msg::path_too_long, 1);
    case destination_fault::is_source:
        throw tk_exception(msg::dest_is_source, 1);
    default:
        throw_destination_error(verdict.error);
    }
}

void throw_destination_error(int error)
{
    plat::set_last_error(error != 0 ? error : EIO);
    throw tk_exception_ex();
}
