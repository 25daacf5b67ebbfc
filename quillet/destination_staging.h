#pragma once
// The file that a run's text is staged in until it goes to the destination: unnamed where
// the file system allows it, mode 0600, beside the destination's file where that folder can
// take it, else in the temporary folder.
#include "plat_follow_links.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

class destination_staging {
public:
    // Made in the folder of `beside` when given, else (or where that folder can't take a new
    // file) in $TMPDIR when it is an absolute path, else in /tmp. When no folder takes it,
    // throws tk_exception_ex with the reason that the first folder tried gave.
    explicit destination_staging(const plat::path_end* beside);
    // Closes the file; a named one that did not take the destination's place is removed.
    ~destination_staging();
    destination_staging(const destination_staging&) = delete;
    destination_staging& operator=(const destination_staging&) = delete;

    void append(const char* bytes, std::size_t size);
    std::uint64_t size() const { return written + buffer.size(); }
    void cut_back(std::uint64_t size);
    // Writes out what is buffered; the first failed write so far (0: none).
    int flush();
    int error() const { return write_error; }

    int fd() const { return file.get(); }
    // Whether it lies in the folder `folder` (a descriptor).
    bool lies_in(int folder) const;
    // Its hidden name in its folder; empty when it has none.
    const std::string& hidden_name() const { return name; }
    // Its name was taken by the destination's: there is nothing to remove.
    void renamed() { name.clear(); }

private:
    bool make_in(int folder_fd, int& error);
    void write_out(const char* bytes, std::size_t size);

    plat::owned_fd folder;
    struct stat folder_status {};
    plat::owned_fd file;
    std::string name;
    std::uint64_t written = 0;
    std::vector<char> buffer;
    int write_error = 0;
};
