// The module's entry point: the request into a LayerJob, the job's exceptions into an outcome.
#include "gis/layers_module.h"

#include <string>
#include <type_traits>

#include "gis/layer_convert.h"

// Fills the job field by field, runs ConvertLayers, then turns its return or the exception it
// throws into a KestromeLayerOutcome. The three counts are written only when the conversion
// returns normally; a caller that gets any other outcome must not read them.
extern "C" KESTROME_LAYERS_EXPORT int kestrome_run_layers_v5(const KestromeLayerRequest* request,
                                                             size_t* features, size_t* failed,
                                                             size_t* leftOut,
                                                             const char** message) {
    using namespace kestrome;
    // Static because *message still points into it after the return; only the usage and failure
    // branches assign it.
    static std::string reason;
    gis::LayerJob job;
    job.Input = request->Input;
    job.Output = request->Output;
    job.Format = request->Format;
    job.FromAuto = request->FromAuto != 0;
    job.From = static_cast<Datum>(request->From);
    job.To = static_cast<Datum>(request->To);
    // Numbers cannot say "not given", since 0 is a legal enum value and a legal meridian. Hence
    // the separate flags: without one, the LayerJob keeps its own default.
    if (request->SourceFormatGiven)
        job.SourceFormat = static_cast<InputFormat>(request->SourceFormat);
    if (request->CentralMeridianGiven) job.CentralMeridian = request->CentralMeridian;
    if (request->TargetMeridianGiven) job.TargetCentralMeridian = request->TargetCentralMeridian;
    job.GridOutput = request->GridOutput != 0;
    job.DX = request->DX;
    job.DY = request->DY;
    job.DZ = request->DZ;
    job.ShiftGiven = request->ShiftGiven != 0;
    if (request->Given) {
        DatumTransformation t;
        t.Kind = static_cast<TransformationKind>(request->GivenKind);
        t.Shift = {request->DX, request->DY, request->DZ};
        const double* f = request->Frame;
        // Filled by position, so the request's order TX TY TZ RX RY RZ Scale has to match the
        // member order of Frame.
        t.Frame = {f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
        const double* p = request->Plane;
        t.Plane = {p[0], p[1], p[2], p[3], p[4], p[5]};
        t.PlaneMeridian = request->PlaneMeridian;
        t.PlaneMainIslandOnly = request->MainIslandOnly != 0;
        job.Given = t;
        job.GivenName = request->GivenName;
    }
    job.Overwrite = request->Overwrite != 0;
    job.KeepFailed = request->KeepFailed != 0;
    job.Jobs = request->Jobs;
    if (request->Say) {
        // Captures the function pointer and User by value, so the callback does not depend on the
        // request struct. The message lent to it points into m's strings and ends with the call.
        job.Say = [say = request->Say, user = request->User](const gis::LayerMessage& m) {
            const KestromeLayerMessage out{m.Warning ? KestromeLayerWarning : KestromeLayerError,
                                           m.Layer ? m.Layer->c_str() : nullptr, m.Fid,
                                           m.Text.c_str()};
            say(user, &out);
        };
    }
    // Left unset when the request has no callback, so the job is never given a wrapper around a
    // null pointer.
    if (request->Cancelled)
        job.Cancelled = [cancelled = request->Cancelled, user = request->User] {
            return cancelled(user) != 0;
        };
    job.RemoveOutputOnInterrupt = request->RemoveOutputOnInterrupt != 0;
    *message = "";
    try {
        const gis::LayerJobResult result = gis::ConvertLayers(job);
        *features = result.Features;
        *failed = result.Failed;
        *leftOut = result.LeftOut;
        return KestromeLayersRan;
    } catch (const gis::LayerUsageError& e) {
        reason = e.what();
        *message = reason.c_str();
        return KestromeLayersUsageError;
    } catch (const gis::LayerCancelled&) {
        // *message stays the empty string set before the try.
        return KestromeLayersCancelled;
    } catch (const gis::LayerFailure& e) {
        reason = e.what();
        *message = reason.c_str();
        return KestromeLayersFailure;
    }
}

static_assert(std::is_same_v<decltype(&kestrome_run_layers_v5), KestromeRunLayers>,
              "the entry point has the type the program calls it with");
