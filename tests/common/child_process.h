#pragma once
// Runs a kill test's child program and waits for it.  The kill tests start
// a program (or this test program again) that stops itself with SIGKILL at
// a chosen step, then look at what it left behind.

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tvtest {

// How long a kill test's fixed count of kill runs may take before it stops
// itself: well under CTest's own time-out (ten minutes in the release
// pass, fifteen in the sanitized one), and far above what the runs take on
// a busy two-core machine, so only a run that hangs reaches it.
inline constexpr std::chrono::minutes kKillRunsDeadline{9};

struct ChildEnd {
    bool killed = false;  // ended by SIGKILL
    int exitCode = -1;    // when it ended by itself
    std::string output;   // what it wrote to its standard output
};

// Starts `argv[0]` with `argv` as its arguments (the program's name first),
// its standard output going to `out`, in this process's environment, and
// waits for it: at most a minute, after which it is killed and the
// test fails, as it does when the child cannot be started.
ChildEnd RunChildProgram(const std::vector<std::string>& argv, const std::filesystem::path& out);

// This test program's own file, to start again as a child.
std::string ThisTestProgram();

// Starts this test program again, running only `test` (a disabled child
// test, "Suite.DISABLED_Child"), with `env` added to its environment, and
// returns at once with the child's process id: the caller kills it when
// it does not stop itself.  Fails the test when it cannot be started.
int StartThisTestAsChild(const std::string& test,
                         const std::vector<std::pair<std::string, std::string>>& env);

// Waits for a child started above: at most a minute, after which it is
// killed and the test fails.  True when it ended by SIGKILL.
bool WaitForKilledChild(int pid);

}  // namespace tvtest
