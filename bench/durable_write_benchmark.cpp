// What syncing a report before its rename costs: a large report (100 MB by
// default) written by rename as the engine writes it (the file synced, then
// renamed, then the folder synced), against the same bytes written and
// renamed without a sync. Prints the times, the synced write's time from its
// last write to the end of the rename, and the ratio; asserts nothing.
//
//   bench_durable_write_benchmark [FOLDER [MEGABYTES]]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/replacing_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The whole write, and in `commit` the part from the last write to the
// rename's end (the sync, the rename, the folder's sync).
double synced_write(const std::string& block, int blocks, double& commit) {
  const Clock::time_point start = Clock::now();
  platform::ReplacingFile file;
  file.open("OUT_M.xls");
  for (int i = 0; i < blocks; ++i) file.write(block.data(), block.size());
  const Clock::time_point written = Clock::now();
  file.commit();
  commit += milliseconds_since(written);
  return milliseconds_since(start);
}

double unsynced_write(const std::string& block, int blocks) {
  const Clock::time_point start = Clock::now();
  std::FILE* file = std::fopen("OUT_M.xls.plain", "wb");
  for (int i = 0; i < blocks; ++i) std::fwrite(block.data(), 1, block.size(), file);
  std::fclose(file);
  std::rename("OUT_M.xls.plain", "OUT_M.xls");
  return milliseconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1])
                                                : std::filesystem::temp_directory_path() / "lens-durable-write";
  const int megabytes = argc > 2 ? std::atoi(argv[2]) : 100;
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  const std::string block(1 << 20, 'x');
  constexpr int kRounds = 3;
  double synced = 0;
  double commit = 0;
  double unsynced = 0;
  for (int round = 0; round < kRounds; ++round) {
    unsynced += unsynced_write(block, megabytes);
    synced += synced_write(block, megabytes, commit);
  }
  std::printf(
      "%d MB report, mean of %d: synced %.1f ms (from the last write to the rename's end %.1f ms), not synced "
      "%.1f ms, ratio %.2f\n",
      megabytes, kRounds, synced / kRounds, commit / kRounds, unsynced / kRounds, synced / unsynced);
  std::filesystem::current_path(folder.parent_path());
  std::filesystem::remove_all(folder);
  return 0;
}
