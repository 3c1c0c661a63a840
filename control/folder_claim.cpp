#include "control/folder_claim.h"

#include "control/flag_file.h"
#include "input/optimised_prescription.h"
#include "platform/diagnostics.h"
#include "platform/folder_lock.h"
#include "platform/replacing_file.h"
#include "platform/working_directory.h"
#include "reports/report_file.h"

namespace control {

int claim_working_folder() {
  const char* reason = "";
  switch (platform::lock_working_folder(&reason)) {
    case platform::FolderLock::Taken: break;
    case platform::FolderLock::HeldByOther:
      platform::report_problem(
          "the folder \"%s\" is served by another lens-engine or lens-run (it holds \"%s\"); "
          "nothing is done",
          platform::current_folder().c_str(), platform::kLockFile);
      return kFolderBusyStatus;
    case platform::FolderLock::Unavailable:
      platform::report_problem("cannot lock \"%s\" in \"%s\": %s; the folder is served without the lock",
                               platform::kLockFile, platform::current_folder().c_str(), reason);
      return -1;  // nothing there to clean either: a temporary is removed only under the lock
  }
  platform::remove_stale_temporary(reports::kReportFile);
  platform::remove_stale_temporary(kFlagFile);
  platform::remove_stale_temporary(input::kOptimisedPrescriptionFile);
  return -1;
}

}  // namespace control
