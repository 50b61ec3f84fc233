#pragma once
// TSubmissionAdj, "Adjustment Payment Submissions": the employees in a
// grid with their pending adjustments, and below it the current row's
// PRSI classes and weeks, gross pay figures and PRSI paid, current and
// adjusted.  "Edit" opens the adjustment boxes for the current row,
// "Clear Adjustments" empties it, "Save Adjustments" stores every row.
// The decisions are AdjustmentEntry's; the form only shows them and hands
// it what is typed.

#include <QDialog>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "data/company_session.h"
#include "revenue/submission/adjustment_entry.h"

class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tv {

class ClientDataSetModel;

class TSubmissionAdj : public QDialog {
    Q_OBJECT
public:
    // `entry` is loaded and outlives the form.
    explicit TSubmissionAdj(AdjustmentEntry& entry, QWidget* parent = nullptr);
    ~TSubmissionAdj() override;

    void brnEditClick();
    void btnClearClick();
    void btnSaveClick();
    void btnCancelClick();
    // Makes the grid row at `row` (a position in the grid's order) current.
    void selectRow(int row);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A box bound to one field of the current row.
    struct Box {
        QLineEdit* edit = nullptr;
        std::string field;
        enum Kind { Text, Weeks, Class, Amount } kind = Text;
        int period = 0;
    };
    // The boxes of the lower part, each building one group in tab order:
    // the PRSI classes and weeks (current and adjustment), the gross pay
    // adjustments and the PRSI paid.
    void buildPrsiWeeks(QHBoxLayout* lower);
    void buildGrossAdjustments(QHBoxLayout* lower);
    void buildPrsiPaid(QHBoxLayout* lower);
    QLineEdit* addBox(const char* name, std::string_view field, Box::Kind kind, int period = 0);
    // False when the box's text was refused.
    bool boxExit(const Box& box);
    void rowChanged();
    // What `box` shows of the current row.
    QString rowText(const Box& box) const;
    void showRow();
    // A box of the row being edited holds text it has not taken.
    bool typedNotTaken() const;
    void showState();

    AdjustmentEntry& entry_;
    ClientDataSetModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    std::vector<Box> boxes_;
    QGroupBox* adjustments_ = nullptr;
    QGroupBox* grossAdjustments_ = nullptr;
    std::array<QLineEdit*, 2> prsiAdjustments_{};
    QLineEdit* firstWeeks_ = nullptr;
    QLineEdit* note_ = nullptr;
    QLineEdit* total_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool showing_ = false;  // the boxes are being filled from the row
};

// Loads the adjustments of the session's company and shows the form
// modally.
void ShowAdjustmentSubmissions(CompanySession& session, QWidget* parent);

}  // namespace tv
