#pragma once
// What a job reports while it runs, and how it is stopped: its messages as records through a
// sink, its progress through a callback and a flag that cancels it. The command line prints the
// records as its lines; the window's table page shows them.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geodesy/errors.h"

namespace kestrome::jobs {

enum class MessageKind {
    Error,    // a row, line or feature that failed, or the job that could not run
    Warning,  // about a point that was converted, or an option that changes nothing
    Note,     // a hint about the input as a whole
    Usage,    // the job cannot run as it was asked for (a bad option, a missing file)
};

struct JobMessage {
    MessageKind Kind = MessageKind::Error;
    std::string File;   // the input as it was named; empty for the job as a whole
    uint64_t Line = 0;  // the line (from 1) of a point or table file; 0: none
    size_t Column = 0;  // the field (from 1) it is about; 0: the row or the file as a whole
    std::string Text;   // without the file, the line and "warning: "
    // About a feature of a GIS layer: its FID (which may be 0 or negative) and its layer.
    std::optional<int64_t> Fid;
    std::string Layer;
    // What Text says, by key and values, for a front end that words it in its own language;
    // empty when only Text says it.
    MessageParts Parts = {};
};

// What a run did, counted as it wrote: rows or lines converted, failed and warned about.
struct JobCounts {
    uint64_t Converted = 0;
    uint64_t Failed = 0;
    uint64_t Warnings = 0;
};

// The converted points' places, the target datum's longitude and latitude, kept for a map:
// every point is counted, at most `limit` kept, thinned evenly (every 2nd, 4th, ... point in
// the output's order) beyond that, so that memory stays bounded whatever the input's size.
class ConvertedPlaces {
  public:
    explicit ConvertedPlaces(size_t limit = 1 << 19);
    // `count` points as longitude, latitude pairs, in the output's order (the writing thread).
    void Add(const float* lonLat, size_t count);
    uint64_t Count() const { return count_; }
    // Those more than 50 km from Taiwan, Penghu, Kinmen and Matsu (OutsideArea).
    uint64_t OffLand() const { return offLand_; }
    // The kept points, longitude and latitude in pairs.
    const std::vector<float>& Kept() const { return kept_; }

  private:
    size_t limit_;
    uint64_t count_ = 0, offLand_ = 0;
    uint64_t stride_ = 1;  // every stride-th point is kept
    std::vector<float> kept_;
};

struct JobContext {
    // Receives every message in the order of the output, one call at a time (from the job's
    // writing thread, which need not be the caller's). Without it the messages are dropped.
    std::function<void(const JobMessage&)> Sink;
    // Bytes of the inputs read up to the rows just written, of `total`, each time the whole
    // percentage changes; called only when every input has a size.
    std::function<void(uint64_t done, uint64_t total)> Progress;
    // Set from any thread: the job stops reading, and an output file keeps its old content.
    std::atomic<bool> Cancel{false};
    // Called once before an output file is opened under its temporary name (the command line
    // arranges there for an interrupt to remove it).
    std::function<void()> ReplacingOutput;

    JobCounts Counts;  // filled in by the run
    // Whether Counts.Converted is counted, which takes a pass over the text: the command line,
    // which shows no counts, saves it.
    bool CountRows = true;
    // When set, table mode hands it each converted row's place (a layer or plain-mode job does
    // not). Unset, the rows cost nothing more.
    ConvertedPlaces* Places = nullptr;

    void Say(MessageKind kind, std::string text, std::string file = {}, uint64_t line = 0) const {
        if (!Sink) return;
        JobMessage message;
        message.Kind = kind;
        message.File = std::move(file);
        message.Line = line;
        message.Text = std::move(text);
        Sink(message);
    }
    void Say(const JobMessage& message) const {
        if (Sink) Sink(message);
    }
};

// The status a job returns when it was cancelled (as a process ended by SIGINT), and its message.
inline constexpr int kCancelledStatus = 130;
inline constexpr const char* kCancelledMessage = "cancelled: the output was not written";

// A message as the command line prints it, with its line end: "FILE:LINE: TEXT",
// "FILE:LAYER:FID: TEXT", "FILE: warning: TEXT", "PROGRAM: TEXT", and for a usage error the
// line naming --help.
std::string CommandLineText(const JobMessage& message,
                            const std::string& program = "kestrome-convert");

}  // namespace kestrome::jobs
