#pragma once
// How the destination's module reports a failure of the system: as the run reports it.

// Throws tk_exception_ex (level 1) with the system's text for `error`; EIO when the system
// named no error.
[[noreturn]] void throw_destination_error(int error);
