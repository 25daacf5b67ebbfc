#pragma once
// The descriptors that the process was started with (its standard streams, and any other
// that its parent left open for it, as "3>log" does), told apart from those it opens itself.
namespace plat {

// Whether `fd` was open when the process started. Those opened since (a document, a staging
// file) are not: a name that leads to one of them names nothing the user gave the program.
bool descriptor_was_inherited(int fd);

} // namespace plat
