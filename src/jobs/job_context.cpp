/*
 * Thins a stream of converted points to a bounded sample as they are written, and words message
 * records for the command line, handing usage errors to UsageErrorText.
 */
#include "jobs/job_context.h"

#include "jobs/options.h"
#include "table/point_checks.h"

namespace kestrome::jobs {

// A limit of 0 would match only the empty list, and the sample would then grow without end.
ConvertedPlaces::ConvertedPlaces(size_t limit) : limit_(limit < 2 ? 2 : limit) {}

void ConvertedPlaces::Add(const float* lonLat, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const float longitude = lonLat[2 * i], latitude = lonLat[2 * i + 1];
        offLand_ += OutsideArea(longitude, latitude);
        if (count_++ % stride_ != 0) continue;
        if (kept_.size() / 2 == limit_) {
            // Full: keep every other point, and from now on every other one of those kept.
            size_t to = 0;
            for (size_t from = 0; from < kept_.size(); from += 4, to += 2) {
                kept_[to] = kept_[from];
                kept_[to + 1] = kept_[from + 1];
            }
            kept_.resize(to);
            stride_ *= 2;
            // The stride has just doubled, so this point is tested again: with limit 3, point 3
            // (from 0) finds 0, 1 and 2 kept, thins them to 0 and 2, and is itself dropped.
            if ((count_ - 1) % stride_ != 0) continue;
        }
        kept_.push_back(longitude);
        kept_.push_back(latitude);
    }
}

std::string CommandLineText(const JobMessage& message, const std::string& program) {
    if (message.Kind == MessageKind::Usage) return UsageErrorText(message.Text, program);
    std::string text = message.File.empty() ? program : message.File;
    if (message.Fid)
        text += ':' + message.Layer + ':' + std::to_string(*message.Fid);
    else if (message.Line != 0)
        text += ':' + std::to_string(message.Line);
    text += ": ";
    if (message.Kind == MessageKind::Warning) text += "warning: ";
    text += message.Text;
    text += '\n';
    return text;
}

}  // namespace kestrome::jobs
