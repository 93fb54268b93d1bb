/*
 * Projects a finished run's points and the coastline once into the target's plane, then draws them
 * at whatever zoom and centre the user picks. ShowRun fills the point lists, the coast and two
 * frames, one for the points alone and one with the coast added; View turns a frame into centre
 * and extent. Painting and counting map the stored plane coordinates through ToWidget, so wheel,
 * keys and double click change the view without projecting again. ShowRun and ShowLayerRun begin
 * with Clear, because later steps add to what is stored. Describe repeats the counts as accessible
 * text.
 */
#include "pages/table_map.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "geodesy/errors.h"
#include "geodesy/transformer.h"
#include "jobs/job_context.h"
#include "table/point_checks.h"

namespace kestrome {
namespace {

#include "pages/taiwan_coastline.inc"

constexpr double kKmPerDegreeLatitude = 110.574, kKmPerDegreeLongitude = 111.320;

// Longitude/latitude pairs into the target's plane through the engine's conversion; a point it
// refuses is left out. Without a chain (WGS84 to WGS84) they stay as they are.
template <class Take>
void Project(const Transformer& transformer, double longitude, double latitude, Take take) {
    // The early return also covers a null Transformer chain for the coastline of a WGS84
    // longitude/latitude target.
    if (!transformer.Chain()) return take(QPointF(longitude, latitude));
    try {
        const TransformedPoint p = transformer.Point(longitude, latitude, 0);
        take(QPointF(static_cast<double>(p.First), static_cast<double>(p.Second)));
    } catch (const Error&) {
    }
}

}  // namespace

void LonLatBox::Add(double longitude, double latitude) {
    // A single NaN or infinite coordinate is dropped here, so it cannot spoil the edges. The first
    // finite point then sets all four edges, since the zero defaults would stretch the box to 0,
    // 0.
    if (!std::isfinite(longitude) || !std::isfinite(latitude)) return;
    if (Empty) {
        West = East = longitude;
        South = North = latitude;
        Empty = false;
        return;
    }
    West = std::min(West, longitude), East = std::max(East, longitude);
    South = std::min(South, latitude), North = std::max(North, latitude);
}

// A box from 120 to 122 east and 22 to 25 north has middle latitude 23.5: 3 x 110.574 = 331.7 km
// north, 2 x 111.320 x 0.917 = 204.2 km east, so about 389.5 km. One point gives 0 like an empty
// box; Empty tells them apart.
double LonLatBox::DiagonalKm() const {
    if (Empty) return 0;
    const double middle = (South + North) / 2 * (M_PI / 180);
    const double north = (North - South) * kKmPerDegreeLatitude;
    const double east = (East - West) * kKmPerDegreeLongitude * std::cos(middle);
    return std::hypot(north, east);
}

void TableMap::Frame::Add(QPointF p) {
    if (Empty) {
        MinX = MaxX = p.x();
        MinY = MaxY = p.y();
        Empty = false;
        return;
    }
    MinX = std::min(MinX, p.x()), MaxX = std::max(MaxX, p.x());
    MinY = std::min(MinY, p.y()), MaxY = std::max(MaxY, p.y());
}

TableMap::TableMap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TableMap"));
    setMinimumSize(200, 150);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("轉換結果地圖"));
    setToolTip(
        tr("轉換後的點與台灣、澎湖、金門的海岸線，以輸出的坐標系統繪製；"
           "離陸地逾 50 公里的點為橘色。滑鼠滾輪或 +/-：縮放；F：縮放到所有的點；"
           "按兩下：點與海岸線全部顯示。"));
    Clear();
}

const QColor& TableMap::OffLandColour() {
    static const QColor colour(230, 110, 0);
    return colour;
}

const QColor& TableMap::FailedColour() {
    static const QColor colour(200, 0, 0);
    return colour;
}

// Leaves degrees_ and xScale_ as they are, since ShowRun sets both before it uses them. The flags
// and counts are reset before View, which describes the map from them.
void TableMap::Clear() {
    coast_.clear();
    land_.clear();
    off_.clear();
    pointsFrame_ = allFrame_ = {};
    box_ = {};
    points_ = offLand_ = failed_ = 0;
    ran_ = layers_ = false;
    View(allFrame_);
}

void TableMap::ShowRun(const jobs::ConvertedPlaces& places, uint64_t failed, const Crs& target,
                       const Conversion& base) {
    Clear();
    ran_ = true;
    points_ = places.Count();
    offLand_ = places.OffLand();
    failed_ = failed;
    const bool grid = target.Form == Form::Tm2;
    degrees_ = !grid;
    // The coastline is WGS84: through the run's shift or transformation to the target's datum.
    Conversion toTarget = ConversionBetween(Datum::Wgs84, false, target.Reference, grid, base);
    // ConversionBetween is given a datum and a grid flag but no zone, so the central meridian is
    // set by hand.
    toTarget.Target.CentralMeridian = target.CentralMeridian;
    if (toTarget.Transformation.Kind == TransformationKind::Plane)
        toTarget.Transformation.Kind = TransformationKind::Shift;  // the plane holds on grids only
    const Transformer coast(toTarget);
    // Runs on through one flat array across the rings, two numbers a vertex, so the ring sizes
    // must add up to half the array's length.
    size_t at = 0;
    for (const int size : kCoastlineRingSizes) {
        QPolygonF ring;
        for (int i = 0; i < size; ++i, at += 2)
            Project(coast, kCoastlinePoints[at], kCoastlinePoints[at + 1],
                    [&](QPointF p) { ring << p; });
        for (const QPointF& p : ring) allFrame_.Add(p);
        coast_.push_back(std::move(ring));
    }
    // The points are the target datum's already: only its grid, when it has one.
    const Transformer plane(
        ConversionBetween(target.Reference, false, target.Reference, grid, toTarget));
    const std::vector<float>& kept = places.Kept();
    for (size_t i = 0; i + 1 < kept.size(); i += 2) {
        const double longitude = kept[i], latitude = kept[i + 1];
        // Taken before projecting, so a kept point that the plane refuses still widens the box.
        box_.Add(longitude, latitude);
        auto take = [&](QPointF p) {
            (OutsideArea(longitude, latitude) ? off_ : land_).push_back(p);
            pointsFrame_.Add(p);
            allFrame_.Add(p);
        };
        if (grid)
            Project(plane, longitude, latitude, take);
        else
            take(QPointF(longitude, latitude));
    }
    // Degrees of longitude are shorter than those of latitude by the cosine of the latitude.
    xScale_ = degrees_ ? std::cos((allFrame_.MinY + allFrame_.MaxY) / 2 * (M_PI / 180)) : 1;
    // ZoomAbout divides by xScale_, and a cosine near zero would flatten the map; below about 3
    // degrees from a pole the scale falls back to 1.
    if (!std::isfinite(xScale_) || xScale_ <= 0.05) xScale_ = 1;
    View(allFrame_);
}

// Clear has already described the map as not yet run, so the text is made again once the flags are
// set.
void TableMap::ShowLayerRun(uint64_t failed) {
    Clear();
    ran_ = layers_ = true;
    failed_ = failed;
    Describe();
    update();
}

// Shows `frame` whole, with a margin.
void TableMap::View(const Frame& frame) {
    zoom_ = 1;
    if (frame.Empty) {
        centreX_ = centreY_ = 0;
        extent_ = 1;
    } else {
        centreX_ = (frame.MinX + frame.MaxX) / 2;
        centreY_ = (frame.MinY + frame.MaxY) / 2;
        // Keeps a single point from giving a zero extent: 0.001 degree or 100 grid units. With the
        // 1.15 margin, points spanning 20000 by 10000 on a grid get an extent of 23000.
        const double smallest = degrees_ ? 0.001 : 100;
        extent_ =
            std::max({(frame.MaxX - frame.MinX) * xScale_, frame.MaxY - frame.MinY, smallest}) *
            1.15;
    }
    Describe();
    update();
}

void TableMap::FitPoints() { View(pointsFrame_.Empty ? allFrame_ : pointsFrame_); }

// The shorter side holds the extent, so the frame fits both ways: 23000 units on a 460 pixel side
// are 50 units a pixel at zoom 1. A side of zero counts as 1 to avoid dividing by it.
double TableMap::UnitsPerPixel() const {
    const int side = std::max(1, std::min(width(), height()));
    return extent_ / side / zoom_;
}

// The plane's y grows upwards and the widget's downwards, hence the minus.
QPointF TableMap::ToWidget(QPointF p) const {
    const double upp = UnitsPerPixel();
    return {width() / 2.0 + (p.x() - centreX_) * xScale_ / upp,
            height() / 2.0 - (p.y() - centreY_) / upp};
}

bool TableMap::InView(QPointF at) const {
    return QRectF(rect()).adjusted(-3, -3, 3, 3).contains(at);
}

int TableMap::PointsInView() const {
    int shown = 0;
    for (const auto* points : {&land_, &off_})
        for (const QPointF& p : *points) shown += InView(ToWidget(p));
    return shown;
}

// Finds the plane point under `at`, then moves the centre so that it stays there. At 50 units a
// pixel, 100 pixels right of the centre is 5000 units; zooming by 1.25 makes that 4000, so the
// centre moves 1000 right. The scale is read again after the clamp, which may cut the factor
// short.
void TableMap::ZoomAbout(QPointF at, double factor) {
    const double upp = UnitsPerPixel();
    const double x = centreX_ + (at.x() - width() / 2.0) * upp / xScale_;
    const double y = centreY_ - (at.y() - height() / 2.0) * upp;
    zoom_ = std::clamp(zoom_ * factor, 0.01, 1e6);
    const double after = UnitsPerPixel();
    centreX_ = x - (at.x() - width() / 2.0) * after / xScale_;
    centreY_ = y + (at.y() - height() / 2.0) * after;
    update();
}

void TableMap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(235, 243, 250));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 110, 90), 1));
    painter.setBrush(QColor(250, 248, 235));
    for (const QPolygonF& ring : coast_) {
        QPolygonF shown;
        for (const QPointF& p : ring) shown << ToWidget(p);
        painter.drawPolygon(shown);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    auto dots = [&](const std::vector<QPointF>& points, const QColor& colour) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (const QPointF& p : points) {
            const QPointF at = ToWidget(p);
            if (InView(at)) painter.drawRect(QRectF(at.x() - 1.5, at.y() - 1.5, 3, 3));
        }
    };
    dots(land_, QColor(0, 70, 200));
    // Drawn after the land points, so that they stay visible where the two overlap.
    dots(off_, OffLandColour());

    // The legend, top left: what is drawn, counted.
    const QFontMetrics metrics = painter.fontMetrics();
    double y = 6 + metrics.ascent();
    auto legend = [&](const QColor& colour, const QString& text) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRect(QRectF(8, y - metrics.ascent() / 2.0 - 3, 6, 6));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(18, y), text);
        y += metrics.height();
    };
    if (!ran_) {
        painter.setPen(Qt::darkGray);
        painter.drawText(QPointF(8, y), tr("轉換後在此顯示結果的點"));
    } else if (layers_) {
        painter.setPen(Qt::black);
        painter.drawText(QPointF(8, y), tr("圖層的圖徵不在地圖上顯示"));
        y += metrics.height();
        if (failed_) legend(FailedColour(), tr("%1 個圖徵失敗").arg(failed_));
    } else {
        // Counts the whole run, not the dots drawn, which may be thinned.
        legend(QColor(0, 70, 200), tr("%1 點").arg(points_ - offLand_));
        if (offLand_) legend(OffLandColour(), tr("%1 點離陸地逾 50 公里").arg(offLand_));
        if (failed_) legend(FailedColour(), tr("%1 列失敗 (無坐標，未畫出)").arg(failed_));
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void TableMap::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    // A purely sideways scroll is left to the parent widget. Half a notch (60) is half a step, a
    // factor of about 1.12.
    if (steps == 0) return event->ignore();
    ZoomAbout(event->position(), std::pow(1.25, steps));
    event->accept();
}

void TableMap::keyPressEvent(QKeyEvent* event) {
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomAbout(centre, 1.25);
            break;
        case Qt::Key_Minus:
            ZoomAbout(centre, 1 / 1.25);
            break;
        case Qt::Key_F:
            FitPoints();
            break;
        default:
            return QWidget::keyPressEvent(event);
    }
    event->accept();
}

void TableMap::mouseDoubleClickEvent(QMouseEvent*) { View(allFrame_); }

void TableMap::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TableMap::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void TableMap::Describe() {
    QString text;
    if (!ran_) {
        text = tr("尚未轉換。");
    } else if (layers_) {
        text = tr("圖層的圖徵不在地圖上顯示。%1 個圖徵失敗。").arg(failed_);
    } else {
        text = tr("已轉換 %1 點，畫出 %2 點；%3 點離陸地逾 50 公里；%4 列失敗，無坐標而未畫出。")
                   .arg(points_)
                   .arg(Drawn())
                   .arg(offLand_)
                   .arg(failed_);
    }
    setAccessibleDescription(text);
}

}  // namespace kestrome
