#pragma once
// The enquiry forms: TEnquiryForm "Book Enquiry" (a read-only grid over one
// enquiry book with its range, sort, show/hide, layout, export and print
// buttons), TEnquiryRangeForm "Select Range", TEnqColSelectForm
// "Show/Hide Columns" and TEnquiryPrintForm "Print Current Enquiry".  What
// the enquiry decides lives in EnquiryView and EnquiryLayout; messages and
// file choosers go through the current prompter and dialogs through the
// modal runner, so tests drive every step.
//
// The range dialog starts from the column's own bounds and zero
// suppression: an empty box is no bound, a 0 typed is a bound of zero.
// Dates are typed in date boxes, amounts and whole numbers in number boxes
// that refuse what is no number of their kind.  Enter and the Down arrow
// move to the next box, Up to the previous one (Alt with Down is left to
// the box); on a button Enter presses it, Escape cancels.

#include <QDialog>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "output/enquiry/enquiry_print.h"
#include "output/enquiry/enquiry_view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace tv {

class CompanySession;
class DateBox;
class EnquiryGridModel;

class TEnquiryRangeForm : public QDialog {
public:
    explicit TEnquiryRangeForm(QWidget* parent = nullptr);
    // Shows the dialog for one column; true when confirmed, with the
    // bounds and the tick written back.  A bound that does not suit the
    // column is told and the dialog stays open.
    bool GetColumnRange(const QString& colName, std::string& startRange, std::string& endRange,
                        bool& suppZero, char fType);
    // Fills the boxes without showing the dialog (what GetColumnRange does first).
    void preset(const QString& colName, const std::string& startRange, const std::string& endRange,
                bool suppZero, char fType);

    // Text, amount and whole-number bounds.
    QLineEdit* FromEdit = nullptr;
    QLineEdit* ToEdit = nullptr;
    // Date bounds, in the same places.
    DateBox* FromDate = nullptr;
    DateBox* ToDate = nullptr;
    QCheckBox* ZeroCheckBox = nullptr;
    // "&OK": reads both bounds by the column's type; a bound that is not
    // one is told and the dialog stays.
    void okClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The bound in its box as stored; nullopt (after the message) when it
    // is not one of the column's type.
    std::optional<std::string> readBound(QLineEdit* edit, DateBox* date);
    char type_ = 'C';
    std::string lower_, upper_;
};

class TEnqColSelectForm : public QDialog {
public:
    explicit TEnqColSelectForm(QWidget* parent = nullptr);
    // Shows the captions of the columns, ticked when visible; on OK sets
    // each column's visibility.  True when confirmed.
    bool SelectColumns(EnquiryLayout& layout);
    void fill(const EnquiryLayout& layout);
    QListWidget* ColList = nullptr;
};

class TEnquiryPrintForm : public QDialog {
public:
    TEnquiryPrintForm(EnquiryView& view, const QString& companyName, const QString& rptName,
                      QWidget* parent = nullptr);
    // The report the choices give (what "&Display" previews).
    EnquiryPrint build() const;
    // Builds and previews; "Nothing found to report !" when no record.
    void DisplayButtonClick();
    QString title() const;

    QComboBox* TotalCombo = nullptr;
    QComboBox* SubTotDesc = nullptr;
    QLineEdit* EditRptTitle = nullptr;
    QCheckBox* TotalsCheckBox = nullptr;
    QLabel* StatusBar = nullptr;

private:
    EnquiryView& view_;
    QString companyName_;
    std::vector<int> subCols_, descCols_;
};

class TEnquiryForm : public QDialog {
public:
    TEnquiryForm(xbase::Database& db, const QString& companyName,
                 const std::filesystem::path& layoutFolder, QWidget* parent = nullptr);
    ~TEnquiryForm() override;
    // Sets the book up and shows the form modally.
    void EnquireBook(int book);
    // Sets the book up without showing it.
    void openBook(int book);

    EnquiryView& view() { return *view_; }
    // The column that holds the grid's focus.
    int focusedColumn() const;
    void focusColumn(int col);

    void RangeButtonClick();
    void ClearButtonClick();
    void HideButtonClick();
    void Addtosort1Click();
    void Clearfromsortkey1Click();
    void HideColumnClick();
    void SaveButtonClick();
    void LoadButtonClick();
    void ExportEnqGrid();
    void PrintButtonClick();

    QTableView* EnqGrid = nullptr;
    QPushButton* PrintButton = nullptr;
    QLabel* HeadingText = nullptr;
    QLabel* StatusBar = nullptr;
    QString RptName;

protected:
    // Coming back to the form (after a dialog, another window) reads the
    // records again, so the grid shows current data.
    bool event(QEvent* e) override;

private:
    void applyChanges();
    void CheckVisibilityOfColumns();

    xbase::Database& db_;
    QString companyName_;
    std::filesystem::path layoutFolder_;
    std::unique_ptr<EnquiryView> view_;
    EnquiryGridModel* model_ = nullptr;
    int forcedColumn_ = -1;
};

// Opens the enquiry on book `book2Enquire` of the session's company.
void ShowBookEnquiry(CompanySession& session, int book2Enquire, QWidget* parent = nullptr);

// The folder of saved layouts ("Enquiry" under the data root).
std::filesystem::path EnquiryLayoutFolder();

}  // namespace tv
