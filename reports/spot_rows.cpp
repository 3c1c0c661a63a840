#include "reports/spot_rows.h"

#include <charconv>

#include "optics/ray_trace.h"
#include "platform/job_interruption.h"
#include "platform/worker_pool.h"
#include "reports/ray_batch.h"
#include "reports/ray_trace_job.h"
#include "reports/scan.h"

namespace reports {

using optics::model;

namespace {

// A run of consecutive spot rows, traced and formatted by one worker.
struct SpotBlock {
  long long i;  // the first ray of the block
  long long j;
  unsigned long long first_row;
  int count;
  std::string text;  // the rows in file form
};

constexpr int kRaysPerBlock = 128;
constexpr int kBlocksPerBatch = 512;

// Two batches: one traced while the other's text is written.
SpotBlock blocks[2][kBlocksPerBatch];

// One run of the pool: item 0 writes the previous batch's text (if any) into
// the report, in row order, while items 1..count trace the blocks of this
// batch. Only item 0 touches the report, and the caller waits for every item.
struct BatchRun {
  SpotBlock* tracing;
  const SpotBlock* written;
  int written_count;
  Report* report;
};

// The position in the disc walk: column i, row j, and the column's reach.
struct DiscPosition {
  long long i;
  long long j;
  long long reach;
};

long long reach_of(long long i) {
  const long long n = model.NSCAN;
  return integer_square_root(n * n - i * i);
}

DiscPosition disc_start() {
  const long long i = -static_cast<long long>(model.NSCAN);
  const long long reach = reach_of(i);
  return DiscPosition{i, -reach, reach};
}

// Moves `steps` rays on in walk order (past the disc's end the column keeps rising).
void advance(DiscPosition& p, unsigned long long steps) {
  while (steps > 0) {
    const unsigned long long left_in_column = static_cast<unsigned long long>(p.reach - p.j + 1);
    if (steps < left_in_column) {
      p.j += static_cast<long long>(steps);
      return;
    }
    steps -= left_in_column;
    ++p.i;
    p.reach = p.i <= model.NSCAN ? reach_of(p.i) : 0;
    p.j = -p.reach;
  }
}

void append_row(std::string& text, unsigned long long row, const optics::RayRecord& ray) {
  const int image = model.NUMB - 1;
  char line[24 + 4 * (1 + kNumberTextCapacity) + 2];
  char* end = std::to_chars(line, line + 24, row).ptr;
  const double columns[4] = {ray.U[image], ray.V[image], ray.X[image], ray.Y[image]};
  for (double value : columns) {
    *end++ = '\t';
    end = write_number(end, NumberFormat::FixedWidth10, value);
  }
  *end++ = '\r';
  *end++ = '\n';
  text.append(line, end);
}

// A block's walk while its rays are traced: where the next ray starts.
struct BlockWalk {
  DiscPosition next;
  SpotBlock* block;
};

void start_block_ray(long long, optics::RayRecord& ray, void* context) {
  BlockWalk& walk = *static_cast<BlockWalk*>(context);
  ray.Z[0] = model.ray.Z[0];
  start_spot_ray(ray, walk.next.i, walk.next.j);
  advance(walk.next, 1);
}

void append_block_row(long long index, const optics::RayRecord& ray, void* context) {
  SpotBlock& block = *static_cast<BlockWalk*>(context)->block;
  append_row(block.text, block.first_row + static_cast<unsigned long long>(index), ray);
}

void trace_block(SpotBlock& block, int worker) {
  block.text.clear();
  // Checked by whichever worker takes the block, so that a stop is seen
  // within a block's work however long the batch; the batch's text is then
  // dropped with the report.
  if (platform::job_stop_requested()) return;
  const optics::SurfaceView view = optics::model_surfaces();
  BlockWalk walk{DiscPosition{block.i, block.j, reach_of(block.i)}, &block};
  trace_run(RayRun{&view, 0, block.count, start_block_ray, append_block_row, &walk}, worker);
}

void write_blocks(Report& report, const SpotBlock* written, int count) {
  for (int b = 0; b < count; ++b) report.file_text(written[b].text);
}

void run_batch_item(int item, int worker, void* context) {
  const BatchRun& run = *static_cast<const BatchRun*>(context);
  if (item == 0) {
    write_blocks(*run.report, run.written, run.written_count);
  } else {
    trace_block(run.tracing[item - 1], worker);
  }
}

// Lays out the next batch of blocks into `batch` from walk position `p` and
// row count `row` (both moved past it); returns its block count.
int lay_out_batch(SpotBlock* batch, DiscPosition& p, unsigned long long& row, unsigned long long total) {
  int count = 0;
  for (; count < kBlocksPerBatch && row < total; ++count) {
    SpotBlock& block = batch[count];
    block.i = p.i;
    block.j = p.j;
    block.first_row = row + 1;
    const unsigned long long left = total - row;
    block.count = left < kRaysPerBlock ? static_cast<int>(left) : kRaysPerBlock;
    advance(p, static_cast<unsigned long long>(block.count));
    row += static_cast<unsigned long long>(block.count);
  }
  return count;
}

void write_spot_rows_in_order(Report& report) {
  const long long n = model.NSCAN;
  const long long radius_squared = n * n;
  unsigned long long row = 0;
  std::string text;
  for (long long i = -n; i <= n; ++i) {
    const long long reach = integer_square_root(radius_squared - i * i);
    for (long long j = -reach; j <= reach; ++j) {
      if (row % 256 == 0 && platform::job_stop_requested()) return;  // the report is then dropped
      start_spot_ray(model.ray, i, j);
      optics::trace_ray();
      ++row;
      text.clear();
      append_row(text, row, model.ray);
      report.file_text(text);
    }
  }
}

void write_spot_rows_in_blocks(Report& report) {
  const unsigned long long total = count_spot_rays(model.NSCAN);
  DiscPosition p = disc_start();
  const long long surfaces_per_block = static_cast<long long>(kRaysPerBlock) * (model.NUMB > 1 ? model.NUMB - 1 : 1);
  const unsigned long long block_count = (total + kRaysPerBlock - 1) / kRaysPerBlock;
  const int workers = platform::workers_worth_waking(block_count < (1ULL << 40) ? static_cast<long long>(block_count)
                                                                                : (1LL << 40),
                                                     surfaces_per_block);
  BatchRun run{nullptr, nullptr, 0, &report};
  for (unsigned long long row = 0, batch = 0; row < total; ++batch) {
    SpotBlock* const batch_blocks = blocks[batch % 2];
    const int count = lay_out_batch(batch_blocks, p, row, total);
    run.tracing = batch_blocks;
    platform::run_items_in_parallel(count + 1, workers, run_batch_item, &run);
    if (platform::job_was_stopped()) return;  // the report is then dropped
    run.written = batch_blocks;
    run.written_count = count;
  }
  write_blocks(report, run.written, run.written_count);
  if (total > 0) {
    start_spot_ray(model.ray, model.NSCAN, 0);  // the last ray of the walk
    optics::trace_ray();
  }
}

}  // namespace

// A code that is neither scan leaves every spot ray on the central ray.
void start_spot_ray(optics::RayRecord& ray, long long i, long long j) {
  double x = model.X0[0];
  double y = model.Y0[0];
  double u = model.U0[0];
  double v = model.V0[0];
  if (model.SCANMODE == kPositionScan) {
    x = scan_shift(i, model.SCANX, model.NSCAN) + model.X0[0];
    y = scan_shift(j, model.SCANX, model.NSCAN) + model.Y0[0];
  } else if (model.SCANMODE == kAngleScan) {
    u = scan_shift(i, model.SCANU, model.NSCAN) + model.U0[0];
    v = scan_shift(j, model.SCANU, model.NSCAN) + model.V0[0];
  }
  ray.X[0] = x;
  ray.Y[0] = y;
  ray.U[0] = u;
  ray.V[0] = v;
}

void write_spot_rows(Report& report) {
  if (tracing_in_order()) {
    write_spot_rows_in_order(report);
  } else {
    write_spot_rows_in_blocks(report);
  }
}

}  // namespace reports
