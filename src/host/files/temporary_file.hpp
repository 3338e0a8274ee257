#pragma once
// The file an output is written under until it is complete: in the output's
// folder, under a short name of its own (".varlok-XXXXXXXXXX.tmp"), so that
// the output may have any name the folder allows; made exclusively, and
// locked while it is written, so that a later run can tell one that a killed
// run left behind from one that a running copy still writes.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace varlok {

struct TemporaryFile {
  int fd = -1;  // open for writing; -1 when it could not be made
  std::string path;
  int error = 0;  // why it could not be made
};

// `mode` as for open(): the umask applies.
TemporaryFile makeTemporaryFile(const std::filesystem::path& folder, mode_t mode);

// Removes the temporary files in `folder` whose lock nobody holds: those of
// runs that were killed. Where no lock can be taken, nothing is removed.
void removeAbandonedTemporaryFiles(const std::filesystem::path& folder);

}  // namespace varlok
