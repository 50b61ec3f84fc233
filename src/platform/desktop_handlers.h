#pragma once
// Whether the desktop can open a link: a web page in a browser, a "mailto:"
// address in an e-mail program.  The desktop's own tools (xdg-open,
// xdg-email) are started without waiting for them, so a computer with no
// browser or e-mail program set up would fail silently afterwards; these
// checks find that out before, so that the user can be told.

#include <string>
#include <string_view>

namespace tv {

// Why a link of the scheme ("https", "http", "mailto") cannot be opened on
// this desktop; "" when it can.  A scheme can be opened when the desktop's
// opener is installed and a program is set up for it (the default handler
// that xdg-mime reports); for web pages also the $BROWSER variable or a
// well-known browser on the PATH will do, as xdg-open itself falls back to
// them.
std::string DesktopHandlerProblem(std::string_view scheme);

// What the user is told when a link cannot be opened, with what to do.
std::string LinkFailureText(std::string_view url, std::string_view why);

}  // namespace tv
