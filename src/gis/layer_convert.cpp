#include "gis/layer_convert.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "geodesy/crs_description.h"
#include "geodesy/errors.h"
#include "geodesy/transformer.h"
#include "gis/crs.h"
#include "gis/gdal_setup.h"
#include "gis/layer_formats.h"
#include "gis/vertex_transform.h"
#include "platform/files.h"
#include "platform/module.h"
#include "text/atomic_output.h"
#include "text/ordered_pipeline.h"

namespace kestrome::gis {
namespace {

const char* DatumName(Datum d) { return FactsOf(d).Name; }

std::string LastGdalMessage() {
    const char* message = CPLGetLastErrorMsg();
    return message && *message ? std::string(": ") + message : std::string();
}

// The job's messages go out one at a time, as its Say asks: GDAL's come from the reading thread
// and the writing thread at once.
std::mutex sayMutex;

void Say(const LayerJob& job, const LayerMessage& message) {
    std::lock_guard lock(sayMutex);
    if (job.Say) {
        job.Say(message);
        return;
    }
    const char* warning = message.Warning ? "warning: " : "";
    if (message.Layer)
        std::fprintf(stderr, "%s:%s:%lld: %s%s\n", job.Input.c_str(), message.Layer->c_str(),
                     message.Fid, warning, message.Text.c_str());
    else
        std::fprintf(stderr, "kestrome-convert: %s%s\n", warning, message.Text.c_str());
}

void SayAboutRun(const LayerJob& job, bool warning, std::string text) {
    LayerMessage message;
    message.Warning = warning;
    message.Text = std::move(text);
    Say(job, message);
}

bool IsCancelled(const LayerJob& job) { return job.Cancelled && job.Cancelled(); }

// GDAL's warnings reach the user as ours; its errors arrive in our own messages instead.
void ReportWarnings(CPLErr level, CPLErrorNum, const char* message) {
    const auto* job = static_cast<const LayerJob*>(CPLGetErrorHandlerUserData());
    if (level == CE_Warning) SayAboutRun(*job, true, message);
}

// While a layer is read or written, every GDAL message reaches the user as it comes, naming the
// file; an error also marks the run failed (a driver that reports an error and carries on, as
// SQLite on a damaged page, would otherwise end a layer early in silence).
struct GdalMessages {
    const LayerJob* Job = nullptr;
    std::string File;
    std::atomic<bool> Failed{false};
};

void ReportGdalMessages(CPLErr level, CPLErrorNum, const char* message) {
    auto* sink = static_cast<GdalMessages*>(CPLGetErrorHandlerUserData());
    if (level == CE_Warning) {
        SayAboutRun(*sink->Job, true, message);
    } else if (level == CE_Failure || level == CE_Fatal) {
        SayAboutRun(*sink->Job, false, sink->File + ": " + message);
        sink->Failed = true;
    }
}

// Sends this thread's GDAL messages to `sink` while in scope.
class GdalMessageScope {
  public:
    explicit GdalMessageScope(GdalMessages& sink) {
        CPLPushErrorHandlerEx(ReportGdalMessages, &sink);
    }
    ~GdalMessageScope() { CPLPopErrorHandler(); }
    GdalMessageScope(const GdalMessageScope&) = delete;
    GdalMessageScope& operator=(const GdalMessageScope&) = delete;
};

// Why a format cannot hold a feature, or nullptr: FlatGeobuf drops a feature without geometry
// (or with an empty one) without a word.
const char* CannotHold(const std::string& driver, const OGRFeature& feature) {
    if (driver != "FlatGeobuf" || feature.GetGeomFieldCount() == 0) return nullptr;
    const OGRGeometry* geometry = feature.GetGeomFieldRef(0);
    if (!geometry) return "FlatGeobuf cannot hold a feature without geometry";
    if (geometry->IsEmpty()) return "FlatGeobuf cannot hold a feature with an empty geometry";
    return nullptr;
}

// Formats whose feature count reads back cheaply and exactly as written.
bool CountsReadBack(const std::string& driver) {
    return driver == "GPKG" || driver == "SQLite" || driver == "ESRI Shapefile" ||
           driver == "FlatGeobuf";
}

struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// How one input layer is converted.
struct LayerPlan {
    OGRLayer* Layer = nullptr;
    Crs Source;
    Crs Target;
    DatumTransformation Transformation;
};

// A layer whose CRS is missing in a way GDAL does not show: a GeoPackage's undefined srs_id (no
// CRS, as a shapefile without .prj), or a shapefile's .prj that GDAL cannot read (a warning).
struct MissingCrs {
    std::string Why;  // empty: the layer's CRS is as GDAL gives it
    bool Warn = false;
};
MissingCrs FindMissingCrs(GDALDataset& input, OGRLayer& layer, const std::string& inputName) {
    OGRFeatureDefn* defn = layer.GetLayerDefn();
    if (defn->GetGeomFieldCount() == 0) return {};
    const std::string driver = input.GetDriver() ? input.GetDriver()->GetDescription() : "";
    if (driver == "GPKG") {
        std::string table = layer.GetName();
        for (size_t at = 0; (at = table.find('\'', at)) != std::string::npos; at += 2)
            table.insert(at, 1, '\'');
        const std::string sql =
            "SELECT srs_id FROM gpkg_geometry_columns WHERE table_name = '" + table + "'";
        CPLPushErrorHandler(CPLQuietErrorHandler);
        OGRLayer* rows = input.ExecuteSQL(sql.c_str(), nullptr, nullptr);
        CPLPopErrorHandler();
        MissingCrs missing;
        if (rows) {
            if (OGRFeatureUniquePtr row{rows->GetNextFeature()}) {
                const long long id = row->GetFieldAsInteger64(0);
                if (id == 0 || id == -1)
                    missing.Why = "its srs_id is " + std::to_string(id) + ", an undefined CRS";
            }
            input.ReleaseResultSet(rows);
        }
        return missing;
    }
    if (driver == "ESRI Shapefile" && !defn->GetGeomFieldDefn(0)->GetSpatialRef()) {
        std::string folder;
        if (KindOf(inputName) == FileKind::Directory) {
            folder = IsPathSeparator(inputName.back()) ? inputName : inputName + kPathSeparator;
        } else {
            folder = inputName.substr(0, FileNameStart(inputName));
        }
        for (const char* extension : {".prj", ".PRJ"}) {
            const std::string prj = folder + layer.GetName() + extension;
            if (KindOf(prj) != FileKind::Missing) return {prj + " cannot be read as a CRS", true};
        }
    }
    return {};
}

std::string Where(const LayerJob& job, OGRLayer& layer) {
    return "layer '" + std::string(layer.GetName()) + "' of " + job.Input;
}

// The source of a layer: FROM and the options, checked against the CRS the layer declares;
// `link` is set to the TOWGS84 that CRS carries, if any.
Crs SourceOf(const LayerJob& job, OGRLayer& layer, const MissingCrs& missing,
             std::optional<DeclaredLink>& link) {
    const std::string where = Where(job, layer);
    std::optional<Crs> declared;
    OGRFeatureDefn* defn = layer.GetLayerDefn();
    for (int i = 0; i < defn->GetGeomFieldCount() && missing.Why.empty(); ++i) {
        const OGRSpatialReference* srs = defn->GetGeomFieldDefn(i)->GetSpatialRef();
        if (!srs) continue;
        const std::optional<DeclaredLink> fieldLink = DeclaredTransformation(*srs);
        if (declared && fieldLink.has_value() != link.has_value())
            throw LayerUsageError(where + " has geometries with and without TOWGS84");
        if (fieldLink && link && fieldLink->Text != link->Text)
            throw LayerUsageError(where + " has geometries with " + link->Text + " and " +
                                  fieldLink->Text);
        link = fieldLink;
        const std::optional<Crs> spec = Recognize(*srs);
        if (!spec) {
            const char* name = srs->GetName();
            throw LayerUsageError(where + " is in " + (name ? name : "an unnamed CRS") +
                                  ", which is none of WGS84, GRS67 (TWD67) or TWD97 as "
                                  "longitude/latitude or TM2");
        }
        if (declared && !SameSystem(*declared, *spec))
            throw LayerUsageError(where + " has geometries in both " + Describe(*declared) +
                                  " and " + Describe(*spec));
        declared = spec;
    }

    Crs stated;
    stated.Reference = job.From;
    stated.Form = job.From != Datum::Wgs84 ? job.SourceFormat.value_or(Form::Tm2) : Form::LonLat;
    stated.CentralMeridian = job.CentralMeridian.value_or(121);
    if (!declared) {
        const std::string why = missing.Why.empty() ? "" : " (" + missing.Why + ")";
        if (job.FromAuto)
            throw LayerUsageError(where + " declares no CRS" + why +
                                  "; FROM must name the CRS (grs67, twd97 or wgs84) instead "
                                  "of auto");
        if (missing.Warn)
            SayAboutRun(job, true,
                        where + " declares no CRS that can be read" + why +
                            "; taken as FROM says: " + Describe(stated));
        return stated;
    }
    // What the command line leaves open, the layer's CRS decides.
    const bool agrees = (job.FromAuto || declared->Reference == job.From) &&
                        (!job.SourceFormat || *job.SourceFormat == declared->Form) &&
                        (!job.CentralMeridian || declared->Form != Form::Tm2 ||
                         *job.CentralMeridian == declared->CentralMeridian);
    if (!agrees) {
        std::string given = job.FromAuto ? std::string("auto") : DatumName(job.From);
        if (job.SourceFormat) given += *job.SourceFormat == InputFormat::Tm2 ? " tm2" : " lonlat";
        if (job.CentralMeridian) given += " -m " + std::to_string(*job.CentralMeridian);
        throw LayerUsageError(where + " is in " + Describe(*declared) +
                              ", which contradicts FROM " + given + " (" + Describe(stated) + ")");
    }
    return *declared;
}

// A transformation given on the command line must suit the layer as it would suit a point file:
// a plane one holds between the TM2 grids of GRS67 and TWD97 on its own meridian, the others
// link GRS67 with WGS84 or TWD97.
void CheckGiven(const LayerJob& job, const LayerPlan& plan, const std::string& where) {
    const DatumTransformation& t = *job.Given;
    const std::string& what = job.GivenName;
    const std::string layer =
        where + " (" + Describe(plan.Source) + " to " + Describe(plan.Target) + ")";
    if (plan.Source.Reference == plan.Target.Reference)
        throw LayerUsageError(what + " transforms between datums, and " + layer +
                              " lies within one");
    if (t.Kind != TransformationKind::Plane) {
        if (plan.Source.Reference != Datum::Grs67 && plan.Target.Reference != Datum::Grs67)
            throw LayerUsageError(what + " links grs67 with wgs84 or twd97, and " + layer +
                                  " has no grs67 side");
        return;
    }
    if (plan.Source.Reference == Datum::Wgs84 || plan.Target.Reference == Datum::Wgs84)
        throw LayerUsageError(what + " converts between grs67 and twd97 only, not wgs84: " + layer);
    if (plan.Source.Form != Form::Tm2 || plan.Target.Form != Form::Tm2)
        throw LayerUsageError(what + " works on TM2 coordinates, and " + layer +
                              " is not TM2 on both sides (leave out -t lonlat)");
    if (plan.Source.CentralMeridian != t.PlaneMeridian ||
        plan.Target.CentralMeridian != t.PlaneMeridian)
        throw LayerUsageError(what + " holds on central meridian " +
                              ShortestNumber(t.PlaneMeridian) + ", not on that of " + layer);
}

// The transformation a layer runs. A GRS67 layer whose CRS carries TOWGS84 runs that, as other
// GIS programs read it; a transformation given on the command line (-s, --method plane4,
// --transform) must then agree with it, and the usage error names both. Otherwise what the
// command line gives, or the default shift.
DatumTransformation TransformationOf(const LayerJob& job, const LayerPlan& plan,
                                     const std::optional<DeclaredLink>& declared,
                                     const std::string& where) {
    // The engine links TWD97 to WGS84 by its own frame transformation, centimetres from none:
    // a TWD97 layer that declares another link is in a datum of its own.
    if (declared && plan.Source.Reference == Datum::Twd97 && !IsTwd97Link(declared->Value))
        throw LayerUsageError(where + " is in " + Describe(plan.Source) + " with " +
                              declared->Text +
                              " in its CRS, which contradicts TWD97 (its TOWGS84 is all zero); "
                              "give the layer the CRS of its own datum");
    DatumTransformation given;
    given.Shift = {job.DX, job.DY, job.DZ};
    if (job.Given) {
        CheckGiven(job, plan, where);
        given = *job.Given;
    }
    if (!declared || plan.Source.Reference != Datum::Grs67) return given;
    if (!job.Given && !job.ShiftGiven) return declared->Value;
    if (!SameLink(declared->Value, given)) {
        const std::string option = job.Given
                                       ? job.GivenName
                                       : "-s " + ShortestNumber(job.DX) + "," +
                                             ShortestNumber(job.DY) + "," + ShortestNumber(job.DZ);
        throw LayerUsageError(where + " is in " + Describe(plan.Source) + " with " +
                              declared->Text + " in its CRS, which contradicts " + option +
                              " (leave it out to convert with the layer's own)");
    }
    return given;
}

// Output formats whose coordinates are WGS84 longitude and latitude by definition.
bool HoldsOnlyWgs84(const std::string& driver) {
    return driver == "KML" || driver == "LIBKML" || driver == "GeoJSON" || driver == "GeoJSONSeq";
}

bool OffersLayerOption(GDALDriver& driver, const char* option) {
    const char* list = driver.GetMetadataItem(GDAL_DS_LAYER_CREATIONOPTIONLIST);
    return list &&
           std::string(list).find("name='" + std::string(option) + "'") != std::string::npos;
}

// Features in flight between the reader, the converting workers and the writer.
struct Batch : PipelineItem {
    std::vector<OGRFeatureUniquePtr> In;
    std::vector<OGRFeatureUniquePtr> Out;  // nullptr: left out
    std::vector<std::string> Faults;       // empty: converted
    std::vector<std::string> Warnings;     // empty: none
};

constexpr size_t kBatchFeatures = 512;
constexpr size_t kBatchBytes = 512 * 1024;  // of geometry, as WKB
constexpr size_t kFeaturesPerTransaction = 100000;

// Converts one layer on the ordered pipeline: the caller's thread reads, `jobs` workers convert
// batches of features, a writer thread of its own (GDAL's output stays on one thread) writes
// them in input order.
class LayerPipeline {
  public:
    LayerPipeline(const LayerJob& job, const Transformer& transformer, OGRLayer& in, OGRLayer& out,
                  GDALDataset& outData, std::vector<int> fieldMap, bool preserveFid,
                  size_t& transactionFeatures)
        : job_(job),
          driver_(outData.GetDriver() ? outData.GetDriver()->GetDescription() : ""),
          transformer_(transformer),
          in_(in),
          out_(out),
          outData_(outData),
          fieldMap_(std::move(fieldMap)),
          preserveFid_(preserveFid),
          transactionFeatures_(transactionFeatures),
          transactions_(outData.TestCapability(ODsCTransactions)),
          layerName_(in.GetName()) {
        writing_.Job = &job_;
        writing_.File = job_.Output;
    }

    // Returns an empty string, or what made reading or writing fail.
    std::string Run(LayerJobResult& result) {
        PipelineShape shape;
        shape.Jobs = job_.Jobs;
        shape.ReaderConverts = false;  // the reader's GDAL messages are its own
        shape.WriterThread = true;
        transformations_.resize(std::max(job_.Jobs, 1u));
        OrderedPipeline pipeline(
            shape, {[this](PipelineItem& b, unsigned job) { Convert(static_cast<Batch&>(b), job); },
                    [this](PipelineItem& b) { return Write(static_cast<Batch&>(b)); }});
        auto batch = std::make_unique<Batch>();
        size_t bytes = 0, features = 0;
        GdalMessages reading;
        reading.Job = &job_;
        reading.File = job_.Input;
        std::optional<GdalMessageScope> readingScope(reading);
        in_.ResetReading();
        bool ok = true;
        while (ok) {
            if (IsCancelled(job_)) {
                cancelled_ = true;
                break;
            }
            OGRFeatureUniquePtr feature(in_.GetNextFeature());
            if (reading.Failed) break;
            if (!feature) break;
            ++features;
            ++result.Features;
            for (int i = 0; i < feature->GetGeomFieldCount(); ++i)
                if (const OGRGeometry* g = feature->GetGeomFieldRef(i)) bytes += g->WkbSize();
            batch->In.push_back(std::move(feature));
            if (batch->In.size() >= kBatchFeatures || bytes >= kBatchBytes) {
                ok = pipeline.Submit(std::move(batch));
                batch = std::make_unique<Batch>();
                bytes = 0;
            }
        }
        readingScope.reset();
        if (reading.Failed) {
            SetError("Cannot read layer '" + layerName_ + "' of " + job_.Input +
                     "; nothing is written");
        } else if (ok && !cancelled_ && !batch->In.empty()) {
            pipeline.Submit(std::move(batch));
        }
        pipeline.Finish();
        if (cancelled_) return {};
        result.Failed += failed_;
        result.LeftOut += leftOut_;
        written_ = created_;
        // Every feature read is written or reported.
        if (error_.empty() && features != created_ + notWritten_)
            error_ = "Layer '" + layerName_ + "': " + std::to_string(features) +
                     " features read, " + std::to_string(created_) + " written and " +
                     std::to_string(notWritten_) + " reported";
        return error_;
    }

    // Features handed to the output layer.
    size_t Written() const { return written_; }
    // Whether the job was cancelled while the layer was read or written.
    bool Cancelled() const { return cancelled_; }

    // Whether a feature kept unchanged has a geometry whose extent is not finite, and the
    // extent of the others (for GeoPackage, whose layer extent GDAL would take from all).
    bool NonFiniteKept() const { return nonFiniteKept_; }
    const OGREnvelope& FiniteExtent() const { return finiteExtent_; }

  private:
    void SetError(const std::string& error) {
        std::lock_guard lock(errorMutex_);
        if (error_.empty()) error_ = error;
    }

    // On worker `job`, whose transformation is its own; a fault is reported per feature, so
    // GDAL's messages are not.
    void Convert(Batch& batch, unsigned job) {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        std::unique_ptr<VertexTransformation>& transformation = transformations_[job];
        if (!transformation)
            transformation =
                std::make_unique<VertexTransformation>(transformer_, out_.GetSpatialRef());
        ConvertFeatures(batch, *transformation);
        CPLPopErrorHandler();
    }

    void ConvertFeatures(Batch& batch, VertexTransformation& transformation) const {
        OGRFeatureDefn* defn = out_.GetLayerDefn();
        const int geometryFields = defn->GetGeomFieldCount();
        batch.Out.resize(batch.In.size());
        batch.Faults.resize(batch.In.size());
        batch.Warnings.resize(batch.In.size());
        std::vector<std::unique_ptr<OGRGeometry>> converted;
        for (size_t f = 0; f < batch.In.size(); ++f) {
            OGRFeature& in = *batch.In[f];
            std::string& fault = batch.Faults[f];
            converted.clear();
            converted.resize(geometryFields);
            for (int g = 0; g < geometryFields && g < in.GetGeomFieldCount() && fault.empty();
                 ++g) {
                const OGRGeometry* geometry = in.GetGeomFieldRef(g);
                if (!geometry) continue;
                std::unique_ptr<OGRGeometry> copy(geometry->clone());
                if (geometry->IsEmpty()) {  // no coordinate to convert
                    converted[g] = std::move(copy);
                    continue;
                }
                transformation.Reset();
                const OGRErr err = copy->transform(&transformation);
                std::string warning = transformation.TakeWarning();
                if (batch.Warnings[f].empty()) batch.Warnings[f] = std::move(warning);
                if (!transformation.Fault().empty())
                    fault = transformation.Fault();
                else if (err != OGRERR_NONE)
                    fault = "the geometry cannot be converted";
                else
                    converted[g] = std::move(copy);
            }
            if (!fault.empty() && !job_.KeepFailed) continue;

            OGRFeatureUniquePtr out(OGRFeature::CreateFeature(defn));
            out->SetFieldsFrom(&in, fieldMap_.data(), TRUE);
            if (preserveFid_) out->SetFID(in.GetFID());
            out->SetStyleString(in.GetStyleString());
            out->SetNativeData(in.GetNativeData());
            out->SetNativeMediaType(in.GetNativeMediaType());
            for (int g = 0; g < geometryFields && g < in.GetGeomFieldCount(); ++g) {
                if (fault.empty()) {
                    if (converted[g]) out->SetGeomFieldDirectly(g, converted[g].release());
                } else if (const OGRGeometry* geometry = in.GetGeomFieldRef(g)) {
                    out->SetGeomField(g, geometry);  // unchanged, as --keep-failed asks
                }
            }
            batch.Out[f] = std::move(out);
        }
    }

    void TrackExtent(const OGRFeature& feature) {
        const OGRGeometry* geometry =
            feature.GetGeomFieldCount() > 0 ? feature.GetGeomFieldRef(0) : nullptr;
        if (!geometry || geometry->IsEmpty()) return;
        OGREnvelope extent;
        geometry->getEnvelope(&extent);
        if (std::isfinite(extent.MinX) && std::isfinite(extent.MinY) &&
            std::isfinite(extent.MaxX) && std::isfinite(extent.MaxY))
            finiteExtent_.Merge(extent);
        else
            nonFiniteKept_ = true;
    }

    // On the writer thread: false when the output failed, and nothing more is written.
    bool Write(Batch& b) {
        if (IsCancelled(job_)) {
            cancelled_ = true;
            b.In.clear();
            b.Out.clear();
            return false;
        }
        GdalMessageScope scope(writing_);
        std::string error;
        for (size_t f = 0; f < b.In.size() && error.empty(); ++f) {
            if (!b.Warnings[f].empty() && b.Faults[f].empty())
                SayAboutFeature(*b.In[f], true, b.Warnings[f]);
            if (!b.Faults[f].empty()) {
                SayAboutFeature(*b.In[f], false, b.Faults[f]);
                ++failed_;
            }
            if (!b.Out[f]) {
                ++notWritten_;
                continue;
            }
            if (const char* reason = CannotHold(driver_, *b.Out[f])) {
                SayAboutFeature(*b.In[f], false, reason);
                if (b.Faults[f].empty()) ++leftOut_;
                ++notWritten_;
                continue;
            }
            if (transactions_ && transactionFeatures_ == 0 &&
                outData_.StartTransaction() != OGRERR_NONE) {
                error = "Cannot start a transaction in " + job_.Output;
                break;
            }
            if (out_.CreateFeature(b.Out[f].get()) != OGRERR_NONE || writing_.Failed) {
                error = "Cannot write feature " + std::to_string(b.In[f]->GetFID()) +
                        " of layer '" + layerName_ + "' to " + job_.Output;
                break;
            }
            ++created_;
            if (trackExtent_) TrackExtent(*b.Out[f]);
            if (transactions_ && ++transactionFeatures_ >= kFeaturesPerTransaction) {
                transactionFeatures_ = 0;
                if (outData_.CommitTransaction() != OGRERR_NONE || writing_.Failed)
                    error = "Cannot write " + job_.Output;
            }
        }
        // The features go here, on the writer's thread, as they are written.
        b.In.clear();
        b.Out.clear();
        if (error.empty()) return true;
        SetError(error);
        return false;
    }

    void SayAboutFeature(const OGRFeature& feature, bool warning, std::string text) const {
        LayerMessage message;
        message.Warning = warning;
        message.Layer = &layerName_;
        message.Fid = static_cast<long long>(feature.GetFID());
        message.Text = std::move(text);
        Say(job_, message);
    }

    const LayerJob& job_;
    const std::string driver_;  // of the output
    const Transformer& transformer_;
    OGRLayer& in_;
    OGRLayer& out_;
    GDALDataset& outData_;
    const std::vector<int> fieldMap_;
    const bool preserveFid_;
    size_t& transactionFeatures_;  // written in the open transaction; 0: none open
    const bool transactions_;
    const std::string layerName_;

    std::vector<std::unique_ptr<VertexTransformation>> transformations_;  // one per job
    GdalMessages writing_;
    std::mutex errorMutex_;
    std::string error_;
    // The writer's counts: faulted; converted but left out, as the format cannot hold them;
    // handed to the output layer; reported and not written.
    size_t failed_ = 0, leftOut_ = 0, created_ = 0, notWritten_ = 0;
    size_t written_ = 0;
    std::atomic<bool> cancelled_{false};  // set by the reader or the writer
    const bool trackExtent_ = job_.KeepFailed && driver_ == "GPKG";
    bool nonFiniteKept_ = false;
    OGREnvelope finiteExtent_;
};

// Creates the output layer for `in`, with its fields and geometry fields; fills the map from
// input to output fields.
OGRLayer* CreateLayer(GDALDataset& out, GDALDriver& driver, OGRLayer& in, OGRSpatialReference& srs,
                      std::vector<int>& fieldMap, bool& preserveFid,
                      const std::string& outputName) {
    OGRFeatureDefn* defn = in.GetLayerDefn();
    CPLStringList options;
    const char* fidColumn = in.GetFIDColumn();
    preserveFid = fidColumn && *fidColumn && OffersLayerOption(driver, "FID");
    if (preserveFid) options.SetNameValue("FID", fidColumn);
    // Text arrives as UTF-8; a format with a choice (Shapefile) is told to keep it so.
    if (in.TestCapability(OLCStringsAsUTF8) && OffersLayerOption(driver, "ENCODING"))
        options.SetNameValue("ENCODING", "UTF-8");
    const int geometryFields = defn->GetGeomFieldCount();
    if (geometryFields > 0 && OffersLayerOption(driver, "GEOMETRY_NAME")) {
        const char* name = defn->GetGeomFieldDefn(0)->GetNameRef();
        if (name && *name) options.SetNameValue("GEOMETRY_NAME", name);
    }
    const bool separateGeometryFields =
        geometryFields > 1 && out.TestCapability(ODsCCreateGeomFieldAfterCreateLayer);
    const OGRwkbGeometryType type =
        geometryFields == 0 || separateGeometryFields ? wkbNone : defn->GetGeomType();
    OGRLayer* layer =
        out.CreateLayer(in.GetName(), geometryFields > 0 ? &srs : nullptr, type, options.List());
    if (!layer)
        throw LayerFailure("Cannot create layer '" + std::string(in.GetName()) + "' in " +
                           outputName);
    if (separateGeometryFields) {
        for (int i = 0; i < geometryFields; ++i) {
            OGRGeomFieldDefn field(defn->GetGeomFieldDefn(i));
            field.SetSpatialRef(&srs);
            if (layer->CreateGeomField(&field) != OGRERR_NONE)
                throw LayerFailure("Cannot create geometry field '" +
                                   std::string(field.GetNameRef()) + "' in " + outputName);
        }
    }
    fieldMap.assign(defn->GetFieldCount(), -1);
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
        OGRFieldDefn* field = defn->GetFieldDefn(i);
        const int before = layer->GetLayerDefn()->GetFieldCount();
        // A format with fixed fields (DXF) keeps those of the same name and drops the others.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        const OGRErr err = layer->CreateField(field, TRUE);
        CPLPopErrorHandler();
        if (err == OGRERR_NONE && layer->GetLayerDefn()->GetFieldCount() > before)
            fieldMap[i] = before;
        else
            fieldMap[i] = layer->GetLayerDefn()->GetFieldIndex(field->GetNameRef());
        if (fieldMap[i] < 0 && err != OGRERR_NONE && driver.GetDescription() != std::string("DXF"))
            throw LayerFailure("Cannot create field '" + std::string(field->GetNameRef()) +
                               "' in " + outputName + LastGdalMessage());
    }
    return layer;
}

GDALDriver& OutputDriver(const LayerJob& job) {
    std::string name = job.Format;
    if (name.empty()) {
        const char* byExtension = DriverForExtension(job.Output);
        if (!byExtension)
            throw LayerUsageError("cannot tell the format of " + job.Output +
                                  " from its extension; name it with --format");
        name = byExtension;
    }
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
    if (!driver || !driver->GetMetadataItem(GDAL_DCAP_VECTOR) ||
        !driver->GetMetadataItem(GDAL_DCAP_CREATE))
        throw LayerUsageError("--format: '" + name +
                              "' is not a GDAL vector format that can be "
                              "written");
    return *driver;
}

// The files of an existing shapefile output that a new one replaces or leaves stale.
std::vector<std::string> ShapefileSidecars(const std::string& output) {
    const std::string file = output.substr(FileNameStart(output));
    const std::string stem = file.substr(0, file.rfind('.'));
    std::vector<std::string> names;
    for (const char* extension : {".shp", ".shx", ".dbf", ".prj", ".cpg", ".qix", ".sbn", ".sbx",
                                  ".qpj", ".SHP", ".SHX", ".DBF", ".PRJ", ".CPG"})
        names.push_back(stem + extension);
    return names;
}

bool IsShapefileName(const std::string& driver, const std::string& output) {
    const size_t dot = output.rfind('.');
    return driver == "ESRI Shapefile" && dot != std::string::npos && output.size() - dot == 4 &&
           std::tolower(static_cast<unsigned char>(output[dot + 1])) == 's' &&
           std::tolower(static_cast<unsigned char>(output[dot + 2])) == 'h' &&
           std::tolower(static_cast<unsigned char>(output[dot + 3])) == 'p';
}

// Every file the output may put in place or remove as stale, as paths: the shapefile driver
// writes lower-case extensions whatever the case of the name given (roads.SHP gives roads.shp),
// and the stale files of either case go.
std::vector<std::string> OutputFiles(const std::string& driver, const std::string& output) {
    if (!IsShapefileName(driver, output)) return {output};
    const std::string folder = output.substr(0, FileNameStart(output));
    std::vector<std::string> paths{output};
    for (const std::string& name : ShapefileSidecars(output)) paths.push_back(folder + name);
    return paths;
}

}  // namespace

LayerJobResult ConvertLayers(const LayerJob& job) {
    PrepareGdal();
    CPLPushErrorHandlerEx(ReportWarnings, const_cast<LayerJob*>(&job));
    struct PopHandler {
        ~PopHandler() { CPLPopErrorHandler(); }
    } popHandler;
    // Everything that can refuse the job, before anything is written.
    if (!FileIdOf(job.Input)) {
        // The system's reason, as opening the file for reading gives it.
        if (const int fd = OpenForReading(job.Input); fd >= 0) CloseFile(fd);
        const std::string why = ErrorText(errno);
        throw LayerUsageError(FileError(job.Input).what() + (": " + why));
    }
    const CPLStringList openOptions = InputOpenOptions(job.Input);
    DatasetPtr input(GDALDataset::Open(job.Input.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY,
                                       nullptr, openOptions.List()));
    if (!input)
        throw LayerUsageError(job.Input + " is not a GIS layer file that GDAL can read" +
                              LastGdalMessage());
    GDALDriver& driver = OutputDriver(job);
    const std::string driverName = driver.GetDescription();
    if (HoldsOnlyWgs84(driverName) && job.To != Datum::Wgs84)
        throw LayerUsageError(driverName + " holds WGS84 longitude and latitude only; " +
                              job.Output + " cannot be written for the target " +
                              DatumName(job.To) + " (convert to wgs84, or choose another format)");
    // Every file the output may replace, against every file of the input by device and inode
    // (which also finds a name that a case-folding file system or a link leads to the input).
    std::vector<std::string> inputFiles{job.Input};
    if (char** files = input->GetFileList()) {
        for (char** f = files; *f; ++f) inputFiles.push_back(*f);
        CSLDestroy(files);
    }
    for (const std::string& name : OutputFiles(driverName, job.Output)) {
        const std::optional<FileId> out = FileIdOf(name);
        if (!out) continue;
        const std::string what =
            "output file " + name + (name == job.Output ? "" : " (written for " + job.Output + ")");
        for (const std::string& file : inputFiles) {
            const std::optional<FileId> in = FileIdOf(file);
            if (in && *in == *out) throw LayerUsageError(what + " is also an input file");
        }
        if (!job.Overwrite) throw LayerUsageError(what + " exists; --overwrite replaces it");
    }
    std::vector<LayerPlan> plans;
    for (int i = 0; i < input->GetLayerCount(); ++i) {
        LayerPlan plan;
        plan.Layer = input->GetLayer(i);
        std::optional<DeclaredLink> declared;
        plan.Source =
            SourceOf(job, *plan.Layer, FindMissingCrs(*input, *plan.Layer, job.Input), declared);
        plan.Target.Reference = job.To;
        plan.Target.Form = job.To != Datum::Wgs84 && job.GridOutput ? Form::Tm2 : Form::LonLat;
        plan.Target.CentralMeridian = job.TargetCentralMeridian.value_or(
            plan.Source.Form == Form::Tm2 ? plan.Source.CentralMeridian
                                          : job.CentralMeridian.value_or(121));
        // Within one datum only TM2 <-> longitude/latitude or the zone changes anything.
        if (SameSystem(plan.Source, plan.Target))
            throw LayerUsageError("layer '" + std::string(plan.Layer->GetName()) + "' of " +
                                  job.Input + " is in " + Describe(plan.Source) + ", which TO (" +
                                  DatumName(job.To) + ") asks for as it is: nothing to convert");
        plan.Transformation = TransformationOf(job, plan, declared, Where(job, *plan.Layer));
        plans.push_back(plan);
    }

    if (job.RemoveOutputOnInterrupt) RemoveTemporaryOutputOnInterrupt();
    std::optional<AtomicOutput> output;
    try {
        output.emplace(job.Output);
    } catch (const std::runtime_error& e) {
        throw LayerFailure(e.what());
    }
    // From here on every GDAL message reaches the user as it comes (so our own messages leave
    // them out), and an error fails the run.
    GdalMessages writing;
    writing.Job = &job;
    writing.File = job.Output;
    GdalMessageScope writingScope(writing);
    DatasetPtr out(driver.Create(output->TemporaryName().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!out || writing.Failed) throw LayerFailure("Cannot create " + job.Output);

    LayerJobResult result;
    size_t transactionFeatures = 0;
    const bool shapefile = driverName == "ESRI Shapefile";
    // Without the .shp extension the Shapefile output is a directory with a file set per layer.
    const bool shapefileDirectory = shapefile && !IsShapefileName(driverName, job.Output);
    std::vector<std::pair<std::string, std::string>> prjs;     // .prj under the temporary name, WKT
    std::vector<std::pair<std::string, size_t>> written;       // features written per layer
    std::vector<std::pair<std::string, OGREnvelope>> extents;  // to put right after closing
    for (const LayerPlan& plan : plans) {
        const double meridian = plan.Source.Form == Form::Tm2 ? plan.Source.CentralMeridian
                                                              : plan.Target.CentralMeridian;
        OGRSpatialReference srs = TargetCrs(plan.Target, plan.Transformation);
        std::vector<int> fieldMap;
        bool preserveFid = false;
        OGRLayer* layer =
            CreateLayer(*out, driver, *plan.Layer, srs, fieldMap, preserveFid, job.Output);
        Conversion conversion;
        conversion.Source = {plan.Source.Reference, plan.Source.Form, meridian};
        conversion.Target = {plan.Target.Reference, plan.Target.Form, plan.Target.CentralMeridian};
        conversion.Transformation = plan.Transformation;
        // Within one datum the transformation only names the target's CRS (a GRS67 layer keeps
        // its TOWGS84); the conversion has none.
        const bool withinDatum = plan.Source.Reference == plan.Target.Reference;
        if (withinDatum) conversion.Transformation.Kind = TransformationKind::None;
        const Transformer transformer(conversion);
        LayerPipeline pipeline(job, transformer, *plan.Layer, *layer, *out, std::move(fieldMap),
                               preserveFid, transactionFeatures);
        const std::string error = pipeline.Run(result);
        // The temporary output goes with `output`, and the old output stays.
        if (pipeline.Cancelled()) throw LayerCancelled();
        if (!error.empty()) throw LayerFailure(error);
        if (writing.Failed) throw LayerFailure("Cannot write " + job.Output);
        written.emplace_back(layer->GetName(), pipeline.Written());
        if (pipeline.NonFiniteKept())
            extents.emplace_back(layer->GetName(), pipeline.FiniteExtent());
        if (shapefile && plan.Layer->GetLayerDefn()->GetGeomFieldCount() > 0) {
            const std::string& name = output->TemporaryName();
            const std::string prj = shapefileDirectory
                                        ? name + kPathSeparator + layer->GetName() + ".prj"
                                        : name.substr(0, name.size() - 4) + ".prj";
            if (const auto wkt = TargetCrsWkt1(plan.Target, plan.Transformation))
                prjs.emplace_back(prj, *wkt);
        }
    }
    if (transactionFeatures > 0 && out->CommitTransaction() != OGRERR_NONE)
        throw LayerFailure("Cannot write " + job.Output);
    // A kept feature with an infinite coordinate makes GDAL's layer extent one that the
    // GeoPackage cannot store, and the whole output fails on closing: the extent is computed
    // afresh (its failure to store the old one is expected), then set to that of the others.
    for (const auto& [name, extent] : extents) {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        out->ReleaseResultSet(
            out->ExecuteSQL(("RECOMPUTE EXTENT ON " + name).c_str(), nullptr, nullptr));
        CPLPopErrorHandler();
    }
    CPLErrorReset();
    out.reset();  // closes and flushes
    if (CPLGetLastErrorType() == CE_Failure || writing.Failed)
        throw LayerFailure("Cannot write " + job.Output);
    if (!extents.empty()) {
        DatasetPtr update(
            GDALDataset::Open(output->TemporaryName().c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
        for (const auto& [name, extent] : extents) {
            std::string table = name;
            for (size_t at = 0; (at = table.find('\'', at)) != std::string::npos; at += 2)
                table.insert(at, 1, '\'');
            char bounds[160] = "min_x = NULL, min_y = NULL, max_x = NULL, max_y = NULL";
            if (extent.IsInit())
                std::snprintf(bounds, sizeof bounds,
                              "min_x = %.17g, min_y = %.17g, max_x = %.17g, max_y = %.17g",
                              extent.MinX, extent.MinY, extent.MaxX, extent.MaxY);
            const std::string sql = std::string("UPDATE gpkg_contents SET ") + bounds +
                                    " WHERE lower(table_name) = lower('" + table + "')";
            if (update) update->ReleaseResultSet(update->ExecuteSQL(sql.c_str(), nullptr, nullptr));
        }
        update.reset();
        if (writing.Failed) throw LayerFailure("Cannot write " + job.Output);
    }

    // A driver that leaves features out without a word is caught by the count it reads back.
    if (CountsReadBack(driverName)) {
        DatasetPtr check(
            GDALDataset::Open(output->TemporaryName().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
        for (const auto& [name, count] : written) {
            OGRLayer* layer = check ? check->GetLayerByName(name.c_str()) : nullptr;
            const GIntBig found = layer ? layer->GetFeatureCount(TRUE) : -1;
            if (found != static_cast<GIntBig>(count))
                throw LayerFailure(job.Output + ": " + std::to_string(count) +
                                   " features written to layer '" + name + "', but " +
                                   (found < 0 ? std::string("the layer cannot be read back")
                                              : std::to_string(found) + " read back"));
        }
        if (writing.Failed) throw LayerFailure("Cannot read back " + job.Output);
    }

    for (const auto& [prj, wkt] : prjs) {
        // The .prj writer keeps no TOWGS84; OGC WKT keeps it, and GDAL (QGIS) reads it.
        std::FILE* f = OpenStream(prj, "wb");
        const bool written = f && std::fwrite(wkt.data(), 1, wkt.size(), f) == wkt.size();
        if ((f && std::fclose(f) != 0) || !written) throw LayerFailure("Cannot write " + prj);
    }
    if (IsCancelled(job)) throw LayerCancelled();
    try {
        output->Protect(inputFiles);
        std::vector<std::string> stale;
        if (job.Overwrite && shapefileDirectory) {
            // The files of each layer's earlier version in the directory.
            const std::string folder = job.Output.substr(FileNameStart(job.Output)) + "/";
            for (const auto& [name, count] : written)
                for (const std::string& file : ShapefileSidecars(name + ".shp"))
                    stale.push_back(folder + file);
        } else if (job.Overwrite && IsShapefileName(driverName, job.Output)) {
            stale = ShapefileSidecars(job.Output);
        }
        output->Commit(stale);
    } catch (const std::runtime_error& e) {
        throw LayerFailure(e.what());
    }
    return result;
}

}  // namespace kestrome::gis
