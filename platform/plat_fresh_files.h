#pragma once
// Fresh files made in a folder to take another file's place once they are whole: unnamed
// where the file system allows it (nobody else sees it, and a crash leaves nothing), else
// under a hidden name drawn at random, which tells nothing of the file it stands in for.
#include <string>
#include <sys/types.h>

namespace plat {

// How often a fresh name is drawn before giving up on names that are taken.
inline constexpr int fresh_name_tries = 100;

// A hidden name drawn at random (".tmp-" and 16 hexadecimal digits).
std::string hidden_random_name();

// Makes an unnamed file in `folder` (a descriptor; O_PATH will do), open with `flags`
// (O_WRONLY or O_RDWR), of mode `mode`. Gives the descriptor, or -1 with errno set;
// EOPNOTSUPP when the file system makes no unnamed files.
int open_unnamed_file(int folder, int flags, mode_t mode);

// Gives the unnamed file `fd` the name `name` in `folder`: EEXIST when the name is taken,
// EOPNOTSUPP when unnamed files can't be named here.
int link_unnamed_file(int fd, int folder, const std::string& name);

// Gives the unnamed file `fd` a hidden name of its own in `folder`, stored in `name`.
int link_unnamed_file_hidden(int fd, int folder, std::string& name);

// Makes a file of a hidden name of its own in `folder`, stored in `name`, open with `flags`,
// of mode `mode`. Gives the descriptor, or -1 with errno set.
int open_hidden_file(int folder, int flags, mode_t mode, std::string& name);

} // namespace plat
