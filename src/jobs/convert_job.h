#pragma once
// The points job and the table job: point files and tables converted into one output (a file,
// replaced only when the run succeeds, or standard output), one entry point each.
#include "jobs/job_context.h"
#include "jobs/options.h"

namespace kestrome::jobs {

// Converts the plain point files of `options` (standard input when there are none). Returns the
// exit status: 0 every line converted, 1 some lines failed (each reported), 2 the job could not
// run or its output could not be written (the old output kept), kCancelledStatus when the
// context was cancelled (the old output kept).
int RunPointsJob(Options options, JobContext& context);

// The same for tables (`options.Table.Columns` given): every file's layout is found before
// anything is written.
int RunTableJob(Options options, JobContext& context);

// The job the options ask for, as the command line runs it: the options' warnings said first,
// then the layers job for GIS layer files, the table job with --columns, else the points job.
int RunJob(const Options& options, JobContext& context);

}  // namespace kestrome::jobs
