/*
 * Runs test code in a forked process and brings its text back through a pipe, with any abnormal
 * end added to it.
 */
#include "support/Child.h"

#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace wktest {

std::string ReadAll(int fd) {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    return out;
}

std::string InChild(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        close(fds[0]);
        const std::string report = body();
        // _exit skips the exit handlers and static destructors the child inherited from the test
        // program.
        _exit(write(fds[1], report.data(), report.size()) < 0 ? 2 : 0);
    }
    // While the parent holds its own write end, ReadAll would never see the end of the pipe.
    close(fds[1]);
    // Reading comes before waitpid: a report larger than the pipe's buffer would otherwise block
    // the child forever.
    std::string report = ReadAll(fds[0]);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) report += " (child killed by signal " + std::to_string(WTERMSIG(status)) + ")";
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        report += " (child exited " + std::to_string(WEXITSTATUS(status)) + ")";
    return report;
}

std::filesystem::path BuiltProgram(const std::string& name) {
    if (const char* dir = std::getenv("WILDKIN_BIN_DIR")) return std::filesystem::path(dir) / name;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / name;
}

}  // namespace wktest
