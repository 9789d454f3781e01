/*
 * Runs the app through fork and exec, and reduces its wait status to a single number.
 */
#include "tests/support/AppProcess.h"

#include <sys/wait.h>
#include <unistd.h>

pid_t StartApp(std::vector<std::string> args) {
    args.insert(args.begin(), TAVLIO_APP_EXE);
    // These pointers lead into the strings of args, which must not change before the exec.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        // Reached only when the exec failed; _exit keeps the child from running the test process's
        // exit handlers.
        _exit(127);
    }
    return pid;
}

int WaitApp(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int RunApp(std::vector<std::string> args) {
    return WaitApp(StartApp(std::move(args)));
}
