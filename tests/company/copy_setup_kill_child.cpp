// The program the copy-setup kill test starts and kills: it copies the
// setup of a company into a free number and sends itself SIGKILL before
// the given step (copy_setup.h).
//
//   tv_copy_setup_kill_child <year folder> <from number> <to number> <kill step>
//
// Kill step 0 never kills: the program prints "steps N", the number of
// steps the copy took, and ends with 0.  A failure ends with 2.  The steps
// are those of the copy and those of the structure update it runs and of
// telling the values the update cut; every message is printed ("told: "
// and its text) as it is shown, so that the test knows what the user was
// told before the kill.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>

#include "common/printing_prompter.h"
#include "company/copy_setup.h"
#include "data/table_update.h"
#include "platform/prompts.h"
#include "rules/edition.h"

namespace {

long g_killStep = 0;
long g_steps = 0;

void CountStep() {
    if (++g_steps == g_killStep) std::raise(SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <year folder> <from> <to> <kill step>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path year = argv[1];
    g_killStep = std::atol(argv[4]);
    tvtest::PrintingPrompter printing;
    tv::ScopedPrompter installed(printing);
    tv::detail::g_tableUpdateStepHook = CountStep;
    tv::CopySetupOptions options;
    options.toNumber = argv[3];
    options.companyName = "Sister Bakery Ltd";
    options.newRegNo = "7654321KA";
    options.resetRosRegistration = true;
    options.holidays = true;
    try {
        tv::CopyCompanySetup(year / argv[2], year / tv::kTemplateCompanyFolder, year, options,
                             tv::CurrentPrompter(), CountStep);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "copy failed: %s\n", e.what());
        return 2;
    }
    std::printf("steps %ld\n", g_steps);
    return 0;
}
