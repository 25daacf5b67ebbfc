// The destination's one owner: the check that both programs and the run make, the staging
// of the text and its replacement.
#include "destination.h"
#include "engine_test_support.h"
#include "message_table.h"
#include "planted_links.h"
#include "test_support.h"
#include "tk_exception.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

struct verdict_case {
    std::string name;
    destination_fault fault;
    int error;
    destination_kind kind;
};

void expect_verdict(const destination_verdict& verdict, destination_fault fault, int error, destination_kind kind)
{
    EXPECT_EQ(static_cast<int>(verdict.fault), static_cast<int>(fault));
    EXPECT_EQ(verdict.error, error) << std::strerror(verdict.error);
    EXPECT_EQ(static_cast<int>(verdict.kind), static_cast<int>(kind));
}

// Every kind of thing a name may lead to, judged as the run will write it.
TEST(destination_check, judges_what_the_name_leads_to)
{
    test_support::temp_dir dir;
    const auto at = [&](const std::string& name) { return dir.file(name); };
    write_file(at("doc.pdf"), "the source");
    write_file(at("old.txt"), "old");
    fs::create_directory(at("folder"));
    fs::create_hard_link(at("doc.pdf"), at("same.pdf"));
    fs::create_symlink(at("doc.pdf"), at("to-source.txt"));
    fs::create_symlink(at("old.txt"), at("to-old.txt"));
    fs::create_symlink(at("fresh.txt"), at("to-fresh.txt"));
    fs::create_symlink(at("nowhere/out.txt"), at("into-nowhere.txt"));
    fs::create_symlink(at("loop-b"), at("loop-a"));
    fs::create_symlink(at("loop-a"), at("loop-b"));
    test_support::make_fifo(at("fifo"));
    test_support::make_socket(at("socket"));

    using enum destination_fault;
    using kind = destination_kind;
    const verdict_case cases[] = {
        {"new.txt", none, 0, kind::missing},
        {"old.txt", none, 0, kind::regular},
        {"to-old.txt", none, 0, kind::regular},
        // A link that leads nowhere makes the file it names.
        {"to-fresh.txt", none, 0, kind::missing},
        {"fifo", none, 0, kind::fifo},
        {"doc.pdf", is_source, 0, kind::regular},
        {"same.pdf", is_source, 0, kind::regular},
        {"to-source.txt", is_source, 0, kind::regular},
        {"folder", refused, EISDIR, kind::folder},
        {"folder/", refused, EISDIR, kind::folder},
        {"socket", refused, ENXIO, kind::socket},
        {"missing/out.txt", folder_missing, ENOENT, kind::unknown},
        {"old.txt/out.txt", folder_missing, ENOTDIR, kind::unknown},
        // The name's own folder is there; the link leads into one that is not.
        {"into-nowhere.txt", refused, ENOENT, kind::unknown},
        {"loop-a", refused, ELOOP, kind::unknown},
        {"folder/../" + std::string(260, 'x') + ".txt", name_too_long, ENAMETOOLONG, kind::unknown},
    };
    for (const verdict_case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_verdict(check_destination(at(c.name), at("doc.pdf")), c.fault, c.error, c.kind);
    }
    expect_verdict(check_destination("/dev/null", at("doc.pdf")), none, 0, kind::device);
}

// A name of a descriptor is judged by the descriptor: one the program was started with is
// written through, one it opened itself names nothing that the user gave it.
TEST(destination_check, judges_a_descriptor_by_whether_the_program_was_started_with_it)
{
    test_support::temp_dir dir;
    const std::string to_stdout = dir.file("to-stdout.txt");
    fs::create_symlink("/dev/stdout", to_stdout);
    for (const std::string& name : {std::string("/dev/stdout"), std::string("/proc/self/fd/1"), to_stdout}) {
        SCOPED_TRACE(name);
        const destination_verdict verdict = check_destination(name, "");
        expect_verdict(verdict, destination_fault::none, 0, destination_kind::descriptor);
        EXPECT_EQ(verdict.end.descriptor, 1);
    }
    int own[2] = {-1, -1};
    ASSERT_EQ(pipe(own), 0);
    expect_verdict(check_destination("/dev/fd/" + std::to_string(own[1]), ""), destination_fault::refused, EBADF,
                   destination_kind::descriptor);
    close(own[0]);
    close(own[1]);
}

// What another user plants in a folder that everyone may write and that has the sticky bit
// is refused whatever the machine's protection settings: a link to a file of the user's, a
// link that leads nowhere, a file or a FIFO of theirs to read what is written into it. The
// user's own, and the folder owner's, are not. Root meets them, and an ordinary user.
struct planted_folder : test_support::planted_destinations {
    planted_folder(const fs::path& parent, bool met_by_unprivileged)
        : planted_destinations(parent, met_by_unprivileged)
    {
        test_support::make_fifo(in_shared("planted-fifo"), 0666);
        test_support::give_away(in_shared("planted-fifo"),
                                met_by_unprivileged ? test_support::another_uid : test_support::unprivileged_uid);
        // The folder's owner's link is followed.
        fs::create_symlink(mine, in_shared("owners-link.txt"));
    }

    // Whether every planted thing is refused and the others are not; false with a line on
    // the error stream for each that is judged otherwise.
    bool judged_rightly() const
    {
        bool right = true;
        const auto expect = [&](const char* name, destination_fault fault, int error) {
            const destination_verdict verdict = check_destination(in_shared(name), "");
            if (verdict.fault != fault || verdict.error != error) {
                std::fprintf(stderr, "%s: fault %d, error %d\n", name, static_cast<int>(verdict.fault), verdict.error);
                right = false;
            }
        };
        for (const char* planted : test_support::planted_names)
            expect(planted, destination_fault::refused, EACCES);
        expect("planted-fifo", destination_fault::refused, EACCES);
        expect("owners-link.txt", destination_fault::none, 0);
        return right;
    }
};

TEST(destination_check, refuses_what_another_user_planted_in_a_sticky_folder)
{
    if (!test_support::can_plant_links())
        GTEST_SKIP() << "only root can make files that another user owns";
    test_support::temp_dir dir;
    const planted_folder as_root(dir.path(), false);
    EXPECT_TRUE(as_root.judged_rightly());
    write_file(as_root.in_shared("own.txt"), "own");
    expect_verdict(check_destination(as_root.in_shared("own.txt"), ""), destination_fault::none, 0,
                   destination_kind::regular);

    const test_support::unprivileged_area area;
    const planted_folder for_a_user(area.path(), true);
    EXPECT_EQ(test_support::run_unprivileged(area, [&] { return for_a_user.judged_rightly() ? 0 : 1; }), 0);

    EXPECT_TRUE(as_root.untouched());
    EXPECT_TRUE(for_a_user.untouched());
}

// A text staged and put in place through the destination's one owner, as the run does.
void put_text(const std::string& dest, const std::string& text, const destination_text::step_hook& hook = {})
{
    const destination_verdict verdict = check_destination(dest, "");
    if (!verdict.accepted())
        throw_destination_fault(verdict);
    destination_text staged(dest, verdict, hook);
    staged.append(text.data(), text.size());
    staged.commit("");
}

struct stat status_of(const std::string& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        throw std::runtime_error("cannot look at " + path);
    return status;
}

// The staged text takes an existing file's place in one step (a new file then holds the
// text) where what the user relies on is kept: its mode, its extended attributes, and a link
// to it stays a link. Where it can't be kept (another link to the file, another user's
// file), the file itself is rewritten: its own identity, owner and links stay.
TEST(destination_text, keeps_what_the_user_relies_on)
{
    test_support::temp_dir dir;
    const std::string text = "the new text, longer than the old one";
    struct {
        const char* name;
        mode_t mode;
        bool in_one_step;
    } files[] = {{"private.txt", 0600, true}, {"shared.txt", 0664, true}, {"odd.txt", 0604, true}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = dir.file(file.name);
        write_file(path, "old");
        test_support::set_mode(path, file.mode);
        const ino_t before = status_of(path).st_ino;
        put_text(path, text);
        EXPECT_EQ(read_file(path), text);
        EXPECT_EQ(status_of(path).st_mode & 07777, file.mode);
        EXPECT_EQ(status_of(path).st_ino != before, file.in_one_step);
    }

    // A link stays a link, and the file it leads to gets the text.
    const std::string target = dir.file("target.txt");
    write_file(target, "old");
    test_support::set_mode(target, 0640);
    fs::create_symlink(target, dir.file("link.txt"));
    put_text(dir.file("link.txt"), text);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(read_file(target), text);
    EXPECT_EQ(status_of(target).st_mode & 07777, 0640u);

    // An extended attribute goes over to the new file.
    const std::string marked = dir.file("marked.txt");
    write_file(marked, "old");
    ASSERT_EQ(setxattr(marked.c_str(), "user.origin", "scan", 4, 0), 0) << std::strerror(errno);
    put_text(marked, text);
    char value[16] = {};
    EXPECT_EQ(getxattr(marked.c_str(), "user.origin", value, sizeof value), 4);
    EXPECT_STREQ(value, "scan");

    // A file with another link is rewritten: both names show the text.
    const std::string linked = dir.file("linked.txt");
    write_file(linked, "old text that is longer than the new text, so that it must be cut to the new length");
    fs::create_hard_link(linked, dir.file("other-name.txt"));
    const ino_t linked_before = status_of(linked).st_ino;
    put_text(linked, text);
    EXPECT_EQ(status_of(linked).st_ino, linked_before);
    EXPECT_EQ(read_file(dir.file("other-name.txt")), text);

    // Nothing is left beside them.
    EXPECT_EQ(test_support::files_below(dir.path()),
              (std::set<std::string> {"private.txt", "shared.txt", "odd.txt", "target.txt", "link.txt", "marked.txt",
                                      "linked.txt", "other-name.txt"}));
}

// Another user's file that this user may write is written in place: it stays theirs.
TEST(destination_text, another_users_file_stays_theirs)
{
    if (!test_support::can_plant_links())
        GTEST_SKIP() << "only root can make files that another user owns";
    test_support::temp_dir dir;
    const std::string theirs = dir.file("theirs.txt");
    write_file(theirs, "old");
    test_support::set_mode(theirs, 0666);
    test_support::give_away(theirs);
    const ino_t before = status_of(theirs).st_ino;
    put_text(theirs, "new");
    EXPECT_EQ(read_file(theirs), "new");
    EXPECT_EQ(status_of(theirs).st_ino, before);
    EXPECT_EQ(status_of(theirs).st_uid, test_support::unprivileged_uid);
}

// A new file gets the mode that making it would give: 0666 less the umask.
TEST(destination_text, a_new_file_gets_the_mode_the_umask_gives)
{
    test_support::temp_dir dir;
    for (const mode_t mask : {022, 077, 002}) {
        SCOPED_TRACE(mask);
        const std::string path = dir.file("new-" + std::to_string(mask) + ".txt");
        const mode_t old_mask = umask(mask);
        put_text(path, "text");
        umask(old_mask);
        EXPECT_EQ(status_of(path).st_mode & 07777, 0666 & ~mask);
        EXPECT_EQ(read_file(path), "text");
    }
}

// The held steps of a replacement show the destination as it was until the text takes its
// place whole; a failure before that leaves it.
TEST(destination_text, the_destination_keeps_its_bytes_until_the_text_is_whole)
{
    test_support::temp_dir dir;
    const std::string dest = dir.file("out.txt");
    write_file(dest, "old");
    std::vector<std::string> seen;
    put_text(dest, "new text", [&](destination_step step) {
        seen.push_back(std::to_string(static_cast<int>(step)) + ":" + read_file(dest));
    });
    const std::vector<std::string> expected {std::to_string(static_cast<int>(destination_step::replacing)) + ":old",
                                             std::to_string(static_cast<int>(destination_step::renaming)) + ":old"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(read_file(dest), "new text");

    // A staged text that was never committed leaves nothing.
    {
        const destination_verdict verdict = check_destination(dir.file("never.txt"), "");
        destination_text staged(dir.file("never.txt"), verdict);
        staged.append("text", 4);
    }
    EXPECT_EQ(test_support::files_below(dir.path()), std::set<std::string> {"out.txt"});
}

// The staged text can be cut back to a length, as the run does with a page that a stop
// cut short.
TEST(destination_text, a_cut_drops_what_was_staged_after_it)
{
    test_support::temp_dir dir;
    const std::string dest = dir.file("out.txt");
    const std::string block(100 * 1024, 'a');
    for (const std::size_t kept : {std::size_t(5), block.size() + 5}) {
        SCOPED_TRACE(kept);
        const destination_verdict verdict = check_destination(dest, "");
        destination_text staged(dest, verdict);
        staged.append(block.data(), block.size());
        staged.append("bbbbbbbbbb", 10);
        staged.cut_back(kept);
        EXPECT_EQ(staged.size(), kept);
        staged.append("c", 1);
        staged.commit("");
        EXPECT_EQ(read_file(dest), (block + "bbbbbbbbbb").substr(0, kept) + "c");
    }
}

TEST(destination_text, a_failed_write_is_an_error_with_the_system_text)
{
    try {
        put_text("/dev/full", "text");
        FAIL() << "no exception";
    } catch (const tk_exception& e) {
        EXPECT_EQ(e.level, 1);
        EXPECT_EQ(e.code, ENOSPC);
        EXPECT_STREQ(e.what(), std::strerror(ENOSPC));
    }
}

} // namespace
