#pragma once
// The entry point of the GIS layers module, which kestrome-convert loads only for a layer job so
// that plain and table runs start without GDAL and its libraries. Plain C types across the
// boundary; a change to the request or the result renames the entry point (…_v5), so that a
// stale module is refused by name instead of misread.
#include <stddef.h>

extern "C" {

// How the module shows its entry points, and only them: a DLL's exports on Windows, the
// visible symbols of a module built with hidden visibility elsewhere.
#ifdef _WIN32
#define KESTROME_LAYERS_EXPORT __declspec(dllexport)
#else
#define KESTROME_LAYERS_EXPORT __attribute__((visibility("default")))
#endif

#define KESTROME_LAYERS_ENTRY "kestrome_run_layers_v5"

enum KestromeLayerMessageKind {
    KestromeLayerError = 0,
    KestromeLayerWarning = 1,
};

// One message of a run: about a feature (Layer and Fid), or about the run as a whole (Layer
// null; the command line prints it after "kestrome-convert: ").
struct KestromeLayerMessage {
    int Kind;           // KestromeLayerMessageKind
    const char* Layer;  // the feature's layer; null: about the run
    long long Fid;      // the feature's FID, when Layer is set (0 and negative FIDs exist)
    const char* Text;   // without "warning: "
};

struct KestromeLayerRequest {
    const char* Input;
    const char* Output;
    const char* Format;                   // OGR driver name; "": from Output's extension
    int FromAuto;                         // each layer's CRS decides the source
    int From, To;                         // kestrome::Datum
    int SourceFormatGiven, SourceFormat;  // kestrome::InputFormat
    int CentralMeridianGiven;
    double CentralMeridian;
    int TargetMeridianGiven;
    double TargetCentralMeridian;
    int GridOutput;
    double DX, DY, DZ;
    int ShiftGiven;  // -s: a layer's own TOWGS84 must agree with it
    // --method plane4 or --transform: Given, with its kestrome::TransformationKind; a shift in
    // DX, DY, DZ, a frame transformation in Frame (TX TY TZ RX RY RZ Scale, as
    // kestrome::FrameTransformation), a plane one in Plane (TE TN A B C D) about PlaneMeridian.
    int Given, GivenKind;
    double Frame[7];
    double Plane[6];
    double PlaneMeridian;
    int MainIslandOnly;     // warn for a vertex west of 119.9 degrees east
    const char* GivenName;  // for messages: "--method plane4", "PARAMS (helmert7)"
    int Overwrite, KeepFailed;
    unsigned Jobs;
    // Receives each message as it comes, in the output's order, one call at a time (from the
    // module's threads); the text stays valid during the call. Null: the module prints each
    // message on standard error itself, as the command line words it.
    void (*Say)(void* user, const KestromeLayerMessage* message);
    // Asked between features: non-zero stops the run, and the output is not put in place
    // (KestromeLayersCancelled). Null: never.
    int (*Cancelled)(void* user);
    void* User;  // passed to Say and Cancelled
    // An interrupt (SIGINT, SIGTERM, …) removes the temporary output and ends the process with
    // 128 + the signal: a command line's run. The temporary is the module's own, so only the
    // module can remove it.
    int RemoveOutputOnInterrupt;
};

enum KestromeLayerOutcome {
    KestromeLayersRan = 0,         // *features read, *failed of them faulted, *leftOut not held
    KestromeLayersUsageError = 1,  // the job cannot run as given: *message says why
    KestromeLayersFailure = 2,     // a data set cannot be read or written: *message says why
    KestromeLayersCancelled = 3,   // Cancelled stopped it: the old output is whole
};

// Runs the job; *message stays valid until the next call.
typedef int (*KestromeRunLayers)(const KestromeLayerRequest* request, size_t* features,
                                 size_t* failed, size_t* leftOut, const char** message);

}  // extern "C"
