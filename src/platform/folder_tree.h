#pragma once
// Removing a folder with everything in it, safely and all at once as far
// as its place is concerned.
//
// A folder is first renamed aside within its parent folder, in one step,
// and only then emptied and removed.  A process stopped at any point
// therefore leaves the folder whole where it was, or gone from there:
// never a folder holding part of what it held.  What a stopped (or
// failed) removal leaves under the aside name is found by
// FolderTreeLeftovers and cleared by RemoveFolderTreeLeftover.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Prompter;

// The names folders are renamed to for their removal begin with this
// (followed by the folder's own name, and a number when that is taken).
// A folder so named is only ever what is left of a removal.
inline constexpr std::string_view kFolderAsidePrefix = ".removing-";

enum class FolderRemoval {
    Kept,       // refused, or it could not be moved aside: nothing in it was deleted
    Removed,    // gone with everything in it
    LeftAside,  // gone from its place, but part of it stays under the aside name
};

// Removes a folder with its whole content.  The folder must be an existing,
// absolute path that is not a symbolic link, the root, the user's home
// folder or a folder holding it.  It is renamed aside within its parent
// (an existing entry is never replaced), then emptied and removed;
// symbolic links inside are removed as links, never followed.  The
// process's current folder is not changed.
// Kept: the warning "Cannot remove directory " + the path, followed by
// why when the folder could not be moved aside.  LeftAside: the warning
// "Cannot remove directory " + the aside folder, with why and what it is,
// begun by `goneText` and a blank line when one is given: the owner's one
// message for a folder that is gone from its place all the same.
FolderRemoval DeleteFolderTree(const std::string& folder, Prompter& prompter,
                               std::string_view goneText = {});
// The test DeleteFolderTree makes before it touches anything.
bool IsSafeFolderTreeTarget(const std::string& folder);

// The folders directly in `parent` that removals left aside (links and
// files of such a name are not theirs and are never listed), in name order.
std::vector<std::filesystem::path> FolderTreeLeftovers(const std::filesystem::path& parent);
// Removes one of them with everything in it, without a message; true when
// it is gone.  Anything but a folder named as a removal's leftover is
// refused (false).
bool RemoveFolderTreeLeftover(const std::filesystem::path& aside);

namespace detail {
// Called before each step of a removal (the move aside, then each entry
// and the folder itself); null in the program.  Tests stop the process
// there.
extern void (*g_folderTreeStepHook)();
}  // namespace detail

}  // namespace tv
