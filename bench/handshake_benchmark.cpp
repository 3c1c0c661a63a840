// The answer time of the flag handshake for a tiny job (job 1 on one plane,
// well under a millisecond of work): from writing "1" in "flag.txt" to
// reading "2" there. The flag is truncated and rewritten in place, as the
// front end's workbook does, so the engine may see it empty first. The
// command loop runs in this process on a thread, in a scratch folder, once
// waiting for change notifications and once sleeping whole periods of a
// second, as it does where notifications do not work. Prints the median,
// mean and worst answer of each way, of the job alone (what command "1"
// runs, timed by itself), and the ratios of poll to notification.
//
// A polling loop's answer depends on where in its period the request falls,
// so the requests are written at moments spread evenly over the period after
// the previous answer (one written just after an answer waits almost the
// whole period). The notification side spreads its requests over 20 ms.
//
//   bench_handshake_benchmark [--exchanges N] [--poll-exchanges M]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "control/command_loop.h"
#include "control/job_dispatch.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A prescription with one plane and one ray: job 1 on it writes a short
// report.
constexpr char kOnePlaneJob1[] =
    "1\r\n\r\n\t\t1\r\n\t\t1\r\n\t\t1\r\n\t\t0\r\n\t\t0\r\n\t\t0\r\n\t\t0\r\n\t\t0\r\n\r\n\r\n"
    "\t2\r\n\t1\t\t0\t0\r\n\r\n\t\t\t\t\t\t\t\t587.6\r\n\t\t\t\t\t\t\t\t1\r\n"
    "0\t0\t0\t10\t0\t0\t\t0\t1\r\n1\t0\t0\t0\t0\t0\t\t0\t1\r\n";

constexpr double kAnswerTimeoutSeconds = 5;

Clock::duration seconds(double value) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}

void write_file(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The first character of the flag, 0 when it is missing or empty.
char read_flag() {
  std::ifstream in("flag.txt", std::ios::binary);
  const int c = in.get();
  return c == std::char_traits<char>::eof() ? 0 : static_cast<char>(c);
}

// Reads the flag every 50 us until it holds `wanted`; the moment it was seen,
// or nothing after the timeout.
std::optional<Clock::time_point> wait_for_flag(char wanted) {
  const Clock::time_point deadline = Clock::now() + seconds(kAnswerTimeoutSeconds);
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (read_flag() == wanted) return now;
    if (now > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

// A new folder under the system's temporary folder holding the prescription,
// the working folder while the object lives; removed at the end.
class JobFolder {
 public:
  JobFolder() : start_(fs::current_path()) {
    const fs::path base = fs::temp_directory_path();
    const auto tick = Clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const fs::path candidate = base / ("lens-handshake-" + std::to_string(tick) + "-" + std::to_string(attempt));
      if (fs::create_directory(candidate)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("cannot create a scratch folder in " + base.string());
    fs::current_path(path_);
    write_file("IN_FM.txt", kOnePlaneJob1);
  }
  ~JobFolder() {
    std::error_code ignored;
    fs::current_path(start_, ignored);
    fs::remove_all(path_, ignored);
  }
  JobFolder(const JobFolder&) = delete;
  JobFolder& operator=(const JobFolder&) = delete;

 private:
  fs::path start_;
  fs::path path_;
};

struct Way {
  const char* label;
  control::FlagWait wait;
  int exchanges;
  double spread_seconds;  // the requests' moments after the previous answer
};

// The answer times of `way.exchanges` requests, in seconds; empty when an
// answer did not come.
std::vector<double> measure(const Way& way) {
  JobFolder folder;
  std::thread loop([&way] { control::run_command_loop_with_period(control::kPollPeriodMilliseconds, way.wait); });
  std::vector<double> answers;
  std::optional<Clock::time_point> answered = wait_for_flag('0');
  for (int k = 0; answered && k < way.exchanges; ++k) {
    const double delay = way.spread_seconds * (k + 0.5) / way.exchanges;
    std::this_thread::sleep_until(*answered + seconds(delay));
    const Clock::time_point asked = Clock::now();
    write_file("flag.txt", "1");
    answered = wait_for_flag('2');
    if (answered) answers.push_back(std::chrono::duration<double>(*answered - asked).count());
  }
  const bool complete = answered.has_value();
  write_file("flag.txt", "Z");
  loop.join();
  if (!complete) {
    std::fprintf(stderr, "%s: no answer within %.0f s\n", way.label, kAnswerTimeoutSeconds);
    answers.clear();
  }
  return answers;
}

// The times of `runs` runs of the job itself, as command "1" runs it, in
// seconds.
std::vector<double> measure_job_alone(int runs) {
  JobFolder folder;
  std::vector<double> times;
  for (int k = 0; k < runs; ++k) {
    const Clock::time_point start = Clock::now();
    control::run_requested_job();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return times;
}

struct Summary {
  double median, mean, worst;
};

Summary summarise(std::vector<double> answers) {
  std::sort(answers.begin(), answers.end());
  const std::size_t n = answers.size();
  double sum = 0;
  for (const double a : answers) sum += a;
  const double median = n % 2 == 1 ? answers[n / 2] : (answers[n / 2 - 1] + answers[n / 2]) / 2;
  return {median, sum / static_cast<double>(n), answers.back()};
}

int count_argument(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return std::max(1, std::atoi(argv[i + 1]));
  }
  return fallback;
}

void print_row(const char* label, int count, const Summary& s) {
  std::printf("%-14s %9d %12.3f %12.3f %12.3f\n", label, count, s.median * 1e3, s.mean * 1e3, s.worst * 1e3);
}

// Measures both ways and the job alone and prints them; 1 when an answer did
// not come.
int run(const Way (&ways)[2]) {
  Summary summaries[2];
  std::printf("answer time of a one-plane job 1, \"1\" written to \"2\" read\n\n");
  std::printf("%-14s %9s %12s %12s %12s\n", "wait", "exchanges", "median ms", "mean ms", "worst ms");
  for (int w = 0; w < 2; ++w) {
    const std::vector<double> answers = measure(ways[w]);
    if (answers.empty()) return 1;
    summaries[w] = summarise(answers);
    print_row(ways[w].label, ways[w].exchanges, summaries[w]);
  }
  const int runs = ways[0].exchanges;
  print_row("(job alone)", runs, summarise(measure_job_alone(runs)));
  std::printf("\nratio poll / notification: median %.1fx, worst %.1fx\n", summaries[1].median / summaries[0].median,
              summaries[1].worst / summaries[0].worst);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || (std::strcmp(argv[i], "--exchanges") != 0 && std::strcmp(argv[i], "--poll-exchanges") != 0)) {
      std::fprintf(stderr, "usage: %s [--exchanges N] [--poll-exchanges M]\n", argv[0]);
      return 2;
    }
  }
  const double period = control::kPollPeriodMilliseconds / 1000.0;
  const Way ways[2] = {
      {"notification", control::FlagWait::ChangeNotification, count_argument(argc, argv, "--exchanges", 50), 0.020},
      {"poll", control::FlagWait::PollingOnly, count_argument(argc, argv, "--poll-exchanges", 8), period},
  };
  try {
    return run(ways);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
