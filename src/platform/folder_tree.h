#pragma once
// Removing a folder with everything in it, safely.

#include <string>

namespace tv {

class Prompter;

// Removes a folder with its whole content.  The folder must be an existing,
// absolute path that is not a symbolic link, the root, the user's home
// folder or a folder holding it.  Symbolic links inside are removed as
// links, never followed.  The process's current folder is not changed.
// On failure or refusal shows the warning "Cannot remove directory " + the
// path through `prompter` and returns false.
bool DeleteFolderTree(const std::string& folder, Prompter& prompter);
// The test DeleteFolderTree makes before it touches anything.
bool IsSafeFolderTreeTarget(const std::string& folder);

}  // namespace tv
