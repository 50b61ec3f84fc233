#pragma once
// The BIC choice TfrmSelBicAndBank ("Select BIC"): the known banks, one
// line each with the BIC and the bank's name; "&Select" hands back the
// BIC and name of the chosen line.  With no line chosen it hands back
// nothing.

#include <QDialog>
#include <string>

class QListWidget;
class QPushButton;

namespace tv {

class TfrmSelBicAndBank : public QDialog {
public:
    explicit TfrmSelBicAndBank(QWidget* parent = nullptr);

    void btnSelectClick();
    const std::string& bic() const { return cBic; }
    const std::string& bankName() const { return cBankName; }

    QListWidget* lstBanks = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    std::string cBic;
    std::string cBankName;
};

}  // namespace tv
