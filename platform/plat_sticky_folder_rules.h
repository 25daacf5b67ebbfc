#pragma once
// The system's protections in folders that everyone may write and that have the sticky bit
// (as /tmp), applied here whatever the machine's settings of them (fs.protected_symlinks,
// fs.protected_regular, fs.protected_fifos), which are off on many machines. In such a
// folder another user may plant a link, to make a program write or read a file of their
// choosing, or a file or FIFO of their own, to read what a program writes into it.
#include <sys/stat.h>

namespace plat {

// Whether `folder` is one that everyone may write and that has the sticky bit.
bool is_shared_sticky_folder(const struct stat& folder);

// Whether the link `link` in `folder` may not be followed: the folder is shared and sticky,
// and the link is owned neither by the user who follows it nor by the folder's owner.
bool link_protection_refuses(const struct stat& folder, const struct stat& link);

// Whether the existing `file` in `folder` may not be opened to be written as a file the
// user creates: the folder is shared and sticky, the file is a regular file or a FIFO, and
// it is owned neither by the user nor by the folder's owner.
bool planted_file_refused(const struct stat& folder, const struct stat& file);

} // namespace plat
