#include "plat_sticky_folder_rules.h"

#include <unistd.h>

namespace plat {

namespace {

// Owned by someone else than the user and the folder's owner, in a shared sticky folder.
bool foreign_in_shared_sticky_folder(const struct stat& folder, const struct stat& entry)
{
    return entry.st_uid != ::geteuid() && is_shared_sticky_folder(folder) && entry.st_uid != folder.st_uid;
}

} // namespace

bool is_shared_sticky_folder(const struct stat& folder)
{
    return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

bool link_protection_refuses(const struct stat& folder, const struct stat& link)
{
    return foreign_in_shared_sticky_folder(folder, link);
}

bool planted_file_refused(const struct stat& folder, const struct stat& file)
{
    return (S_ISREG(file.st_mode) || S_ISFIFO(file.st_mode)) && foreign_in_shared_sticky_folder(folder, file);
}

} // namespace plat
