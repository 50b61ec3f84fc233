// The program the copy-setup kill test starts and kills: it copies the
// setup of a company into a free number and sends itself SIGKILL before
// the given step (copy_setup.h).
//
//   tv_copy_setup_kill_child <year folder> <from number> <to number> <kill step>
//
// Kill step 0 never kills: the program prints "steps N", the number of
// steps the copy took, and ends with 0.  A failure ends with 2.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "company/copy_setup.h"
#include "rules/edition.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <year folder> <from> <to> <kill step>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path year = argv[1];
    const long killStep = std::atol(argv[4]);
    tv::CopySetupOptions options;
    options.toNumber = argv[3];
    options.companyName = "Sister Bakery Ltd";
    options.newRegNo = "7654321KA";
    options.resetRosRegistration = true;
    options.holidays = true;
    long steps = 0;
    try {
        tv::CopyCompanySetup(year / argv[2], year / tv::kTemplateCompanyFolder, year, options,
                             tv::CurrentPrompter(), [&] {
                                 if (++steps == killStep) std::raise(SIGKILL);
                             });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "copy failed: %s\n", e.what());
        return 2;
    }
    std::printf("steps %ld\n", steps);
    return 0;
}
