#include "common/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/test_support.h"

extern char** environ;

namespace tvtest {

namespace {

// The child's wait status, once it ended or was killed after a minute.
int WaitAtMostAMinute(pid_t pid, const std::string& name) {
    int status = 0;
    for (int waited = 0;; ++waited) {
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        if (waited == 12000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the child " << name << " did not end within a minute";
            break;
        }
        ::usleep(5000);
    }
    return status;
}

}  // namespace

ChildEnd RunChildProgram(const std::vector<std::string>& argv, const std::filesystem::path& out) {
    ChildEnd end;
    if (argv.empty()) {
        ADD_FAILURE() << "no child program named";
        return end;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "the child " << argv[0] << " could not be started";
        return end;
    }
    const int status = WaitAtMostAMinute(pid, argv[0]);
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    end.output = ReadBytes(out);
    return end;
}

std::string ThisTestProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

int StartThisTestAsChild(const std::string& test,
                         const std::vector<std::pair<std::string, std::string>>& env) {
    const std::string self = ThisTestProgram();
    const std::string filter = "--gtest_filter=" + test;
    const pid_t child = fork();
    if (child == 0) {
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        execl(self.c_str(), self.c_str(), "--gtest_also_run_disabled_tests", filter.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0) ADD_FAILURE() << "the child " << test << " could not be started";
    return child;
}

bool WaitForKilledChild(int pid) {
    if (pid <= 0) return false;
    const int status = WaitAtMostAMinute(pid, "test");
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace tvtest
