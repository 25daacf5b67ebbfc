/*
 * Implements the shared test helpers. Each temp_dir is recorded with its maker's process id in one
 * process-wide registry: its destructor removes the folder, and an exit handler removes only the
 * folders that the exiting process made. The file, FIFO, socket and mode helpers turn a failing
 * system call into std::system_error. Waits poll against a steady-clock deadline. Forked children
 * run a prepare step (dropping privileges, setting the area's environment, or limiting file size)
 * and then a body, whose exit code the parent reads through wait_for_child.
 */
#include "test_support.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace test_support {

namespace {

// Gives the owner full access to `folder` and every folder below it. A test may leave a
// folder that its owner cannot write or enter; root removes such folders anyway, an
// ordinary user only after this.
void open_folders_to_owner(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    // Owner bits are added, not set, so whatever group and others had stays.
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    // Never throws: it runs in a destructor.
    std::error_code listing;
    for (fs::directory_iterator entry(folder, listing), end; !listing && entry != end; entry.increment(listing)) {
        // Links are not descended into, so a link leading out of the tree never has its target's
        // modes changed.
        if (entry->is_directory(ignored) && !entry->is_symlink(ignored))
            open_folders_to_owner(entry->path());
    }
}

// Makes every folder below reachable before remove_all empties the tree; errors are ignored, so a
// folder already gone is no failure.
void remove_folder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    open_folders_to_owner(folder);
    std::filesystem::remove_all(folder, ignored);
}

// The temporary folders alive in this process, each with the process that made it. A
// process that ends through exit() while some are alive (a death test's child ends so,
// inside the test) removes its own at the exit; a forked child leaves its parent's alone.
struct live_folders {
    // Guards makers, which temp_dir constructors and destructors on any thread and the exit
    // handler all change.
    std::mutex mutex;
    // A forked child inherits these entries with its parent's id, which is how the exit handler
    // tells them apart.
    std::map<std::filesystem::path, pid_t> makers;
};

// Declared here because live() registers it with atexit before its definition.
void remove_folders_left_at_exit();

// Builds the registry on first use and registers the exit handler in the same step, so the handler
// is installed once per process.
live_folders& live()
{
    // Never destroyed: the exit handler may run after the static destructors.
    static live_folders* const folders = [] {
        std::atexit(remove_folders_left_at_exit);
        return new live_folders;
    }();
    return *folders;
}

// Removes only the folders that this very process made, then empties the map, so entries inherited
// from a parent are dropped without touching their folders.
void remove_folders_left_at_exit()
{
    live_folders& folders = live();
    const std::lock_guard<std::mutex> lock(folders.mutex);
    for (const auto& [folder, maker] : folders.makers)
        if (maker == getpid())
            remove_folder(folder);
    folders.makers.clear();
}

} // namespace

// temp_directory_path takes the folder from the environment (TMPDIR and the like) or falls back on
// /tmp.
temp_dir::temp_dir() : temp_dir(std::filesystem::temp_directory_path()) {}

temp_dir::temp_dir(const std::filesystem::path& parent)
{
    // mkdtemp replaces the six X characters in place and creates the folder with mode 0700, so
    // afterwards pattern holds the real name.
    std::string pattern = (parent / "qlt-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    root = pattern;
    live_folders& folders = live();
    const std::lock_guard<std::mutex> lock(folders.mutex);
    // Recorded only after the folder exists: a failing mkdtemp throws before anything is
    // registered, and no destructor runs for it.
    folders.makers[root] = getpid();
}

temp_dir::~temp_dir()
{
    {
        live_folders& folders = live();
        const std::lock_guard<std::mutex> lock(folders.mutex);
        // Unregistered first, under the lock, so the exit handler can no longer pick up a folder
        // being removed here.
        folders.makers.erase(root);
    }
    remove_folder(root);
}

// Binary mode returns CRLF bytes unchanged; a file that cannot be opened gives an empty string,
// not an exception.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::system_error(errno, std::generic_category(), "write_file: cannot open " + path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // errno is saved at once because fclose may overwrite it: a short write reports this saved
    // value, while a full write followed by a failing fclose reports fclose's own errno.
    const int write_error = errno;
    // The file is closed before any throw, so no stream is left open even when the write came up
    // short.
    if (std::fclose(file) != 0 || !written)
        throw std::system_error(written ? errno : write_error, std::generic_category(),
                                "write_file: cannot write " + path);
}

void make_fifo(const std::string& path, mode_t mode)
{
    if (mkfifo(path.c_str(), mode) != 0)
        throw std::system_error(errno, std::generic_category(), "mkfifo " + path);
}

void make_socket(const std::string& path)
{
    // SOCK_CLOEXEC keeps the descriptor out of any program started while it is open.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero; a path that does not fit is reported as
    // ENAMETOOLONG and never bound under a cut name.
    const bool fits = path.size() < sizeof address.sun_path;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // The first failure decides the error, in the order socket, length check, bind; zero means the
    // socket file now exists.
    const int error =
        fd < 0 ? errno
               : (!fits ? ENAMETOOLONG
                        : (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno));
    // Closed straight away: the bound file stays on disk with nobody listening on it.
    if (fd >= 0)
        close(fd);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "socket " + path);
}

void set_mode(const std::string& path, mode_t mode)
{
    if (chmod(path.c_str(), mode) != 0)
        throw std::system_error(errno, std::generic_category(), "chmod " + path);
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The pause doubles after each miss up to 10 ms: 100, 200, 400, 800, 1600, 3200, 6400 µs, then
    // 10000 from the eighth pause on.
    std::chrono::microseconds pause {100};
    for (;;) {
        // Asked before the deadline check, so the condition is tried at least once, even with a
        // zero limit.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
}

bool read_byte(int fd, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Recomputed on each pass, so a poll interrupted by a signal resumes with only the time
        // left.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Less than one whole millisecond left counts as spent, since poll takes whole
        // milliseconds.
        if (left.count() <= 0)
            return false;
        pollfd ready {fd, POLLIN, 0};
        const int events = poll(&ready, 1, static_cast<int>(left.count()));
        if (events < 0 && errno == EINTR)
            continue;
        // Zero is a timeout; a negative value is any other poll error.
        if (events <= 0)
            return false;
        char byte = 0;
        const ssize_t count = read(fd, &byte, 1);
        if (count < 0 && errno == EINTR)
            continue;
        // When every writer has closed, poll reports the descriptor ready and read returns 0,
        // which gives false here.
        return count == 1;
    }
}

std::optional<int> wait_for_child(pid_t child, std::chrono::milliseconds limit)
{
    int status = 0;
    pid_t ended = 0;
    const bool done = wait_until(
        [&] {
            // With WNOHANG, waitpid gives 0 while the child runs, its pid once it ended, or -1 on
            // an error such as a pid that is not a child; only 0 keeps the wait going.
            do
                ended = waitpid(child, &status, WNOHANG);
            while (ended == -1 && errno == EINTR);
            return ended != 0;
        },
        limit);
    if (!done) {
        std::fprintf(stderr, "wait_for_child: child %d still ran after %lld ms and was killed\n",
                     static_cast<int>(child), static_cast<long long>(limit.count()));
        // The blocking waitpid after the kill reaps the child so that it does not stay a zombie.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return std::nullopt;
    }
    // Reached when waitpid failed with -1, for instance for a pid already reaped.
    if (ended != child)
        return std::nullopt;
    return status;
}

int exit_code_of(const std::optional<int>& status)
{
    // A child that called exit(3) gives 3; one ended by SIGKILL fails WIFEXITED and gives -1.
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

std::set<std::string> files_below(const std::filesystem::path& root)
{
    // A set, so the result is sorted and the comparison in a test does not depend on the
    // directory's listing order.
    std::set<std::string> names;
    // A folder that may not be searched is listed, not what it holds.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(root, std::filesystem::directory_options::skip_permission_denied))
        names.insert(entry.path().lexically_relative(root).string());
    return names;
}

bool drop_privileges()
{
    // An ordinary user cannot change ids, so nothing is tried and the call succeeds.
    if (geteuid() != 0)
        return true;
    // Groups go first while still root, because after setuid the process may no longer change
    // them; && stops at the first failing step.
    return setgroups(0, nullptr) == 0 && setgid(unprivileged_gid) == 0 && setuid(unprivileged_uid) == 0;
}

namespace {

// Runs `body` in a forked child once `prepare` has made it ready (255 when it could not);
// gives what run_unprivileged gives. `caller` names the helper in the message of a child
// that hangs.
int run_named_child(const char* caller, const std::function<bool()>& prepare, const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    // Every path in the child ends in _exit, which runs none of the atexit handlers or static
    // destructors inherited from the parent.
    if (child == 0) {
        if (!prepare())
            _exit(255);
        int result = 255;
        try {
            result = body();
        } catch (...) {
            // An exception from body becomes 254, keeping 255 for a failed prepare.
            result = 254;
        }
        // Only the low eight bits reach the parent: a body returning 257 is seen as 1, and one
        // returning -1 as 255.
        _exit(result & 0xff);
    }
    // A child that hangs is killed after the wait, so that the test fails instead of
    // waiting for good.
    const std::optional<int> status = wait_for_child(child, unprivileged_wait);
    if (!status)
        std::fprintf(stderr, "%s: its child did not end well\n", caller);
    const int code = exit_code_of(status);
    // A failed prepare (255) and a child killed or ended by a signal (-1 from exit_code_of) both
    // come out as -1; 254 from an exception is passed on.
    return code == 255 ? -1 : code;
}

} // namespace

int run_in_child(const std::function<bool()>& prepare, const std::function<int()>& body)
{
    return run_named_child("run_in_child", prepare, body);
}

namespace {

// Below /tmp, not $TMPDIR: every user may enter /tmp, while $TMPDIR may be private.
constexpr const char* shared_temporary_folder = "/tmp";

// Makes `folder` with `mode` (also where the umask would take bits away) and gives it to
// the user that the unprivileged children run as; throws when a step fails.
void make_childs_folder(const std::filesystem::path& folder, mode_t mode)
{
    if (mkdir(folder.c_str(), mode) != 0)
        throw std::system_error(errno, std::generic_category(), "mkdir " + folder.string());
    // mkdir's mode is cut by the umask, so it is set again: under umask 077, mkdir with 0755 gives
    // 0700, which would keep the child out.
    set_mode(folder.string(), mode);
    // Only root can give the folder away; an ordinary user already is the user the children run
    // as.
    if (geteuid() == 0 && chown(folder.c_str(), unprivileged_uid, unprivileged_gid) != 0)
        throw std::system_error(errno, std::generic_category(), "chown " + folder.string());
}

} // namespace

unprivileged_area::unprivileged_area() : root(shared_temporary_folder), work(root.path() / "work")
{
    // Others may pass through the area, not list it.
    set_mode(root.path().string(), 0711);
    // work, home, config and tmp are made in this order because mkdir makes one level only, and
    // config lies inside home.
    make_childs_folder(work, 0755);
    make_childs_folder(home(), 0755);
    make_childs_folder(config(), 0755);
    make_childs_folder(tmp(), 0700);
}

std::string unprivileged_area::copy_in(const std::string& source, const std::string& name) const
{
    namespace fs = std::filesystem;
    const fs::path copy = work / name;
    // Lets name hold folders, for example "data/a.pdf" makes data below work.
    fs::create_directories(copy.parent_path());
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    // Set explicitly, so the copy is readable by others whatever the source's mode or the umask.
    set_mode(copy.string(), 0644);
    return copy.string();
}

void unprivileged_area::hand_over(const std::filesystem::path& path) const
{
    // Without root, the test already runs as the child's user.
    if (geteuid() != 0)
        return;
    const auto give = [](const std::filesystem::path& entry) {
        // lchown changes a link itself, not its target, so handing over a tree never gives away a
        // file outside it.
        if (lchown(entry.c_str(), unprivileged_uid, unprivileged_gid) != 0)
            throw std::system_error(errno, std::generic_category(), "lchown " + entry.string());
    };
    give(path);
    // symlink_status keeps a link to a folder from being walked; the recursive iterator follows no
    // links below by default either.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path)))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            give(entry.path());
}

std::map<std::string, std::optional<std::string>> unprivileged_area::environment() const
{
    // A none value makes run_unprivileged's child remove the variable through set_env with a null
    // value.
    return {
        {"HOME", home().string()},
        {"XDG_CONFIG_HOME", config().string()},
        {"TMPDIR", tmp().string()},
        {"XDG_CACHE_HOME", std::nullopt},
        {"XDG_DATA_HOME", std::nullopt},
        {"XDG_STATE_HOME", std::nullopt},
    };
}

int run_unprivileged(const unprivileged_area& area, const std::function<int()>& body)
{
    // Made before the fork: the child only sets them.
    const auto environment = area.environment();
    // Runs in the child: privileges are dropped first, so when that fails the environment is left
    // untouched and the child exits with 255.
    const auto enter = [&environment] {
        if (!drop_privileges())
            return false;
        for (const auto& [name, value] : environment)
            set_env(name.c_str(), value ? value->c_str() : nullptr);
        return true;
    };
    return run_named_child("run_unprivileged", enter, body);
}

bool limit_file_size(std::size_t bytes)
{
    // The hard limit equals the soft one, so the process cannot raise it again without privileges.
    const rlimit limit {bytes, bytes};
    // The signal disposition changes first; && skips setrlimit when that fails.
    return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

int run_with_file_size_limit(std::size_t bytes, const std::function<int()>& body)
{
    return run_named_child("run_with_file_size_limit", [bytes] { return limit_file_size(bytes); }, body);
}

void open_to_everyone(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    // perm_options::add keeps the existing bits and adds read, write and execute for owner, group
    // and others; this overload throws filesystem_error on failure.
    fs::permissions(path, fs::perms::all, fs::perm_options::add);
}

void open_tree_to_everyone(const std::filesystem::path& root)
{
    open_to_everyone(root);
    // The iterator descends into a folder only on the increment after the body ran for it, so each
    // folder is opened before it is listed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        open_to_everyone(entry.path());
}

void set_env(const char* name, const char* value)
{
    // setenv's last argument 1 overwrites an existing value.
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

scoped_env::scoped_env(const char* name_) : name(name_)
{
    // The getenv pointer is copied at once, since a later setenv may invalidate it.
    if (const char* current = std::getenv(name_))
        saved = current;
}

scoped_env::scoped_env(const char* name_, const std::string& value) : scoped_env(name_)
{
    // The delegated constructor has already saved the old value before it is replaced here.
    setenv(name_, value.c_str(), 1);
}

// A variable that was unset at the start is removed again, not set to an empty string.
scoped_env::~scoped_env() { set_env(name.c_str(), saved ? saved->c_str() : nullptr); }

// own is built first (std::in_place makes the temp_dir); root, home_variable and config_variable
// then follow in declaration order, each using the member before it.
settings_home::settings_home()
    : own(std::in_place), root(own->path()), home_variable("HOME", root.string()),
      config_variable("XDG_CONFIG_HOME", config().string())
{
}

// own stays empty here: the folder belongs to the area and is not removed by this object.
settings_home::settings_home(const unprivileged_area& area)
    : root(area.home()), home_variable("HOME", root.string()), config_variable("XDG_CONFIG_HOME", config().string())
{
}

} // namespace test_support
