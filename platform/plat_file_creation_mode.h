#pragma once
// The mode that a file made by the process gets: what it asks for, narrowed by its umask.
#include <sys/types.h>

namespace plat {

// The mode of a file made with the mode 0666, as fopen makes one: 0666 less the umask.
mode_t new_file_mode();

} // namespace plat
