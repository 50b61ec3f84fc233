#pragma once
// A link on a form: underlined text that opens a web page, an e-mail
// address or whatever its owner hands it.  It is one stop of the
// keyboard's round each way, in the order of the form, and opens on
// Return, Enter or Space as well as on a click; its focus shows as a
// frame.
//
// A label's own link navigation would make it two stops for Tab (the
// label, then its link) and keep Shift+Tab going round its one link, and
// a label that opens its links itself cannot be reached by the keyboard
// at all; this link leaves the round to the form.  The second click of a
// double click opens nothing more.
//
//   auto* link = new LinkLabel("Look up a single IBAN", std::string(kIbanLookupPage));
//   auto* status = new LinkLabel("ROS Status", [this] { openStatusPage(); });

#include <QLabel>
#include <functional>
#include <string>

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace tv {

class LinkLabel : public QLabel {
public:
    // A link captioned `caption` that runs `open`; hidden when `open` is
    // empty (there is nothing to open).
    LinkLabel(const QString& caption, std::function<void()> open, QWidget* parent = nullptr);
    // A link to the web page or "mailto:" address `url`, opened the
    // program's way (OpenLink).
    LinkLabel(const QString& caption, const std::string& url, QWidget* parent = nullptr);

    // The text shown, without its markup.
    QString caption() const { return caption_; }

    // Opens the link, as a click, Return, Enter or Space does (linkActivated
    // is said, and the link opens on it).
    void activate();

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    LinkLabel(const QString& caption, const QString& href, std::function<void()> open,
              QWidget* parent);

    QString caption_;
    std::function<void()> open_;
    bool pressed_ = false;
};

}  // namespace tv
