#pragma once
// The destination text file, the file the programs write most. This is its one owner:
// - its check, which QLTAGENT's checks, the wizard's Next and the run all make, so that both
//   programs give the same verdict on the same name: a name too long, the source itself, a
//   folder missing on the way, a link or a file that another user planted in a shared sticky
//   folder, a kind of file that can't take the text, a file or a folder the user may not
//   write;
// - the staging of the text while the pages are converted, in a file that nobody else sees;
// - the replacement, once the run has kept the text: the destination then holds its old
//   bytes or the whole new text, never a part of it, whatever fails or stops the run.
#include "plat_follow_links.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What a destination name leads to, links followed.
enum class destination_kind {
    unknown,    // not looked up: the name was refused before
    missing,    // nothing: the run makes a file
    regular,    // a regular file: the run replaces its text
    folder,
    fifo,       // written at the end of the run, once a reader comes
    device,     // written at the end of the run
    socket,
    descriptor, // one the program was started with (/dev/stdout, /dev/fd/N...): written through it
};

// Why a destination may not be written.
enum class destination_fault {
    none,
    name_too_long,  // its full path takes 260 characters or more
    is_source,      // writing it would destroy the document it is made from
    read_only,      // it exists and the user may not write it (`error` says why)
    folder_missing, // a folder on the way of the name as given is missing or no folder
    refused,        // any other reason, the system's: `error`
};

struct destination_verdict {
    destination_fault fault = destination_fault::none;
    // The system's error code for read_only, folder_missing and refused.
    int error = 0;
    destination_kind kind = destination_kind::unknown;
    // Where the name ends once its links are followed, when it was looked up that far.
    plat::path_end end;

    bool accepted() const { return fault == destination_fault::none; }
    bool exists() const { return kind != destination_kind::missing && kind != destination_kind::unknown; }
};

// Judges the destination `name` for a run that converts `source`, as it stands now. Nothing
// is opened, made or woken. Links are followed as plat::find_path_end follows them, and a
// regular file or FIFO that another user planted in a shared sticky folder is refused
// (EACCES), as the system's protections would refuse them (plat_sticky_folder_rules.h). A
// descriptor is accepted when the program was started with it open for writing (EBADF
// otherwise); a socket is refused (ENXIO), a folder too (EISDIR).
destination_verdict check_destination(const std::string& name, const std::string& source);

// The run's report of a refused destination: the source and a name too long with their
// texts, any other fault as tk_exception_ex with the system's reason.
[[noreturn]] void throw_destination_fault(const destination_verdict& verdict);

// The points of the replacement at which a test may hold the run.
enum class destination_step {
    replacing,        // the staged text is about to take the destination's place in one step
    renaming,         // it has a hidden name beside the destination and is about to be renamed
    writing_in_place, // part of the text is written into the destination, the rest follows
};

class destination_staging;

// The text of one run on its way to the destination. It is staged page by page in a file
// that nobody else sees and that a crash leaves nowhere, made where the destination's file
// lies (links followed), else in the temporary folder ($TMPDIR, else /tmp). commit() then
// puts it in place:
// - in one step where nothing a user relies on is lost (the file's mode, owner and group,
//   its other links, its extended attributes): the staged file takes the old one's mode and
//   is renamed over it, so a failure, a signal or a crash leaves the old file or the new;
// - in place otherwise (another user's file, a file with other links, a folder that can't
//   take a new file): the room is reserved first, so that a full disk fails before the old
//   text is touched, and SIGINT, SIGTERM and SIGHUP wait until the text is whole;
// - through a FIFO, a device or a descriptor the program was started with, as a stream at
//   its position, never cut to a length.
class destination_text {
public:
    using step_hook = std::function<void(destination_step)>;

    // A staging file that can't be made anywhere throws tk_exception_ex with the reason
    // that the destination's own folder gave. `before_step` is for tests: called at each
    // step of the replacement, on the run's thread.
    destination_text(const std::string& name, const destination_verdict& verdict, step_hook before_step = {});
    // Removes what was staged and not put in place.
    ~destination_text();
    destination_text(const destination_text&) = delete;
    destination_text& operator=(const destination_text&) = delete;

    // Stages `size` more bytes. A failed write is kept and told by check().
    void append(const char* bytes, std::size_t size);
    // The bytes staged so far.
    std::uint64_t size() const;
    // Drops what was staged after the first `size` bytes.
    void cut_back(std::uint64_t size);
    // A failed write so far: tk_exception_ex with the system's reason.
    void check() const;

    // Judges the destination again (it may have changed while the pages were converted) and
    // puts the staged text in place. A refusal or a failure throws as the run reports it,
    // with the destination as it was.
    void commit(const std::string& source);

private:
    std::string name;
    std::unique_ptr<destination_staging> staging;
    step_hook before_step;
};

// Waits for a replacement under way to end and keeps any other from starting: for a program
// that is about to end at once, without its destructors. A write into a FIFO or a device
// is not waited for (its reader may never come).
void destination_hold_writes_for_exit();
