// The payslip dialogs as a new user meets them, on a copy of the
// demonstration company after a processed weekly run: Print Payslips with
// its preview, the printer (a PDF printer) and the PDF files with their
// options, and one employee's payslips from the employee form.  Every
// dialog goes through the modal runner and is rendered to a PNG under the
// build folder.

#include "ui/output/payslip_forms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <fstream>
#include <map>

#include "common/layout_check.h"
#include "common/widget_typing.h"
#include "output/payslip_run_fixture.h"
#include "output/pdf_tools.h"
#include "output/report/pdf_files.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "ui/employees/employee_form.h"
#include "ui/kit/date_box.h"
#include "ui/kit/modal_runner.h"
#include "ui/output/payslip_commands.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PayslipForms : public ::testing::Test {
protected:
    void SetUp() override {
        tvtest::Session().SetRunDate(Date::fromYmd(2025, 1, 3));
        tvtest::Session().SetRunInterval(0);
    }
    CompanySession& session() { return tvtest::Session(); }

    tvtest::ProcessedWeek week_;
    std::map<QString, std::function<int(QDialog&)>> handlers_;

    // The PDF options dialog, when it opens, writes one file a payslip into
    // `folder`.
    void pdfFilesInto(const fs::path& folder) {
        handlers_["TfrmPDF_PayslipOpts"] = [folder](QDialog& d) {
            auto& opts = static_cast<TfrmPDF_PayslipOpts&>(d);
            opts.edtFolder->setText(QString::fromStdString(folder.string()));
            opts.chkMerge->setChecked(false);
            opts.SavePdfOptions();
            return d.result();
        };
    }
    std::vector<QString> shown_;
    ScopedModalRunner runner_{[this](QDialog& d) {
        shown_.push_back(d.objectName());
        auto it = handlers_.find(d.objectName());
        return it == handlers_.end() ? int(QDialog::Rejected) : it->second(d);
    }};
    ScriptedPrompter prompts_;
    ScopedPrompter scope_{prompts_};
};

int PreviewPages(QDialog& preview) {
    return static_cast<int>(
        preview.findChild<QScrollArea*>("scrPages")->widget()->findChildren<QLabel*>().size());
}

TEST_F(PayslipForms, TheToolBarsPrintPayslipsOpensTheDialog) {
    TMainForm25 window(session());
    EXPECT_FALSE(window.hasCommandHandler("cmdReportsClick"));
    RegisterPayslipCommands(window, session());
    ASSERT_TRUE(window.hasCommandHandler("cmdReportsClick"));
    int rows = -1;
    handlers_["TfrmPayOpt"] = [&](QDialog& d) {
        rows = static_cast<TfrmPayOpt&>(d).controller().list().rowCount();
        return int(QDialog::Rejected);
    };
    window.command("cmdReportsClick")->trigger();
    EXPECT_EQ(rows, 2);
}

// The list is by surname as every list of employees (Kelly before
// Ó Súilleabháin), and "Find by Last Name" finds a name as it is filed.
TEST_F(PayslipForms, PrintPayslipsFindsAnAccentedSurnameByItsBaseLetter) {
    TfrmPayOpt form(session());
    const ClientDataSet& list = form.controller().list();
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.value(0, "EMPNO"), ClientValue(std::int64_t{4}));
    const auto selected = [&] {
        const QModelIndexList rows = form.grdPayslips->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    };
    for (const char* typed : {"o", "O S", "ó s"}) {
        form.findByLastName(QStringLiteral("k"));
        ASSERT_EQ(selected(), 0);
        form.findByLastName(QString::fromUtf8(typed));
        EXPECT_EQ(selected(), 1) << typed;
    }
    form.findByLastName(QStringLiteral("x"));  // none: the selection stays
    EXPECT_EQ(selected(), 1);
}

TEST_F(PayslipForms, PrintPayslipsListsThePeriodAndPreviewsOneDocument) {
    TfrmPayOpt form(session());
    EXPECT_EQ(form.windowTitle(), "Print Payslips");
    EXPECT_EQ(form.cboInterval->currentText(), "Weekly");
    EXPECT_EQ(form.lblPeriodNo->text(), "1");
    EXPECT_EQ(form.lblLastRun->text(), "1");
    ASSERT_EQ(form.controller().list().rowCount(), 2);
    EXPECT_TRUE(form.btnPrint->isEnabled());
    tvtest::SaveCheckedPng(form, TV_OUTPUT_UI_PNG_DIR, "print_payslips.png");

    int pages = 0;
    handlers_["TfrmPagePreview"] = [&](QDialog& d) {
        pages = PreviewPages(d);
        EXPECT_EQ(d.windowTitle(), "Payslip Preview");
        d.resize(900, 700);
        tvtest::SaveCheckedPng(d, TV_OUTPUT_UI_PNG_DIR, "payslip_preview.png");
        return int(QDialog::Accepted);
    };
    form.btnPreview->click();
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(shown_, std::vector<QString>{"TfrmPagePreview"});
    // Produced payslips lose their ticks.
    EXPECT_EQ(form.controller().ticks().count(), 0);
    EXPECT_FALSE(form.btnPrint->isEnabled());
    EXPECT_TRUE(prompts_.shown().empty());

    // Nothing processed in week 2: an empty list, nothing to run.
    form.txtDateRun->setDate(QDate(2025, 1, 10));
    emit form.txtDateRun->editingFinished();
    EXPECT_EQ(form.lblPeriodNo->text(), "2");
    EXPECT_EQ(form.controller().list().rowCount(), 0);
    EXPECT_FALSE(form.btnPreview->isEnabled());
}

TEST_F(PayslipForms, PrintGoesToTheChosenPrinterAsOneJob) {
    TfrmPayOpt form(session());
    const fs::path pdf = week_.demo.folder() / "printed.pdf";
    int jobs = 0;
    handlers_["dlgPrint"] = [&](QDialog& d) {
        ++jobs;
        auto& dialog = static_cast<QPrintDialog&>(d);
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(QString::fromStdString(pdf.string()));
        return int(QDialog::Accepted);
    };
    form.btnPrint->click();
    EXPECT_EQ(jobs, 1);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(PdfPageCount(ReadFile(pdf)), 2);
    const std::string text = tvtest::PdfText(pdf).out;
    EXPECT_NE(text.find("Seán Ó Súilleabháin"), std::string::npos) << text;
    EXPECT_NE(text.find("654.28"), std::string::npos);

    // A cancelled print dialog keeps the ticks and says so.
    form.controller().ticks().selectAll();
    form.refresh();
    handlers_["dlgPrint"] = [](QDialog&) { return int(QDialog::Rejected); };
    prompts_.answer(PromptButton::Ok);
    form.btnPrint->click();
    EXPECT_EQ(form.controller().ticks().count(), 2);
    ASSERT_EQ(prompts_.shown().size(), 1u);
    EXPECT_NE(prompts_.shown()[0].text.find("cancelled"), std::string::npos)
        << prompts_.shown()[0].text;
}

// "Print to File" of Print Payslips and of the preview's "Print" proposed
// the home folder; both propose the job's name in the year's "Output"
// folder, beside the payslip PDFs, as a report's print dialog does.
TEST_F(PayslipForms, PrintToFileStartsInTheYearsOutputFolder) {
    TfrmPayOpt form(session());
    const fs::path output = week_.demo.folder().parent_path() / "Output";
    std::vector<std::string> proposed;
    handlers_["dlgPrint"] = [&](QDialog& d) {
        auto* file = d.findChild<QLineEdit*>(QStringLiteral("filename"));
        proposed.push_back(file ? file->text().toStdString() : "no file box");
        return int(QDialog::Rejected);
    };
    prompts_.answer(PromptButton::Ok);  // printing was cancelled
    form.btnPrint->click();
    handlers_["TfrmPagePreview"] = [&](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
        return int(QDialog::Accepted);
    };
    form.btnPreview->click();
    EXPECT_EQ(proposed, (std::vector<std::string>{(output / "Payslip.pdf").string(),
                                                  (output / "Payslip Preview.pdf").string()}));
}

TEST_F(PayslipForms, PdfsAfterTheOptionsDialogWriteAMergedFile) {
    TfrmPayOpt form(session());
    const fs::path folder = week_.demo.folder().parent_path() / "Payslips";
    handlers_["TfrmPDF_PayslipOpts"] = [&](QDialog& d) {
        auto& opts = static_cast<TfrmPDF_PayslipOpts&>(d);
        EXPECT_TRUE(opts.chkMerge->isChecked()) << "merging is the default";
        EXPECT_FALSE(opts.chkIndividual->isChecked());
        EXPECT_TRUE(opts.edtFileName->text().isEmpty());
        tvtest::SaveCheckedPng(d, TV_OUTPUT_UI_PNG_DIR, "payslip_pdf_options.png");
        opts.edtFolder->setText(QString::fromStdString(folder.string()));
        opts.edtFileName->setText("Week 1");
        opts.SavePdfOptions();
        return d.result();
    };
    prompts_.answer(PromptButton::Ok);
    form.btnPDFs->click();
    ASSERT_EQ(prompts_.shown().size(), 1u);
    EXPECT_EQ(prompts_.shown()[0].text,
              "2 payslips output to \r\n" + (folder / "Week 1.pdf").string());
    EXPECT_EQ(PdfPageCount(ReadFile(folder / "Week 1.pdf")), 2);

    // The name typed without an extension shows with ".pdf" next time.
    TfrmPDF_PayslipOpts again(week_.demo.folder());
    EXPECT_EQ(again.edtFileName->text(), "Week 1.pdf");
    EXPECT_EQ(again.edtFolder->text().toStdString(), folder.string());
}

// Records what the selection count reads while the run's outcome is told.
class CountAtMessage : public Prompter {
public:
    explicit CountAtMessage(const QLabel& count) : count_(count) {}
    std::vector<QString> seen;

protected:
    PromptButton showMessage(const Prompt&) override {
        seen.push_back(count_.text());
        return PromptButton::Ok;
    }
    std::optional<fs::path> showChooser(const Prompt&) override { return std::nullopt; }

private:
    const QLabel& count_;
};

TEST_F(PayslipForms, TheSelectedCountFollowsTheTicksARunCleared) {
    TfrmPayOpt form(session());
    ASSERT_EQ(form.lblCount->text(), "2 selected");
    handlers_["TfrmPDF_PayslipOpts"] = [&](QDialog& d) {
        auto& opts = static_cast<TfrmPDF_PayslipOpts&>(d);
        opts.edtFolder->setText(
            QString::fromStdString((week_.demo.folder().parent_path() / "Payslips").string()));
        opts.edtFileName->setText("Counted");
        opts.SavePdfOptions();
        return d.result();
    };
    CountAtMessage prompter(*form.lblCount);
    ScopedPrompter scope(prompter);
    form.btnPDFs->click();
    ASSERT_EQ(prompter.seen.size(), 1u) << "the outcome is told";
    EXPECT_EQ(prompter.seen[0], "0 selected");
    EXPECT_EQ(form.lblCount->text(), "0 selected");
}

TEST_F(PayslipForms, OneEmployeesPayslipsFromTheEmployeeForm) {
    // A second processed week for employee 1.
    week_.demo.addSheet(2, 1, "01", {{"Basic Pay", "1", "780"}});
    ASSERT_EQ(ProcessPayPeriod(week_.demo.db(), PayRun{0, 2, 1, Date::fromYmd(2025, 1, 10)})
                  .processedCount(),
              1);

    std::vector<std::pair<int, std::string>> asked;
    {
        TfrmEmployee employee(week_.demo.db(), false);
        employee.FormShow(1);
        EXPECT_FALSE(employee.btnPrintPayslips->isEnabled()) << "no command handed in";
        employee.setPrintPayslips(
            [&](int n, const std::string& name) { asked.emplace_back(n, name); });
        EXPECT_TRUE(employee.btnPrintPayslips->isEnabled());
        employee.btnPrintPayslips->click();
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::pair<int, std::string>{1, "Seán Ó Súilleabháin"}));

    TfrmEESelPayslips form(session(), 1, asked[0].second);
    EXPECT_EQ(form.windowTitle(), "Print Payslips: 1 Seán Ó Súilleabháin");
    ASSERT_EQ(form.controller().list().rowCount(), 2);
    EXPECT_EQ(form.lblSelected->text(), "2");
    tvtest::SaveCheckedPng(form, TV_OUTPUT_UI_PNG_DIR, "employee_payslips.png");

    std::vector<QString> weeks;
    handlers_["TfrmPagePreview"] = [&](QDialog& d) {
        EXPECT_EQ(PreviewPages(d), 2);
        return int(QDialog::Accepted);
    };
    form.btnPreview->click();
    EXPECT_EQ(form.controller().ticks().count(), 0);

    // PDF files named by each payment's own pay date.
    form.controller().ticks().selectAll();
    form.refresh();
    const fs::path folder = week_.demo.folder().parent_path() / "EE";
    pdfFilesInto(folder);
    prompts_.answer(PromptButton::Ok);
    form.btnPDF->click();
    EXPECT_TRUE(fs::exists(folder / "Payslip_1_SÓ Súilleabháin_03 Jan 25_1.pdf"));
    EXPECT_TRUE(fs::exists(folder / "Payslip_1_SÓ Súilleabháin_10 Jan 25_2.pdf"));
    const std::string second =
        tvtest::PdfText(folder / "Payslip_1_SÓ Súilleabháin_10 Jan 25_2.pdf").out;
    EXPECT_NE(second.find("Week No: 2"), std::string::npos) << second;
}

// A last name typed with a soft hyphen (pasted from a word processor,
// unseen in every box) names the payslip PDF files as the clerk sees it:
// a file search for "Súilleabháin" missed "Payslip_1_SÓ Súille\u00ADabháin_...pdf".
// The name is typed into the employee form with real keys and saved as
// typed; Print Payslips then writes the files.
TEST_F(PayslipForms, APayslipFileIsNamedAsItsEmployeesNameIsSeen) {
    {
        TfrmEmployee employee(week_.demo.db(), false);
        employee.FormShow(1);
        employee.show();
        QApplication::setActiveWindow(&employee);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&employee));
        auto* last = employee.findChild<QLineEdit*>("LNAME");
        ASSERT_NE(last, nullptr);
        tvtest::retypeText(last, QString::fromUtf8("Ó Súille\u00ADabháin"));
        QTest::mouseClick(employee.findChild<QPushButton*>("btnSave"), Qt::LeftButton);
        EXPECT_EQ(TrimBlanks(week_.demo.employee(1).getString("LNAME")), "Ó Súille\u00ADabháin");
    }
    TfrmEESelPayslips form(session(), 1, "Seán Ó Súilleabháin");
    form.controller().ticks().selectAll();
    form.refresh();
    const fs::path folder = week_.demo.folder().parent_path() / "Named";
    pdfFilesInto(folder);
    prompts_.answer(PromptButton::Ok);
    form.btnPDF->click();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Payslip_1_SÓ Súilleabháin_03 Jan 25_1.pdf"});
}

}  // namespace
