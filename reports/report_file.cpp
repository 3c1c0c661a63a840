#include "reports/report_file.h"

#include "platform/diagnostics.h"
#include "platform/file_access.h"

namespace reports {

namespace {
constexpr std::size_t kFlushThreshold = 1 << 16;
}

Report::~Report() { close(); }

void Report::create() {
  close();
  write_failed_ = false;
  file_ = platform::create_for_writing(kReportFile);
  if (file_ == nullptr) {
    platform::report_problem("cannot create \"%s\"; the job runs without writing its report", kReportFile);
  }
}

void Report::close() {
  if (file_ == nullptr) return;
  flush();
  const bool closed = platform::close_file(file_);
  if (!closed && !write_failed_) {
    platform::report_problem("writing \"%s\" failed; the report is incomplete", kReportFile);
  }
  file_ = nullptr;
  pending_.clear();
}

void Report::flush() {
  if (file_ != nullptr && !pending_.empty() && !write_failed_) {
    if (!platform::write_bytes(file_, pending_.data(), pending_.size())) {
      write_failed_ = true;
      platform::report_problem("writing \"%s\" failed; the report is incomplete", kReportFile);
    }
  }
  pending_.clear();
}

Report& Report::text(const char* literal) {
  if (file_ == nullptr) return *this;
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
  if (file_ == nullptr) return *this;
  pending_ += bytes;
  if (pending_.size() >= kFlushThreshold) flush();
  return *this;
}

Report& Report::number(NumberFormat format, double value) {
  if (file_ != nullptr) append_number(pending_, format, value);
  return *this;
}

Report& Report::integer(int value) {
  if (file_ != nullptr) append_integer(pending_, value);
  return *this;
}

}  // namespace reports
