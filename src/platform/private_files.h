#pragma once
// Payroll data is personal data: every folder and file the program makes
// under its data root (tables, indexes, backups, logs, settings, payslips)
// is the user's only, folders 0700 and files 0600.  The program sets its
// file-creation mask once at start, so that every way of making a file
// follows the rule; folders and files that already exist keep their modes.

namespace tv {

// Sets the process's file-creation mask to 077.  Returns the mask it
// replaced.
unsigned KeepNewFilesPrivate();

}  // namespace tv
