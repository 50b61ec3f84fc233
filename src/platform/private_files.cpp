/*
 * Sets the process file-creation mask to 077 so new files stay owner-only.
 */
#include "platform/private_files.h"

#include <sys/stat.h>

namespace tv {

unsigned KeepNewFilesPrivate() {
    return static_cast<unsigned>(::umask(077));
}

}  // namespace tv
