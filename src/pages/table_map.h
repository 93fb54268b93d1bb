#pragma once
// The table page's map (TableMap): the points a run converted, with the coastline of Taiwan,
// Penghu and Kinmen, in the target's coordinates, both taken there by the engine's conversion.
// Points more than 50 km from land are drawn in their own colour; a failed row has no converted
// place, and is counted in the legend in its colour. A wrong zone, swapped E/N or degrees given
// as TM2 then show at a glance.
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "geodesy/conversion.h"

namespace kestrome {

namespace jobs {
class ConvertedPlaces;
}

// The bounding box of points' longitudes and latitudes, and its diagonal in kilometres (a degree
// of latitude 110.6 km, of longitude 111.3 km times the cosine of the box's middle latitude):
// how widely points are spread, for comparing two sets of them.
struct LonLatBox {
    double West = 0, East = 0, South = 0, North = 0;
    bool Empty = true;
    void Add(double longitude, double latitude);
    double DiagonalKm() const;
};

class TableMap : public QWidget {
    Q_OBJECT
  public:
    explicit TableMap(QWidget* parent = nullptr);

    // A run's points (the target datum's longitude and latitude) and failed rows, drawn in
    // `target`'s coordinates; `base` gives the shift or transformation to the target's datum
    // that the coastline (WGS84) goes through.
    void ShowRun(const jobs::ConvertedPlaces& places, uint64_t failed, const Crs& target,
                 const Conversion& base);
    // A layer job: its features are not handed to the page; the map says so.
    void ShowLayerRun(uint64_t failed);
    // Nothing converted yet (a new input).
    void Clear();
    // Zooms to the drawn points (the F key).
    void FitPoints();

    // What a run gave: all its points, those off land, its failed rows; the points drawn
    // (thinned for a large run).
    uint64_t Points() const { return points_; }
    uint64_t OffLand() const { return offLand_; }
    uint64_t Failed() const { return failed_; }
    size_t Drawn() const { return land_.size() + off_.size(); }
    // The converted points' box (of those drawn), empty before a run.
    const LonLatBox& PointsBox() const { return box_; }
    double Zoom() const { return zoom_; }
    // The drawn points that lie within the widget at the current view.
    int PointsInView() const;

    static const QColor& OffLandColour();
    static const QColor& FailedColour();

  protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

  private:
    struct Frame {
        double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
        bool Empty = true;
        void Add(QPointF p);
    };
    void View(const Frame& frame);
    void ZoomAbout(QPointF at, double factor);
    double UnitsPerPixel() const;
    QPointF ToWidget(QPointF p) const;
    bool InView(QPointF at) const;
    void Describe();

    std::vector<QPolygonF> coast_;
    std::vector<QPointF> land_, off_;  // drawn points, in the target's plane
    Frame pointsFrame_, allFrame_;
    LonLatBox box_;
    uint64_t points_ = 0, offLand_ = 0, failed_ = 0;
    bool ran_ = false, layers_ = false;
    bool degrees_ = false;  // the target is longitude/latitude: x is drawn shortened
    double xScale_ = 1;     // the plane's x units drawn per y unit
    double zoom_ = 1, centreX_ = 0, centreY_ = 0, extent_ = 1;
};

}  // namespace kestrome
