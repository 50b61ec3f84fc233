#pragma once
// Switches the program sets at start and as each company opens: bilingual
// payslips, developer mode, the preselected pay interval, mid-year start-up
// entries and the form font size, and the command line's request for
// bilingual payslips whatever the company says.  None is saved.
//
// The session holds the one set the program runs with; code that reads or
// sets a switch takes the session (or this object).

namespace tv {

class ProgramSwitches {
public:
    // Bilingual (English and Irish) payslips.
    bool IrishPayslips() const { return irishPayslips_; }
    void SetIrishPayslips(bool on) { irishPayslips_ = on; }

    // The command line asked for bilingual payslips ("GE"): every company
    // opened prints them, whatever its own language setting.
    bool BilingualCommandLine() const { return bilingualCommandLine_; }
    void SetBilingualCommandLine(bool on) { bilingualCommandLine_ = on; }

    // Developer mode; once on it stays on while the program runs.
    bool DeveloperMode() const { return developerMode_; }
    void SwitchOnDeveloperMode() { developerMode_ = true; }

    // Preselected pay interval: 1 weekly, 2 fortnightly, 3 monthly, 0 none.
    int DefaultPayInterval() const { return defaultPayInterval_; }
    void SetDefaultPayInterval(int interval) { defaultPayInterval_ = interval; }

    // Whether the open company allows mid-year start-up entries.
    bool MidYearStartup() const { return midYearStartup_; }
    void SetMidYearStartup(bool allowed) { midYearStartup_ = allowed; }

    // Font size of the main window and main forms; 0 keeps the default.
    int FormFontSize() const { return formFontSize_; }
    void SetFormFontSize(int size) { formFontSize_ = size; }

private:
    bool irishPayslips_ = false;
    bool bilingualCommandLine_ = false;
    bool developerMode_ = false;
    int defaultPayInterval_ = 0;
    bool midYearStartup_ = false;
    int formFontSize_ = 0;
};

}  // namespace tv
