#pragma once
// What the settings form borrows from the rest of the program: the revenue
// connection check, the BIC choice and the IBAN generation of the employee
// records, the time-sheet import set-up, and the table of the alternative SEPA letters.  Those live
// in libraries the settings may not link (they build on the settings), so the composition root
// hands them in.  A missing one leaves its button disabled, with a tooltip saying so.

#include <functional>
#include <string>
#include <utility>

#include "settings/settings_controller.h"

class QWidget;

namespace tv {

struct SettingsFormServices {
    SettingsFormServices() = default;
    // A form given only the connection check, as the revenue tests build it.
    SettingsFormServices(ConnectivityCheck check)  // NOLINT(google-explicit-constructor)
        : connectivityCheck(std::move(check)) {}

    // "Check Connectivity".
    ConnectivityCheck connectivityCheck;
    // The BIC choice: true with the chosen BIC and bank name, the texts
    // untouched otherwise.
    std::function<bool(QWidget* parent, std::string& bic, std::string& bankName)> selectBic;
    // "Generate BIC && IBAN Codes" over the open company; true when its
    // "Update" ran (the stored BIC and IBAN may have changed).
    std::function<bool(QWidget* parent)> generateIbans;
    // "Setup Time Sheet Import": the column set-up of the time-sheet import.
    std::function<void(QWidget* parent)> setupTimeSheetImport;
    // "View": the letters of bank account names that SEPA files replace.
    std::function<void(QWidget* parent)> viewSepaLetters;
};

}  // namespace tv
