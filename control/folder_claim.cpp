#include "control/folder_claim.h"

#include "platform/diagnostics.h"
#include "platform/folder_lock.h"
#include "platform/replacing_file.h"
#include "platform/working_directory.h"

namespace control {

namespace {

// True when a file can be created in the working folder: a temporary of
// this process (of a name that nothing else uses), removed at once.
bool folder_takes_new_files() {
  platform::ReplacingFile probe(platform::Sync::File);
  const bool opened = probe.open("lens-engine.probe");
  probe.discard();
  return opened;
}

}  // namespace

int claim_working_folder() {
  platform::remember_working_folder();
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
      if (folder_takes_new_files()) {
        platform::report_problem("cannot lock \"%s\" in \"%s\": %s; nothing is done (another engine could write there)",
                                 platform::kLockFile, platform::current_folder().c_str(), reason);
        return kFolderBusyStatus;
      }
      platform::report_problem(
          "cannot lock \"%s\" in \"%s\": %s; the folder is served without the lock (nothing can be written there)",
          platform::kLockFile, platform::current_folder().c_str(), reason);
      return -1;  // nothing there to clean either: a temporary is removed only under the lock
  }
  // Every file written whole in the folder ("OUT_M.xls", "flag.txt",
  // "OUT_FM.txt", the pictures): their temporaries share one form.
  platform::remove_stale_temporaries();
  return -1;
}

void release_working_folder() { platform::release_working_folder(); }

}  // namespace control
