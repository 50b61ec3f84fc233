/*
 * Carries out a payslip run over the ticked rows of a selection list. RunPayslips refuses to start
 * without a session, a database and a selection, or while a run is already active. It then logs
 * the SMTP server and port and, by mode, makes folder PDFs ("A"), mailed PDFs ("E") or kept PDFs
 * ("C"), or prints or previews. The mode functions share a Run that holds the context, the
 * request, the payslip source and the growing outcome, and each clears the tick of every row it
 * produced. PDFs are drawn in batches, each as one document, split into one encrypted file per
 * payslip (sometimes over several threads) and written atomically, and the session log is appended
 * to the day's SMTPLog file.
 */
#include "output/payslips/payslip_run.h"

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "data/company_action.h"
#include "data/company_options.h"
#include "data/data_root.h"
#include "data/table_names.h"
#include "output/payslips/payslip_layout.h"
#include "output/payslips/payslip_source.h"
#include "output/report/atomic_file.h"
#include "output/report/painter_canvas.h"
#include "output/report/pdf_sink.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/status_display.h"
#include "platform/values/clock.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// Marks the session's payslip run as under way for the run's lifetime.
class ActiveRun {
public:
    // The flag is raised on construction and lowered in the destructor, so it drops even when the
    // run returns early or throws; RunPayslips refuses to start while it is up.
    explicit ActiveRun(CompanySession& session) : session_(session) {
        session_.SetPayslipRunActive(true);
    }
    ~ActiveRun() { session_.SetPayslipRunActive(false); }
    // Not copyable: a copy's destructor would lower the flag while the original still guards the
    // run.
    ActiveRun(const ActiveRun&) = delete;
    ActiveRun& operator=(const ActiveRun&) = delete;

private:
    CompanySession& session_;
};

std::string Stamp(const DateTime& t) {
    return t.date.toDmy() + " " + t.timeText();
}

// One ticked row of the selection, found again by its record number after
// ticks change (the list may be ordered by the tick).
struct SelectedRow {
    // A record number rather than a row index, so ClearTick can find the row again after tick
    // changes reorder the list.
    int record = 0;
    int empNo = 0;
    std::string payNdx;
    std::string payFreq;
    int taxWeek = 0;
    bool ownPeriod = false;  // the row carries its own frequency and week
};

std::vector<SelectedRow> TickedRows(const ClientDataSet& list, const PayslipRunRequest& request) {
    // Rows carry their own period only when the list has both the PAYFREQ and the WEEKNO column;
    // otherwise every row takes the request's frequency and week.
    const bool perRow = list.fieldIndex(fld::PAYFREQ) >= 0 && list.fieldIndex(fld::WEEKNO) >= 0;
    std::vector<SelectedRow> rows;
    for (int r = 0; r < list.rowCount(); ++r) {
        const ClientValue& tick = list.value(r, "Process");
        // Only a Process value holding true counts; a missing or non-bool value is treated as
        // unticked.
        if (!std::holds_alternative<bool>(tick) || !std::get<bool>(tick)) continue;
        SelectedRow row;
        row.record = list.recordNumber(r);
        const ClientValue& emp = list.value(r, fld::EMPNO);
        // A value that is not an integer gives employee number 0.
        row.empNo = std::holds_alternative<std::int64_t>(emp)
                        ? static_cast<int>(std::get<std::int64_t>(emp))
                        : 0;
        const ClientValue& ndx = list.value(r, fld::PayNdx);
        row.payNdx = std::holds_alternative<std::string>(ndx) ? std::get<std::string>(ndx) : "";
        row.payFreq = request.payFreq;
        // std::atoi gives 0 for a tax week that is not a number.
        row.taxWeek = std::atoi(request.taxWeek.c_str());
        // With per-row columns, a row's own value replaces the request's only where it has the
        // expected type.
        if (perRow) {
            row.ownPeriod = true;
            const ClientValue& f = list.value(r, fld::PAYFREQ);
            if (std::holds_alternative<std::string>(f)) row.payFreq = std::get<std::string>(f);
            const ClientValue& w = list.value(r, fld::WEEKNO);
            if (std::holds_alternative<std::int64_t>(w))
                row.taxWeek = static_cast<int>(std::get<std::int64_t>(w));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The audit row of one payslip file made or sent: an action of its own,
// since the file (and the mail) cannot be taken back.
void AuditPayslipFile(xbase::Database& db, std::string_view what, std::string_view base) {
    // Each audit row is committed in an action of its own right after its file, so a later failure
    // cannot undo the record of a file already made or mailed.
    CompanyAction action(db);
    action.audit("Gen", what, base, "G");
    action.commit();
}

// Stores the standard port "25" in place of a blank SMTP port; the reason
// when it could not be stored (the run goes on with port 25 all the same).
std::string StoreStandardSmtpPort(xbase::Database& db) {
    try {
        CompanyAction action(db);
        auto account = action.cursor(tbl::Account);
        // Nothing is stored when there is no account row or the port is already set.
        if (!account.first() || !IsBlankText(account.getString(fld::SMTP_PORT))) return {};
        account.edit();
        account.setString(fld::SMTP_PORT, "25");
        account.post();
        action.commit();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

void ClearTick(ClientDataSet& list, int record) {
    list.setValue(list.rowOfRecord(record), "Process", false);
}

// The run's shared state.
struct Run {
    // Both are held by reference, so the context and request must outlive the Run; RunPayslips
    // keeps them as its parameters for the whole run.
    const PayslipRunContext& context;
    const PayslipRunRequest& request;
    PayslipSource source;
    PayslipLanguage language;
    Date runDate;
    PayslipOutcome outcome;

    // runDate stays blank when payDateYmd does not parse, and nameDate then uses each payment's
    // own pay date.
    Run(const PayslipRunContext& c, const PayslipRunRequest& r)
        : context(c),
          request(r),
          source(*c.db),
          language(c.irish ? PayslipLanguage::Irish : PayslipLanguage::English),
          runDate(Date::fromDtos(r.payDateYmd).value_or(Date())) {}

    // A clock in the context replaces the system clock, so session stamps and stamped merged names
    // can be fixed.
    DateTime now() const { return context.clock ? context.clock() : ClockNow(); }
    void status(const std::string& text) const {
        if (context.status) context.status(text);
    }
    void log(std::string line) { outcome.log.push_back(std::move(line)); }

    // The payslip of a row, or nullopt after logging why it is missing.
    std::optional<PayslipLookup> find(const SelectedRow& row) {
        // A missing payslip logs the time-sheet key, whether the employee or the payment was
        // missing, and the week, and is counted as skipped, not failed.
        PayslipLookup found = source.find(row.taxWeek, row.empNo, row.payNdx);
        if (found.slip) return found;
        log("Key: " + TimeSheetKeyText(row));
        log("Error: Employee No. " + std::to_string(row.empNo) + " not found in " +
            (found.missingIn == "Employee" ? "Employee File" : "Payments File"));
        log(" Week No. " + std::to_string(row.taxWeek));
        ++outcome.skipped;
        return std::nullopt;
    }
    static std::string TimeSheetKeyText(const SelectedRow& row) {
        char buf[16];
        // The week in 2 columns, the employee number in 5, then the payment index: week 3,
        // employee 42 and index "A" give " 3   42A".
        std::snprintf(buf, sizeof buf, "%2d%5d", row.taxWeek, row.empNo);
        return buf + row.payNdx;
    }
    // The date that names a payslip's files: the payment's own pay date
    // when the rows carry their own periods, else the run's date.
    Date nameDate(const SelectedRow& row, const PayslipData& slip) const {
        // With per-row periods, or when the run date is blank, a payment's own pay date names its
        // files; otherwise every file of the run carries the run date.
        return row.ownPeriod || runDate.isBlank() ? slip.payment.payDate : runDate;
    }
    // Unlike a skip in find, a failure counts in failed, adds its text to problems and logs it.
    void fail(const std::string& problem) {
        ++outcome.failed;
        outcome.problems.push_back(problem);
        log("Error: " + problem);
    }
};

// The payslips found for the ticked rows, in row order.
struct FoundSlip {
    // Points into the rows vector given to FindAll, which must stay alive for as long as the
    // FoundSlip is used.
    const SelectedRow* row;
    PayslipLookup lookup;
};

std::vector<FoundSlip> FindAll(Run& run, const std::vector<SelectedRow>& rows) {
    std::vector<FoundSlip> found;
    for (const SelectedRow& row : rows)
        if (std::optional<PayslipLookup> l = run.find(row)) found.push_back({&row, std::move(*l)});
    return found;
}

// One run of payslips drawn as one document and split into one encrypted
// PDF each: drawing a run as one document sets each font up once, not once
// a payslip.
std::vector<std::string> DrawAndSplit(const FoundSlip* slips, std::size_t count,
                                      PayslipLanguage language, bool withPasswords,
                                      std::string* whole, int threads) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The whole batch is drawn into memory: the buffer writes into bytes.
    buffer.open(QIODevice::WriteOnly);
    {
        // The sink lives in its own scope, so the document is finished in bytes before it is read
        // below.
        PdfSink sink(buffer, QStringLiteral("Payslip"), QStringLiteral("Tallyvane Payroll"));
        for (std::size_t i = 0; i < count; ++i)
            DrawPayslip(sink.newPage(), *slips[i].lookup.slip, language);
        // A drawing failure throws; the callers turn it into one failure per payslip.
        if (!sink.finish()) throw std::runtime_error(sink.problem().toStdString());
    }
    const std::string_view document(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::vector<PdfEncryption> encryptions;
    for (std::size_t i = 0; i < count; ++i) {
        // Without passwords, each page is still encrypted with the payslip permissions, using an
        // empty password.
        const std::string password = withPasswords ? slips[i].lookup.password : std::string();
        encryptions.push_back({password, password, PayslipPdfPermissions()});
    }
    // The merged copy gets no passwords, only the permissions.
    if (whole) *whole = EncryptPdf(document, {}, {}, PayslipPdfPermissions());
    // newPage is called once per payslip, so the split relies on page i being payslip i and gives
    // one file per payslip in order.
    return SplitPdfPages(document, encryptions, threads);
}

// One encrypted PDF per payslip, with the payslip permissions and each
// employee's password (none when `withPasswords` is false).  `whole`, when
// given, receives the payslips as one document encrypted with no password
// (drawn as one run).  Otherwise a long run is shared out among threads,
// each drawing, splitting and encrypting its own share of the payslips.
std::vector<std::string> DrawPayslipPdfs(const std::vector<FoundSlip>& slips,
                                         PayslipLanguage language, bool withPasswords,
                                         std::string* whole) {
    // hardware_concurrency may return 0, hence the floor of 1.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // One batch per 16 payslips, at least 1 and at most the cores or 8; 100 payslips on 4 cores
    // give clamp(6, 1, 4) = 4 batches. A merged copy forces a single batch, since it must be one
    // document.
    const std::size_t runs =
        whole ? 1 : std::clamp<std::size_t>(slips.size() / 16, 1, std::min<std::size_t>(cores, 8));
    if (runs == 1)
        return DrawAndSplit(slips.data(), slips.size(), language, withPasswords, whole, 0);
    std::vector<std::vector<std::string>> parts(runs);
    std::vector<std::string> errors(runs);
    auto work = [&](std::size_t run) {
        // Batch k covers n*k/runs up to n*(k+1)/runs: 100 payslips in 4 batches give 0-25, 25-50,
        // 50-75 and 75-100, with no gap and no overlap.
        const std::size_t from = slips.size() * run / runs;
        const std::size_t to = slips.size() * (run + 1) / runs;
        try {
            parts[run] =
                DrawAndSplit(slips.data() + from, to - from, language, withPasswords, nullptr, 1);
        } catch (const std::exception& e) {
            errors[run] = e.what();
        }
    };
    {
        // This thread draws batch 0 itself, and the jthreads join when the scope ends, before
        // errors and parts are read.
        std::vector<std::jthread> threads;
        for (std::size_t run = 1; run < runs; ++run) threads.emplace_back(work, run);
        work(0);
    }
    // The first error in batch order is rethrown, and the other batches' output is dropped.
    for (const std::string& e : errors)
        if (!e.empty()) throw std::runtime_error(e);
    std::vector<std::string> pdfs;
    pdfs.reserve(slips.size());
    // Batches are joined in order, so the result keeps the order of the payslips.
    for (std::vector<std::string>& part : parts)
        for (std::string& pdf : part) pdfs.push_back(std::move(pdf));
    return pdfs;
}

// The same, made aside: drawing and encrypting touch no table, and a
// window waiting for them stays drawn and answering.
std::vector<std::string> PayslipPdfs(const std::vector<FoundSlip>& slips, PayslipLanguage language,
                                     bool withPasswords, std::string* whole = nullptr) {
    // With no payslips there is no font set-up, no status text and no drawing.
    if (slips.empty()) return {};
    // The fonts are registered on this thread before another draws with them.
    ReportFontFamily();
    std::vector<std::string> pdfs;
    // The status text reads "Generating 1 payslip" or "Generating N payslips".
    CurrentStatusDisplay().runAside(
        [&] { pdfs = DrawPayslipPdfs(slips, language, withPasswords, whole); },
        slips.size() == 1 ? "Generating 1 payslip"
                          : "Generating " + std::to_string(slips.size()) + " payslips");
    return pdfs;
}

// Writes each file through the atomic writer, several at a time (each
// waits for its bytes to reach the disk); the problem of each file that
// could not be written, empty for the others.
std::vector<std::string> WriteFilesAtOnce(const std::vector<std::filesystem::path>& files,
                                          const std::vector<std::string>& contents) {
    std::vector<std::string> problems(files.size());
    // One writer per 16 files, from 1 to 8 writers; 40 files use 2 threads.
    const std::size_t threads = std::clamp<std::size_t>(files.size() / 16, 1, 8);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each thread claims the next unclaimed index from the shared atomic counter, so each file
        // is taken by exactly one thread.
        for (std::size_t i = next++; i < files.size(); i = next++)
            if (!WriteFileAtomically(files[i], contents[i], &problems[i]) && problems[i].empty())
                problems[i] = "the file could not be written";
    };
    {
        std::vector<std::jthread> pool;
        for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
    }
    return problems;
}

bool EnsureFolder(const std::filesystem::path& folder, std::string* problem) {
    std::error_code ec;
    // The error_code overload reports failure without throwing, and a folder that already exists
    // is not an error.
    std::filesystem::create_directories(folder, ec);
    if (ec && problem)
        *problem = "Cannot create the folder " + folder.string() + ": " + ec.message();
    return !ec;
}

void PrintOrPreview(Run& run, const std::vector<SelectedRow>& rows, bool preview) {
    // Without a print-sink factory nothing can be printed, and the run records a failure instead.
    if (!run.context.printSink) {
        run.fail("No printer or preview is available.");
        return;
    }
    std::unique_ptr<PageSink> sink = run.context.printSink(preview);
    std::vector<int> printed;
    for (const SelectedRow& row : rows) {
        std::optional<PayslipLookup> found = run.find(row);
        if (!found) continue;
        DrawPayslip(sink->newPage(), *found->slip, run.language);
        printed.push_back(row.record);
    }
    // When no payslip was found, nothing is finished or counted.
    if (printed.empty()) return;
    // A sink that cannot finish marks the run cancelled, logs its reason if it gives one, and
    // leaves every tick set.
    if (!sink->finish()) {
        run.outcome.cancelled = true;
        const QString why = sink->problem();
        if (!why.isEmpty()) run.log("Error: " + why.toStdString());
        return;
    }
    run.outcome.produced = static_cast<int>(printed.size());
    // Ticks are cleared only after the whole document has finished, because the printout succeeds
    // or fails as one.
    for (int record : printed) ClearTick(*run.request.selection, record);
}

// Modes "E" and "C": one password-protected PDF per payslip in the output
// folder.
void MailPdfs(Run& run, const std::vector<SelectedRow>& rows, bool send) {
    const std::filesystem::path folder = PayslipOutputFolder(run.context.companyFolder);
    std::string problem;
    if (!EnsureFolder(folder, &problem)) {
        run.fail(problem);
        return;
    }
    RemoveStaleTempFiles(folder, ".pdf");  // a killed run's whole payslips
    const std::vector<FoundSlip> slips = FindAll(run, rows);
    // An older payslip of the same name must never pass for this run's.
    for (const FoundSlip& f : slips) {
        const Date date = run.nameDate(*f.row, *f.lookup.slip);
        std::error_code ec;
        // Removal errors, including a file that does not exist, are ignored through ec.
        std::filesystem::remove(
            folder / (MailPayslipBaseName(f.row->empNo, date, f.lookup.slip->payment.payslipNo) +
                      ".pdf"),
            ec);
    }
    std::vector<std::string> pdfs;
    try {
        // Both modes make the payslips with each employee's password.
        pdfs = PayslipPdfs(slips, run.language, true);
    } catch (const std::exception& e) {
        // One failure per payslip, since none of them was made.
        for (std::size_t i = 0; i < slips.size(); ++i) run.fail(e.what());
        return;
    }
    std::vector<std::filesystem::path> sent;
    if (!send) {
        // Kept, not sent: the files are written several at a time, and
        // their audit rows go in as one action once they are on disk.
        std::vector<std::string> bases;
        std::vector<std::filesystem::path> files;
        for (const FoundSlip& f : slips) {
            bases.push_back(MailPayslipBaseName(f.row->empNo, run.nameDate(*f.row, *f.lookup.slip),
                                                f.lookup.slip->payment.payslipNo));
            files.push_back(folder / (bases.back() + ".pdf"));
        }
        // The audit rows of all written files go into one action, committed once; a file that
        // failed gets no audit row.
        const std::vector<std::string> problems = WriteFilesAtOnce(files, pdfs);
        CompanyAction action(*run.context.db);
        std::vector<std::size_t> written;
        for (std::size_t i = 0; i < slips.size(); ++i) {
            if (!problems[i].empty()) {
                run.fail(bases[i] + ": " + problems[i]);
                continue;
            }
            action.audit("Gen", "Created payslip PDF", bases[i], "G");
            written.push_back(i);
        }
        action.commit();
        // Only after the commit are the written files reported and counted and their ticks
        // cleared.
        for (std::size_t i : written) {
            run.outcome.files.push_back(files[i]);
            ++run.outcome.produced;
            ClearTick(*run.request.selection, slips[i].row->record);
        }
        return;
    }
    // Sending goes one payslip at a time: each is written, audited and mailed before the next.
    for (std::size_t i = 0; i < slips.size(); ++i) {
        const SelectedRow& row = *slips[i].row;
        const PayslipData& slip = *slips[i].lookup.slip;
        const Date date = run.nameDate(row, slip);
        const std::string base = MailPayslipBaseName(row.empNo, date, slip.payment.payslipNo);
        const std::filesystem::path file = folder / (base + ".pdf");
        if (!WriteFileAtomically(file, pdfs[i], &problem)) {
            run.fail(base + ": " + problem);
            continue;
        }
        // Creation is audited before the mail goes out, so a file on disk is recorded even when
        // mailing fails.
        AuditPayslipFile(*run.context.db, "Created payslip PDF", base);
        // The mail carries the PDF bytes as well as the file's path, and a pointer to the run's
        // log.
        PayslipMail mail{
            row.empNo,
            slip.employee.firstName,
            slip.employee.lastName,
            PayslipSubject(run.source.company().mailSubject, slip.employee.firstName,
                           slip.employee.lastName, row.empNo, date, slip.payment.payslipNo),
            file,
            pdfs[i],
            &run.outcome.log};
        run.status("Emailing : " + base);
        const bool delivered = run.context.sendPayslip(mail);
        run.status("");
        // The file is listed whether or not delivery worked, so the clean-up below covers it too.
        sent.push_back(file);
        // The first undelivered mail stops the run and marks it cancelled; the remaining rows keep
        // their ticks.
        if (!delivered) {
            run.fail(base + ": the e-mail could not be sent");
            run.outcome.cancelled = true;
            break;
        }
        AuditPayslipFile(*run.context.db, "Emailed payslip", base);
        ++run.outcome.produced;
        ClearTick(*run.request.selection, row.record);
    }
    // Sent files are deleted unless the company or the caller keeps them; kept files are reported
    // in outcome.files.
    if (!run.source.company().keepPdfs && !run.context.keepSentPdfs)
        for (const auto& f : sent) {
            std::error_code ec;
            std::filesystem::remove(f, ec);
        }
    else
        run.outcome.files.insert(run.outcome.files.end(), sent.begin(), sent.end());
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file as bytes; an unreadable file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Mode "A": PDF files in the chosen folder, merged when asked.
void FolderPdfs(Run& run, const std::vector<SelectedRow>& rows) {
    const PayslipPdfOptions options = ReadPayslipPdfOptions(run.context.companyFolder);
    // A blank folder option falls back to the year's Output folder.
    const std::filesystem::path folder = TrimBlanksA(options.folder).empty()
                                             ? PayslipOutputFolder(run.context.companyFolder)
                                             : std::filesystem::path(TrimBlanksA(options.folder));
    // The merged name is made safe for a file name, a blank one is replaced by a name stamped with
    // the current time, and a name without an extension gets ".pdf".
    std::string mergedName = FileNameSafe(options.mergedName);
    if (mergedName.empty()) mergedName = StampedMergedName(run.now());
    if (std::filesystem::path(mergedName).extension().empty()) mergedName += ".pdf";
    std::string problem;
    if (!EnsureFolder(folder, &problem)) {
        run.fail(problem);
        run.outcome.message = problem;
        return;
    }
    // A killed run's temporary files hold whole payslips, some without a
    // password in this mode.
    RemoveStaleTempFiles(folder, ".pdf");

    const std::vector<FoundSlip> slips = FindAll(run, rows);
    std::vector<std::string> pdfs;
    std::string whole;  // the merged file's bytes; only made when merging
    try {
        // This mode uses no passwords, and the one-document copy is requested only when merging.
        pdfs = PayslipPdfs(slips, run.language, false, options.merge ? &whole : nullptr);
    } catch (const std::exception& e) {
        for (std::size_t i = 0; i < slips.size(); ++i) run.fail(e.what());
        run.outcome.message = std::string("The payslip PDFs could not be made: ") + e.what();
        return;
    }
    std::vector<std::filesystem::path> files;
    std::vector<int> records;
    std::vector<std::string> written;
    for (std::size_t i = 0; i < slips.size(); ++i) {
        const SelectedRow& row = *slips[i].row;
        const PayslipData& slip = *slips[i].lookup.slip;
        // The status shows the first letter of the first name and the surname.
        run.status("Generating payslip for " + std::string(slip.employee.firstName.substr(0, 1)) +
                   " " + slip.employee.lastName);
        const std::filesystem::path file =
            folder / PayslipPdfFileName(row.empNo, slip.employee.firstName, slip.employee.lastName,
                                        run.nameDate(row, slip), slip.payment.payslipNo);
        // A file that cannot be written counts as a failure, stays out of the merge and keeps its
        // tick.
        if (!WriteFileAtomically(file, pdfs[i], &problem)) {
            run.fail(file.filename().string() + ": " + problem);
            continue;
        }
        files.push_back(file);
        records.push_back(row.record);
        written.push_back(pdfs[i]);
    }
    run.status("");
    const int count = static_cast<int>(files.size());
    run.outcome.produced = count;
    for (int record : records) ClearTick(*run.request.selection, record);
    run.outcome.files = files;

    std::string message;
    bool merged = false;
    bool keepSingles = true;
    if (options.merge && count == 0) {
        message = "No payslips were produced, so there was nothing to merge.";
    } else if (options.merge) {
        const std::filesystem::path target = folder / mergedName;
        std::error_code ec;
        // A missing target is written without asking. An existing one is replaced only when a
        // prompter is present and the answer is yes, so with no prompter it is kept.
        const bool replace =
            !std::filesystem::exists(target, ec) ||
            (run.context.prompter &&
             run.context.prompter->yesNo("The file " + target.string() +
                                             " already exists.\r\n\r\nDo you want to replace it?",
                                         "Payslip PDFs", true, PromptIcon::Warning));
        // Declining keeps the single files and marks the run cancelled.
        if (!replace) {
            message = "The single file was not written: " + target.string() + " was kept.";
            run.outcome.cancelled = true;
        } else {
            try {
                // The run's one document holds the payslips in list order;
                // when a single file could not be written, only the written
                // ones are merged.
                const std::string bytes =
                    count == static_cast<int>(slips.size())
                        ? whole
                        : EncryptPdf(MergePdfs(written), {}, {}, PayslipPdfPermissions());
                if (!WriteFileAtomically(target, bytes, &problem))
                    throw std::runtime_error(problem);
                // The merge counts only when the file on disk holds every page.
                if (PdfPageCount(ReadWholeFile(target)) != count)
                    throw std::runtime_error("the merged file does not hold every page");
                merged = true;
                run.outcome.mergedFile = target;
                // After a verified merge, the single files stay only when the options ask for
                // them.
                keepSingles = options.individual;
            } catch (const std::exception& e) {
                // A failed merge leaves keepSingles true, so the single files stay.
                run.fail(target.filename().string() + ": " + e.what());
                message = "The payslips could not be merged into " + target.string() + ": " +
                          e.what() + "\r\nThe single files were kept.";
            }
        }
    }
    // Single files are removed only after a verified merge without the individual option, and
    // outcome.files is emptied to match.
    if (!keepSingles) {
        for (const auto& f : files) {
            std::error_code ec;
            std::filesystem::remove(f, ec);
        }
        run.outcome.files.clear();
    } else if (count > 0) {
        // With 3 written files the message starts "3 PDFs created in <folder>", followed by any
        // merge message.
        message = std::to_string(count) + " " + (count == 1 ? "PDF" : "PDFs") + " created in " +
                  folder.string() + "\r\n\r\n" + message;
    }
    if (merged)
        message += std::to_string(count) + " payslips output to " + "\r\n" +
                   run.outcome.mergedFile.string();
    run.outcome.message = message;
}

}  // namespace

// Readers may copy, assemble, annotate, use accessibility tools and print at high resolution, but
// may not modify the document or fill in forms.
PdfPermissions PayslipPdfPermissions() {
    PdfPermissions p;
    p.accessibility = true;
    p.copy = true;
    p.assemble = true;
    p.annotate = true;
    p.fillForms = false;
    p.modify = false;
    p.printHighResolution = true;
    return p;
}

PayslipPdfOptions ReadPayslipPdfOptions(const std::filesystem::path& companyFolder) {
    PayslipPdfOptions o;
    o.folder = ReadOptSettingText(companyFolder, "PdfFolder", "PDF");
    o.mergedName = ReadOptSettingText(companyFolder, "PdfFile", "PDF");
    // A company that never chose merges.
    const std::string mergeText = ReadOptSettingText(companyFolder, "PdfMerge", "PDF");
    // An empty setting merges, and any value other than "Y" does not.
    o.merge = mergeText.empty() || mergeText == "Y";
    // Single files are kept beside a merge only when PdfIndividual is "Y".
    o.individual = ReadOptSettingText(companyFolder, "PdfIndividual", "PDF") == "Y";
    return o;
}

void SavePayslipPdfOptions(const std::filesystem::path& companyFolder,
                           const PayslipPdfOptions& options) {
    WriteOptSettingText(companyFolder, "PdfFolder", "PDF", options.folder);
    WriteOptSettingText(companyFolder, "PdfFile", "PDF", options.mergedName);
    WriteOptSettingText(companyFolder, "PdfMerge", "PDF", options.merge ? "Y" : "N");
    WriteOptSettingText(companyFolder, "PdfIndividual", "PDF", options.individual ? "Y" : "N");
}

std::string StampedMergedName(const DateTime& now) {
    char buf[16];
    // Hour and minute, zero-padded: 9:05 gives "_0905", for a name of the form
    // Payslips_<dd_mmm>_0905.pdf.
    std::snprintf(buf, sizeof buf, "_%02d%02d", now.hour(), now.minute());
    return "Payslips_" + now.date.format("dd_mmm") + buf + ".pdf";
}

std::filesystem::path PayslipOutputFolder(const std::filesystem::path& companyFolder) {
    return YearFolderOf(companyFolder) / "Output";
}

std::string PayslipOutcome::summary() const {
    // A refused run reports only that it did not start.
    if (refused) return "The payslip run did not start.";
    // 1 produced, 2 skipped and 0 failed give "1 payslip produced, 2 skipped (not found), 0
    // failed".
    std::string s = std::to_string(produced) + (produced == 1 ? " payslip" : " payslips") +
                    " produced, " + std::to_string(skipped) + " skipped (not found), " +
                    std::to_string(failed) + " failed";
    if (cancelled) s += ", cancelled";
    return s;
}

PayslipOutcome RunPayslips(const PayslipRunContext& context, const PayslipRunRequest& request) {
    PayslipOutcome refused;
    refused.refused = true;
    // Refused when the session, the database or the selection is missing, or when the session
    // already has a payslip run under way.
    if (!context.session || context.session->PayslipRunActive() || !context.db ||
        !request.selection)
        return refused;
    // Mode "E" also needs a way to send each payslip.
    if (request.mode == 'E' && !context.sendPayslip) return refused;
    // From here until the return, the session's run flag is up.
    ActiveRun active(*context.session);

    Run run(context, request);
    const DateTime start = run.now();
    std::string server, port;
    {
        // The cursor is read in its own scope and released before StoreStandardSmtpPort opens an
        // action on the same table.
        auto account = context.db->cursor(tbl::Account);
        if (account.first()) {
            server = account.getString(fld::SMTP_SRVR);
            port = TrimBlanksA(account.getString(fld::SMTP_PORT));
        }
    }
    std::string portProblem;
    // A blank port is logged and used as 25, and stored as 25 where that succeeds.
    if (port.empty()) {
        port = "25";
        portProblem = StoreStandardSmtpPort(*context.db);
    }
    run.log("");
    run.log("Session Start " + Stamp(start) + " =====");
    run.log("Server: " + server);
    run.log("Port: " + port);
    if (!portProblem.empty()) run.log("The SMTP port 25 could not be saved: " + portProblem);
    run.log("");

    const std::vector<SelectedRow> rows = TickedRows(*request.selection, request);
    switch (request.mode) {
        case 'A':
            FolderPdfs(run, rows);
            break;
        case 'E':
            MailPdfs(run, rows, true);
            break;
        case 'C':
            MailPdfs(run, rows, false);
            break;
        case 'V':
            PrintOrPreview(run, rows, true);
            break;
        // Any other mode prints, previewing when the request's output is "V".
        default:
            PrintOrPreview(run, rows, request.output == 'V');
            break;
    }

    const DateTime end = run.now();
    run.log(run.outcome.cancelled ? "Session Cancelled " + Stamp(end) + " ====="
                                  : "Session End " + Stamp(end) + " =====");
    std::string text;
    // The log is written with CRLF line endings.
    for (const std::string& line : run.outcome.log) text += line + "\r\n";
    const std::filesystem::path output = PayslipOutputFolder(context.companyFolder);
    std::string problem;
    // The log is appended to the file named by the end time's date, so several runs on one day
    // share a file. A failure is kept in logProblem and does not change the counts.
    if (!EnsureFolder(output, &problem) ||
        !AppendFileAtomically(output / ("SMTPLog_" + end.date.format("dd_mm_yyyy") + ".txt"), text,
                              &problem))
        run.outcome.logProblem = problem.empty() ? "the file could not be written" : problem;
    return std::move(run.outcome);
}

}  // namespace tv
