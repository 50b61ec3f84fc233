#pragma once
// The employee search TfrmSearchFor ("Search for.."): the company's
// employees in a list ordered by last name, incremental search by first
// name, last name or PPSN, each box completing the typed text with the
// value found, and the chosen employee's number handed back.

#include <QDialog>
#include <optional>
#include <string_view>

#include "data/client_dataset.h"
#include "platform/xbase/xbase.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace tv {

class ClientDataSetModel;

class TfrmSearchFor : public QDialog {
public:
    explicit TfrmSearchFor(xbase::Database& db, QWidget* parent = nullptr);
    ~TfrmSearchFor() override;

    // The number of the row chosen with OK; nothing before, or when the
    // list was empty.
    std::optional<int> chosen() const { return FEmplNo; }
    int currentRow() const;
    void btnOkClick();

    QTableView* dgEmployees = nullptr;
    QLineEdit* IncSrchFirstName = nullptr;
    QLineEdit* IncSearchLastName = nullptr;
    QLineEdit* incSearchPPSN = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // Notes whether the key pressed in a search box deletes text.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Moves to the first row whose column begins with `text`; with
    // `complete` the box shows that row's value after what was typed.
    void search(QLineEdit* edit, std::string_view field, const QString& text, bool complete);
    void moveRow(int delta);
    ClientDataSet list_;
    ClientDataSetModel* model_ = nullptr;
    std::optional<int> FEmplNo;
    bool deleting_ = false;
};

}  // namespace tv
