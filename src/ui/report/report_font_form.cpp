/*
 * Builds and drives the report font dialog. Its five rows, each a sample label, name, size and
 * style labels and a Change button, map by index 0 to 4 onto the five FontSpec members of the
 * ReportFonts passed in. Change runs the font chooser, rounds the result to whole points, writes
 * it straight into that ReportFonts and then redraws every row from it. Closing asks whether to
 * save, and only Yes copies the dot-matrix tick back; by then the fonts themselves are already
 * changed.
 */
#include "ui/report/report_font_form.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "output/report/text_metrics.h"
#include "platform/prompts.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"

namespace tv {

namespace {

// These three arrays are read together by row index, so a row's panel name, button name and title
// must stay at the same position in each.
constexpr std::array<const char*, 5> kSamples = {"H1Panel", "H2Panel", "H3Panel", "H4Panel",
                                                 "DateTimePanel"};
constexpr std::array<const char*, 5> kButtons = {"H1Button", "H2Button", "H3Button", "H4Button",
                                                 "DateTimeButton"};
constexpr std::array<const char*, 5> kTitles = {"Heading 1", "Heading 2", "Heading 3", "Detail",
                                                "Date and Time"};

// The dialog starts on the current font and copies back only the family, the size and three style
// flags. Every other FontSpec field, colour among them, is kept from `current`.
std::optional<FontSpec> ChooseWithDialog(const FontSpec& current, bool fixedPitchOnly) {
    QFontDialog dialog(ReportFont(current));
    dialog.setObjectName("FontDialog1");
    // With this option the dialog lists only monospaced families.
    if (fixedPitchOnly) dialog.setOption(QFontDialog::MonospacedFonts, true);
    if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    FontSpec fontSpec = current;
    fontSpec.family = chosen.family();
    fontSpec.pointSize = chosen.pointSizeF();
    fontSpec.bold = chosen.bold();
    fontSpec.italic = chosen.italic();
    fontSpec.underline = chosen.underline();
    return fontSpec;
}

}  // namespace

TReportFontForm::TReportFontForm(ReportFonts& fonts, Prompter& prompter, FontChooser chooser,
                                 QWidget* parent)
    : QDialog(parent),
      fonts_(fonts),
      prompter_(prompter),
      chooser_(chooser ? std::move(chooser) : FontChooser(ChooseWithDialog)) {
    setObjectName("TReportFontForm");
    setWindowTitle("Report Font Selection");
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 5; ++i) {
        const auto at = static_cast<std::size_t>(i);
        auto* sample = new QLabel(QString::fromLatin1(kTitles[at]));
        sample->setObjectName(QString::fromLatin1(kSamples[at]));
        sample->setFrameShape(QFrame::Panel);
        sample->setFrameShadow(QFrame::Sunken);
        sample->setMinimumSize(260, 40);
        samples_[at] = sample;
        names_[at] = new QLabel;
        names_[at]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        sizes_[at] = new QLabel;
        sizes_[at]->setObjectName(QStringLiteral("lblSize%1").arg(i + 1));
        styles_[at] = new QLabel;
        styles_[at]->setObjectName(QStringLiteral("lblStyle%1").arg(i + 1));
        auto* change = new QPushButton("Change");
        change->setObjectName(QString::fromLatin1(kButtons[at]));
        // i is captured by value, so each button keeps its own row.
        GuardedConnect(change, &QPushButton::clicked, this, [this, i] { changeClick(i); });
        grid->addWidget(sample, i, 0);
        grid->addWidget(names_[at], i, 1);
        grid->addWidget(sizes_[at], i, 2);
        grid->addWidget(styles_[at], i, 3);
        grid->addWidget(change, i, 4);
    }
    dotMatrix_ = new QCheckBox("Dot Matrix Fonts Only ?");
    dotMatrix_->setObjectName("DotMatrixCheckBox");
    // The tick starts from the stored option and goes back into it only on Yes in closeClick.
    dotMatrix_->setChecked(fonts_.dotMatrix);
    grid->addWidget(dotMatrix_, 5, 0, 1, 3);
    auto* close = new QPushButton("Cl&ose");
    close->setObjectName("CloseButton");
    close->setDefault(true);
    GuardedConnect(close, &QPushButton::clicked, this, [this] { closeClick(); });
    grid->addWidget(close, 5, 4);
    // Fills every row once before the dialog is shown; after that, only changeClick refreshes
    // them.
    refresh();
}

// Any line outside 0 to 3 gives the date-time font. changeClick checks the range before calling
// here, so 5 or -1 never reach it from there.
FontSpec& TReportFontForm::fontOf(int line) {
    switch (line) {
        case 0:
            return fonts_.heading1;
        case 1:
            return fonts_.heading2;
        case 2:
            return fonts_.heading3;
        case 3:
            return fonts_.detail;
        default:
            return fonts_.dateTime;
    }
}

void TReportFontForm::refresh() {
    for (int i = 0; i < 5; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const FontSpec& f = fontOf(i);
        QFont font = ReportFont(f);
        samples_[at]->setFont(font);
        QPalette palette = samples_[at]->palette();
        // The colour lives in the spec as an ARGB value rather than in the QFont, so it is set on
        // the label's palette.
        palette.setColor(QPalette::WindowText, QColor::fromRgba(f.color));
        samples_[at]->setPalette(palette);
        names_[at]->setText(f.family);
        // QString::number drops a zero fraction, so a size of 10.0 shows as "Size: 10".
        sizes_[at]->setText(QStringLiteral("Size: ") + QString::number(f.pointSize));
    }
}

void TReportFontForm::changeClick(int line) {
    if (line < 0 || line > 4) return;
    // The detail lines are laid out in fixed columns: only fixed-pitch
    // families are offered for them.
    std::optional<FontSpec> chosen = chooser_(fontOf(line), line == 3);
    if (!chosen) return;
    // The fonts are kept in whole points: what the report shows now is what
    // it shows again after the fonts have been stored and read back.
    chosen->pointSize = WholePoints(chosen->pointSize);
    // The spec is written straight into the caller's ReportFonts, so answering No at close does
    // not undo it.
    fontOf(line) = *chosen;
    refresh();
}

void TReportFontForm::closeClick() {
    switch (prompter_.yesNoCancel("Save Changes? ")) {
        case PromptButton::Yes:
            fonts_.dotMatrix = dotMatrix_->isChecked();
            break;
        case PromptButton::No:
            break;
        default:
            return;  // back to the dialog, the tick as it is
    }
    // accept ends the dialog without passing through reject, which would ask the question again.
    accept();
}

void TReportFontForm::reject() {
    // Esc and the window's close button ask as "Close" does, so that the
    // tick is never dropped without a word.
    closeClick();
}

}  // namespace tv
