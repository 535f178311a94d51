/*
 * Turns a Request into one posix_spawn call and waits for children. start() gathers the
 * redirections, signal settings and argument arrays, carrying a single error number through the
 * steps, so the first failure skips the rest and ends up in errno. The child it returns is the
 * caller's to reap, for instance with waitFor().
 */
#include "linux/Spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace glucolamp::Spawn {
namespace {

// One of posix_spawn's option objects, set up and torn down by its own pair of calls.
template <typename Object, int (*kInit)(Object*), int (*kDestroy)(Object*)>
class SpawnOptions {
public:
    SpawnOptions() { kInit(&object_); }
    ~SpawnOptions() { kDestroy(&object_); }
    SpawnOptions(const SpawnOptions&) = delete;
    SpawnOptions& operator=(const SpawnOptions&) = delete;
    Object* get() { return &object_; }

private:
    Object object_;
};

using FileActions =
    SpawnOptions<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init, ::posix_spawn_file_actions_destroy>;
using Attributes = SpawnOptions<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;

// 0 or the error number.
int redirect(posix_spawn_file_actions_t* actions, int from, int stream, int flags) {
    if (from == kInherit) return 0;
    if (from == kNull) return ::posix_spawn_file_actions_addopen(actions, stream, "/dev/null", flags, 0);
    // dup2 leaves the copy without close-on-exec: with from 7 and stream 1, descriptor 1 survives
    // the exec, while 7 is closed by the closefrom action that start() adds last.
    return ::posix_spawn_file_actions_adddup2(actions, from, stream);
}

// The pointers lead into the strings of texts, which must outlive the list unchanged; the final
// null marks its end for exec.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (const auto& text : texts) list.push_back(const_cast<char*>(text.c_str()));
    list.push_back(nullptr);
    return list;
}

}  // namespace

std::optional<pid_t> start(const Request& request) {
    if (request.args.empty()) {
        errno = EINVAL;
        return std::nullopt;
    }
    FileActions actions;
    int error = redirect(actions.get(), request.input, STDIN_FILENO, O_RDONLY);
    if (!error) error = redirect(actions.get(), request.output, STDOUT_FILENO, O_WRONLY);
    if (!error) error = redirect(actions.get(), request.error, STDERR_FILENO, O_WRONLY);
    // Descriptors that other parts of the process opened without close-on-exec too.
    if (!error) error = ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);

    // The caller may ignore or block signals (SIGPIPE above all); the child starts clean.
    Attributes attributes;
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // The signal set and mask stored below take effect only with these flags.
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (request.newSession) flags |= POSIX_SPAWN_SETSID;
    if (!error) error = ::posix_spawnattr_setsigdefault(attributes.get(), &all);
    if (!error) error = ::posix_spawnattr_setsigmask(attributes.get(), &none);
    if (!error) error = ::posix_spawnattr_setflags(attributes.get(), flags);

    const auto argv = pointers(request.args);
    std::vector<char*> envp;
    if (request.environment) envp = pointers(*request.environment);
    // An environment that is set but empty gives the child no variables at all; only an unset one
    // falls back to ours.
    char* const* environment = request.environment ? envp.data() : environ;
    pid_t pid = -1;
    if (!error) {
        const auto spawn = request.searchPath ? ::posix_spawnp : ::posix_spawn;
        // Both functions return the error number instead of setting errno, so it is copied there
        // below.
        error = spawn(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environment);
    }
    if (error) {
        errno = error;
        return std::nullopt;
    }
    return pid;
}

int waitFor(pid_t child) {
    int status = 0;
    // A signal handler can interrupt the wait while the child still runs, so EINTR means wait
    // again.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

}  // namespace glucolamp::Spawn
