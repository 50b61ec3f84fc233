// Handing a message to the user's mail program and waiting for its answer:
// xdg-email's ending code says whether a program took the message, and a
// mail program still open with it after the wait has it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>

#include "common/test_support.h"
#include "platform/mail.h"

namespace fs = std::filesystem;

namespace mail_program_handover_test {
namespace {

TEST(MailProgramHandover, TheProgramsAnswerDecidesWhetherTheMessageWasTaken) {
    tvtest::TempDir bin;
    const fs::path pidFile = bin / "pid";
    struct Case {
        const char* what;
        std::string script;  // empty: no such program
        bool taken;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"handed on", "exit 0\n", true, ""},
        {"no program took it",
         "echo \"xdg-email: no method available for opening 'mailto:a@b.ie'\" >&2\nexit 3\n", false,
         "The mail program (xdg-email) did not take the message: xdg-email: no method available "
         "for opening 'mailto:a@b.ie'."},
        {"failed without a word", "exit 4\n", false,
         "The mail program (xdg-email) did not take the message: it ended with code 4."},
        {"not installed", "", false, "The mail program (xdg-email) could not be started."},
        {"still open with the message",
         "echo $$ > '" + pidFile.string() + "'\nexec /bin/sleep 60\n", true, ""},
    };
    tvtest::ScopedEnv path("PATH", bin.path().string());
    for (const Case& c : cases) {
        const fs::path tool = bin / "xdg-email";
        fs::remove(tool);
        if (!c.script.empty()) {
            std::ofstream(tool) << "#!/bin/sh\n" << c.script;
            ::chmod(tool.c_str(), 0755);
        }
        std::string error;
        const bool taken = tv::HandToMailProgram({"xdg-email", {"--utf8", "a@b.ie"}}, &error,
                                                 std::chrono::milliseconds(1500));
        EXPECT_EQ(taken, c.taken) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // The program left running is ended here, by its own number.
    const int pid = std::stoi(tvtest::ReadBytes(pidFile));
    ASSERT_GT(pid, 1);
    ::kill(pid, SIGTERM);
}

}  // namespace
}  // namespace mail_program_handover_test
