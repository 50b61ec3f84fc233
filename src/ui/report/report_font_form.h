#pragma once
// TReportFontForm, "Report Font Selection": the five report fonts, each on
// a sample panel with its name, "Size: " and a "Change" button, and the
// check box "Dot Matrix Fonts Only ?".  A font chosen with "Change" takes
// effect at once, in whole points as it is stored; closing, by "Close",
// Return, Esc or the window's close button, asks "Save Changes? ": Yes
// also takes the check box into the dot-matrix option, No leaves the
// option as it was (the fonts already chosen stay), Cancel goes back to
// the dialog.

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

#include "output/report/report_fonts.h"

class QCheckBox;
class QLabel;

namespace tv {

class Prompter;

class TReportFontForm : public QDialog {
public:
    // Chooses a font starting from `current`; `fixedPitchOnly` for the
    // detail font.  nullopt when cancelled.  The default is the font
    // dialog.
    using FontChooser =
        std::function<std::optional<FontSpec>(const FontSpec& current, bool fixedPitchOnly)>;

    TReportFontForm(ReportFonts& fonts, Prompter& prompter, FontChooser chooser = {},
                    QWidget* parent = nullptr);
    // "Change" on line 0 to 4 (heading 1, 2, 3, detail, date-time).
    void changeClick(int line);
    void closeClick();
    // Esc, or the window closed: as "Close".
    void reject() override;

private:
    FontSpec& fontOf(int line);
    void refresh();

    ReportFonts& fonts_;
    Prompter& prompter_;
    FontChooser chooser_;
    std::array<QLabel*, 5> samples_{}, names_{}, sizes_{}, styles_{};
    QCheckBox* dotMatrix_ = nullptr;
};

}  // namespace tv
