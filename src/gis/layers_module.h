#pragma once
// The entry point of the GIS layers module, which kestrome-convert loads only for a layer job so
// that plain and table runs start without GDAL and its libraries. Plain C types across the
// boundary; a change to the request or the result renames the entry point (…_v4), so that a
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

#define KESTROME_LAYERS_ENTRY "kestrome_run_layers_v4"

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
};

enum KestromeLayerOutcome {
    KestromeLayersRan = 0,         // *features read, *failed of them faulted, *leftOut not held
    KestromeLayersUsageError = 1,  // the job cannot run as given: *message says why
    KestromeLayersFailure = 2,     // a data set cannot be read or written: *message says why
};

// Runs the job; *message stays valid until the next call.
typedef int (*KestromeRunLayers)(const KestromeLayerRequest* request, size_t* features,
                                 size_t* failed, size_t* leftOut, const char** message);

}  // extern "C"
