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
    int status = 0;
    for (int waited = 0;; ++waited) {
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        if (waited == 12000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the child " << argv[0] << " did not end within a minute";
            break;
        }
        ::usleep(5000);
    }
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    end.output = ReadBytes(out);
    return end;
}

std::string ThisTestProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

}  // namespace tvtest
