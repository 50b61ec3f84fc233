// The program the last-year import kill test starts and kills: it imports
// the 2024 company 001 of a data root into the 2025 company 002 and sends
// itself SIGKILL before the given step (last_year_import.h).
//
//   tv_last_year_import_kill_child <data root> <kill step>
//
// Kill step 0 never kills: the program prints "steps N", the number of
// steps the import took, and ends with 0.  A failure ends with 2.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "company/last_year_import.h"
#include "rules/edition.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data root> <kill step>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path year = root / "2025";
    const std::filesystem::path last = root / "2024";
    const long killStep = std::atol(argv[2]);
    tv::LastYearImportOptions options;
    options.companyName = "Demo Bakery Ltd";
    long steps = 0;
    try {
        tv::ImportLastYearCompany(last / "001", year / "002", year / tv::kTemplateCompanyFolder,
                                  last, options, tv::CurrentPrompter(), [&] {
                                      if (++steps == killStep) std::raise(SIGKILL);
                                  });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "import failed: %s\n", e.what());
        return 2;
    }
    std::printf("steps %ld\n", steps);
    return 0;
}
