#pragma once
// Links as another user plants them in a folder that everyone may write and that has the
// sticky bit (as /tmp): the system's link protection refuses to follow such a link unless
// the follower or the folder's owner owns it.
//
// Only root can make a file that another user owns; each maker checks that it made its
// thing and throws when it did not.
#include "test_support.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace test_support {

// Whether this process can make files that another user owns.
inline bool can_plant_links() { return geteuid() == 0; }

// Makes `path` a folder with the mode `mode` (01777 for one like /tmp), whatever the umask.
inline void make_folder(const std::string& path, mode_t mode)
{
    std::filesystem::create_directory(path);
    set_mode(path, mode);
}

// A user other than root and the one unprivileged children run as: the owner of what is
// planted for those children to meet.
inline constexpr unsigned another_uid = 65533;

// Gives `path` itself (a link is not followed) to the user `uid` (the unprivileged user
// unless told).
inline void give_away(const std::string& path, unsigned uid = unprivileged_uid)
{
    if (lchown(path.c_str(), uid, unprivileged_gid) != 0)
        throw std::system_error(errno, std::generic_category(), "lchown " + path);
}

// Makes the link `link`, holding `text`, owned by the user `uid`.
inline void plant_link(const std::string& text, const std::string& link, unsigned uid = unprivileged_uid)
{
    std::filesystem::create_symlink(text, link);
    give_away(link, uid);
}

// A folder like /tmp (everyone may write it, the sticky bit set) below `parent`, in which
// another user planted what a destination may name: a link to the file mine.txt beside the
// folder ("to-mine.txt"), a link to made-elsewhere.txt beside it, which does not exist
// ("dangling.txt"), and a file of theirs that everyone may write ("planted.txt"). For root
// they are the unprivileged user's; for that user, `met_by_unprivileged`, another user's,
// and mine.txt is that user's own.
struct planted_destinations {
    std::string shared;
    std::string mine;
    std::string elsewhere;

    planted_destinations(const std::filesystem::path& parent, bool met_by_unprivileged)
        : shared((parent / "shared").string()), mine((parent / "mine.txt").string()),
          elsewhere((parent / "made-elsewhere.txt").string())
    {
        const unsigned planter = met_by_unprivileged ? another_uid : unprivileged_uid;
        make_folder(shared, 01777);
        write_file(mine, "mine");
        if (met_by_unprivileged)
            give_away(mine);
        plant_link(mine, in_shared("to-mine.txt"), planter);
        plant_link(elsewhere, in_shared("dangling.txt"), planter);
        write_file(in_shared("planted.txt"), "theirs");
        set_mode(in_shared("planted.txt"), 0666);
        give_away(in_shared("planted.txt"), planter);
    }

    std::string in_shared(const std::string& name) const { return shared + "/" + name; }

    // Whether what was planted is as it was, and nothing was made where the dangling link leads.
    bool untouched() const
    {
        return read_file(mine) == "mine" && read_file(in_shared("planted.txt")) == "theirs" &&
               !std::filesystem::exists(elsewhere);
    }
};

inline constexpr const char* planted_names[] = {"to-mine.txt", "dangling.txt", "planted.txt"};

} // namespace test_support
