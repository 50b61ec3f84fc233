#pragma once
// The PRSA provider dialog TfrmProvDet and the scheme dialog TfrmAddSchm.
//
// The provider dialog is all or nothing: the schemes added and deleted in
// it are held with the provider's texts until "Save", which stores them
// together at once; "Cancel", Esc or closing the window leaves the tables
// as they were, so a provider being added leaves no record, nor any
// scheme.  The first "&Add" of a scheme fixes the ID of a provider being
// added (it must be free), as its schemes are filed under it.  What
// "Save" stored stays when the settings form is cancelled afterwards.
// Return and Enter move to the next control, as in the settings form:
// no button of the dialog is pressed by them.  A refused text puts the
// focus in the box the message names.

#include <QDialog>
#include <string>

#include "settings/settings_controller.h"

class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tv {

class TfrmAddSchm : public QDialog {
    Q_OBJECT
public:
    // `pending`: what the provider's dialog holds unsaved, so that a
    // reference added there is taken and one deleted there is free.
    TfrmAddSchm(SettingsController& controller, SchemeEdits pending = {},
                QWidget* parent = nullptr);
    // The reference saved, in capitals; "" until then.
    std::string reference() const { return reference_; }

    QLineEdit* edtReference = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void saveClick();
    SettingsController& c_;
    SchemeEdits pending_;
    std::string reference_;
};

// Shows TfrmAddSchm; the reference when saved, else "".
std::string AddPrsaScheme(SettingsController& controller, const SchemeEdits& pending,
                          QWidget* parent = nullptr);

class TfrmProvDet : public QDialog {
    Q_OBJECT
public:
    // mode "A" add, "C" change, "V" view; `row` the provider for "C"/"V".
    TfrmProvDet(SettingsController& controller, char mode, int row, QWidget* parent = nullptr);
    ~TfrmProvDet() override;

    int row() const { return row_; }
    // The schemes added and deleted since the dialog opened, unsaved.
    const SchemeEdits& pendingSchemes() const { return pending_; }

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

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ProviderRecord typed() const;
    // The box of a PRSAPROV field; nullptr for another name.
    QLineEdit* box(std::string_view field) const;
    void focusRefusedBox();
    void showSchemes();
    SettingsController& c_;
    char mode_;
    int row_;
    SchemeEdits pending_;
};

// Shows TfrmProvDet modally; true when it ended with "Save".
bool EditPrsaProvider(SettingsController& controller, char mode, int row,
                      QWidget* parent = nullptr);

}  // namespace tv
