#pragma once
// The shared yes/no confirmation window.  Callers ask through AskConfirm or
// AskConfirmCaption, which go through the prompt service: on screen the
// service shows this form (ShowConfirmationForm), in tests a scripted
// prompter answers.

#include <QDialog>
#include <string>
#include <string_view>

#include "platform/prompts.h"

class QLabel;
class QPushButton;
class QWidget;

namespace tv {

class TConfirmationForm : public QDialog {
    Q_OBJECT
public:
    // Layout of the form, in pixels.
    static constexpr int kDesignWidth = 376;
    static constexpr int kDesignHeight = 136;
    static constexpr int kLabelLeft = 63;
    static constexpr int kLabelTop = 16;
    static constexpr int kTallLabel = 63;  // a label higher than this grows the form
    static constexpr int kGrowth = 40;
    static constexpr int kButtonPanelHeight = 41;
    static constexpr int kCaptionedHeight = 204;  // height used by AskConfirmCaption
    static constexpr int kTitleBarRoom = 96;      // the title bar's icon and buttons

    explicit TConfirmationForm(QWidget* parent = nullptr);

    // Sets the text, the caption (when not blank) and the default answer,
    // sizes the form, shows it modally; true only when closed with Yes.
    bool Confirm(std::string_view caption, std::string_view message, bool defaultNo);
    // Everything Confirm does before showing the form.
    void Prepare(std::string_view caption, std::string_view message, bool defaultNo);

    QLabel* ConfirmLabel = nullptr;
    QLabel* QuestionImage = nullptr;
    QWidget* ButtonPanel = nullptr;
    QPushButton* YesButton = nullptr;
    QPushButton* NoButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutControls();
};

// Creates the form, asks with a blank caption, frees it.  Goes through the
// current prompter.
bool AskConfirm(std::string_view message, bool defaultNo);
// As AskConfirm, with a caption and the taller form.
bool AskConfirmCaption(std::string_view caption, std::string_view message, bool defaultNo);

// Shows a confirmation prompt in a TConfirmationForm; the confirmation
// dialog the program hands to its QtPrompter.
bool ShowConfirmationForm(const Prompt& prompt);

}  // namespace tv
