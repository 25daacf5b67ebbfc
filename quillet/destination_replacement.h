#pragma once
// The ways a staged text goes into the destination (see destination_text::commit).
#include "destination.h"
#include "destination_staging.h"

// Puts the text in place of the regular file, or makes the missing file, that `verdict`
// accepted: in one step where nothing a user relies on is lost, else in place. False when
// a file appeared at a missing destination's name meanwhile (it must be judged first);
// a failure throws tk_exception_ex with the destination as it was.
bool replace_destination_file(destination_staging& staging, const destination_verdict& verdict,
                              const destination_text::step_hook& before_step);

// Writes the text into a FIFO, a device or a descriptor, as a stream from its position.
void write_destination_stream(destination_staging& staging, const destination_verdict& verdict);
