#pragma once
// The one way output files are written: into a temporary file in the
// target's folder, flushed to the disk, then renamed over the target.  A
// reader sees the old file or the whole new one, never a part; a failure
// leaves the old file as it was and no temporary file behind.
//
// The temporary file is created readable by its owner only, and the
// target takes that over: payslips and payroll files are personal data.

#include <filesystem>
#include <string>
#include <string_view>

namespace tv {

// Writes `bytes` as the file `target` (replacing it); false with a reason
// in `problem` when it fails.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* problem = nullptr);

// Appends `bytes` to the file's present content (or creates it), writing
// the result as above.
bool AppendFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                          std::string* problem = nullptr);

// Removes the temporary files that writes of `extension` files (".pdf")
// left in `folder` when the program was killed part-way: hidden files of
// this user named "." + target name + "." + six letters or digits.  Such a
// file may hold a whole payslip, so a run clears them before it writes.
// The number removed; folders and other files are not touched.
int RemoveStaleTempFiles(const std::filesystem::path& folder, std::string_view extension);

}  // namespace tv
