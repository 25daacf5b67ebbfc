#pragma once
// Carrying a file's extended attributes (its access control list among them) over to the
// file that is to take its place.
#include <string>

namespace plat {

// Gives the open file `to` every extended attribute of the entry `name` of the folder
// `folder` (a descriptor; O_PATH will do; a link there is not followed). 0 when all were
// given (or there were none), else the error of the step that failed (the user may not set
// some of them, say).
int copy_extended_attributes(int folder, const std::string& name, int to);

} // namespace plat
