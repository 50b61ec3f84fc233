// Writing the bank payment files of 5,000 employees: the standard-18 file
// and the SEPA credit transfer file, bytes built in memory as the form
// writes them.  The target is well under a second each.

#include <benchmark/benchmark.h>

#include "output/bank/paypath_file.h"
#include "output/bank/sepa_file.h"

namespace {

// Builds n payee rows that differ only in employee number and amount, so each file carries n
// payments. For n = 5000 the amounts run from fromCents(50001) = 500.01 up to fromCents(55000) =
// 550.00.
std::vector<tv::BankPaymentRow> Rows(int n) {
    std::vector<tv::BankPaymentRow> rows;
    for (int i = 1; i <= n; ++i) {
        tv::BankPaymentRow r;
        r.process = true;
        r.empNo = i;
        r.amount = tv::Money::fromCents(50000 + i);
        r.sortCode = "931152";
        r.accountNo = "41872230";
        r.accountName = "Seán Ó Súilleabháin";
        r.reference = "WAGES";
        r.bic = "AIBKIE2D";
        r.iban = "IE32AIBK93115241872230";
        rows.push_back(r);
    }
    return rows;
}

// Both writers share these details. The payment date is the 3rd and the debit date is the 6th. The
// opened stamp is the 3rd at 14 * 3600 = 50,400 seconds, which matches the 1400 in the SEPA file
// reference.
tv::BankFileDetails Details() {
    tv::BankFileDetails d;
    d.company = {"931152", "41872230", "TV Demo Bakery Ltd",     "123456",        "TVDEMO",
                 "VOL001", "AIBKIE2D", "IE32AIBK93115241872230", "IE12ZZZ123456", "L",
                 "TVDEMO", ""};
    d.opened = {tv::Date::fromYmd(2025, 1, 3), 14 * 3600};
    d.paymentDate = tv::Date::fromYmd(2025, 1, 3);
    d.debitDate = tv::Date::fromYmd(2025, 1, 6);
    d.narrative = "WAGES";
    d.sepaFileReference = "TVDEMO-03012025-1400";
    return d;
}

// Rows and details are built once, before the loop, so only the writing of the standard-18 bytes
// is timed. DoNotOptimize keeps the result from being discarded.
void BM_Standard18File5000(benchmark::State& state) {
    const auto rows = Rows(5000);
    const auto d = Details();
    for (auto _ : state) benchmark::DoNotOptimize(tv::PaypathFileBytes(d, rows, d.paymentDate));
}
BENCHMARK(BM_Standard18File5000)->Unit(benchmark::kMillisecond);

void BM_SepaFile5000(benchmark::State& state) {
    const auto rows = Rows(5000);
    const auto d = Details();
    // The SEPA writer takes the opened stamp, where the standard-18 writer takes the payment date.
    for (auto _ : state) benchmark::DoNotOptimize(tv::SepaFileBytes(d, rows, d.opened));
}
BENCHMARK(BM_SepaFile5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
