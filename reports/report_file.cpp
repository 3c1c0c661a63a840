/*
 * Gathers report text in memory, hands it to a replacing file once 64 KiB has collected, and
 * settles the outcome on closing. The appenders fill one buffer, which flush empties; close
 * flushes the rest, then commits or discards. After a failed open or write the appenders do
 * nothing, so callers can write on without checking.
 */
#include "reports/report_file.h"

#include "platform/diagnostics.h"
#include "platform/job_interruption.h"

namespace reports {

namespace {
constexpr std::size_t kFlushThreshold = 1 << 16;
long long written_count = 0;
}  // namespace

long long reports_written() { return written_count; }

// A job that returns early ends here too, and what it wrote is committed unless the job was
// stopped.
Report::~Report() { close(); }

void Report::create() {
  close();
  write_failed_ = false;
  // A large previous report is freed after the answer, not by the rename.
  file_.set_previous_aside();
  if (!file_.open(kReportFile)) {
    platform::report_problem("cannot create \"%s\": %s; the job runs without writing its report", kReportFile,
                             file_.reason());
  }
}

void Report::close() {
  if (!file_.is_open()) return;
  flush();
  pending_.clear();
  if (platform::job_was_stopped()) {
    file_.discard();
  } else if (file_.commit()) {
    ++written_count;
  } else {
    platform::report_problem("cannot write \"%s\": %s; the previous report is kept", kReportFile, file_.reason());
  }
}

void Report::flush() {
  if (writing() && !pending_.empty() && !file_.write(pending_.data(), pending_.size())) write_failed_ = true;
  // Cleared even when the write failed, so text that is dropped does not pile up.
  pending_.clear();
}

Report& Report::text(const char* literal) {
  if (!writing()) return *this;
  for (const char* p = literal; *p != '\0'; ++p) {
    if (*p == '\n') {
      pending_ += "\r\n";
    } else {
      pending_ += *p;
    }
  }
  if (pending_.size() >= kFlushThreshold) flush();
  return *this;
}

Report& Report::file_text(const std::string& bytes) {
  if (!writing()) return *this;
  pending_ += bytes;
  if (pending_.size() >= kFlushThreshold) flush();
  return *this;
}

Report& Report::number(NumberFormat format, double value) {
  // The size is not tested here; the next text or file_text call, such as a tab, does that.
  if (writing()) append_number(pending_, format, value);
  return *this;
}

Report& Report::integer(int value) {
  if (writing()) append_integer(pending_, value);
  return *this;
}

}  // namespace reports
