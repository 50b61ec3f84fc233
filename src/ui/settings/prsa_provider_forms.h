#pragma once
// The PRSA provider dialog TfrmProvDet and the scheme dialog TfrmAddSchm.
//
// What either dialog saves is on file at once: "Save" stores the
// provider, the first "&Add" of a scheme stores a provider being added,
// and a scheme added or deleted is written there and then.  So "Cancel"
// afterwards, of this dialog or of the settings form, keeps the provider
// with its schemes and drops only what was typed since.  A refused text
// puts the focus in the box the message names.

#include <QDialog>
#include <string>

#include "settings/settings_controller.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tv {

class TfrmAddSchm : public QDialog {
    Q_OBJECT
public:
    TfrmAddSchm(SettingsController& controller, QWidget* parent = nullptr);
    // The reference typed, once saved.
    std::string reference() const;

    QLineEdit* edtReference = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void saveClick();
    SettingsController& c_;
};

// Shows TfrmAddSchm; the reference when saved, else "".
std::string AddPrsaScheme(SettingsController& controller, QWidget* parent = nullptr);

class TfrmProvDet : public QDialog {
    Q_OBJECT
public:
    // mode "A" add, "C" change, "V" view; `row` the provider for "C"/"V".
    TfrmProvDet(SettingsController& controller, char mode, int row, QWidget* parent = nullptr);
    ~TfrmProvDet() override;

    int row() const { return row_; }

    QLineEdit* edtID = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtContact = nullptr;
    QLineEdit* edtAdr[4] = {};
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtFax = nullptr;
    QLineEdit* edtEmail = nullptr;
    QGroupBox* grpSchemes = nullptr;
    QListWidget* lstSchemes = nullptr;
    QPushButton* btnAddScheme = nullptr;
    QPushButton* btnDelScheme = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    // Leaving "Provider ID" while adding: false (with the message, the ID
    // cleared) when it is taken.
    bool idLeft();
    void addSchemeClick();
    void deleteSchemeClick();
    void saveClick();

private:
    ProviderRecord typed() const;
    // The box of a PRSAPROV field; nullptr for another name.
    QLineEdit* box(std::string_view field) const;
    void focusRefusedBox();
    void showSchemes();
    SettingsController& c_;
    char mode_;
    int row_;
};

// Shows TfrmProvDet modally; true when it ended with "Save".
bool EditPrsaProvider(SettingsController& controller, char mode, int row,
                      QWidget* parent = nullptr);

}  // namespace tv
