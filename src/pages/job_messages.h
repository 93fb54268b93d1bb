#pragma once
// The messages of a job run in the window, in the window's language: a record's key and values
// put into its template, translated as every text of the window is. A record without a key the
// window knows keeps the job's own (English) text.
#include <QString>

#include "jobs/job_context.h"

namespace kestrome {

// The message's text, without its file, line and "warning: ".
QString JobMessageText(const jobs::JobMessage& message);

}  // namespace kestrome
