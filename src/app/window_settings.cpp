#include "app/window_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>

namespace kestrome {

namespace {

const char* const kFrameKey = "window/frame";
const char* const kGeometryKey = "window/geometry";

// Saves the window's place whenever it is closed.
class PositionKeeper : public QObject {
  public:
    explicit PositionKeeper(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Close) Save();
        return false;
    }

  private:
    void Save() const {
        const auto settings = ApplicationSettings();
        if (!settings) return;
        settings->setValue(QLatin1String(kFrameKey), window_->frameGeometry());
        settings->setValue(QLatin1String(kGeometryKey), window_->geometry());
    }

    QWidget* window_;
};

// A kept frame as numbers the placing arithmetic can take: a settings file may hold any integers
// (edited by hand, or written on a desktop of another size), and a corner near INT_MAX overflows
// as soon as a width is taken. Only the corners are read; the size is worked out in 64 bits.
constexpr qint64 kFarthest = 1 << 20;  // pixels: beyond any desktop, far from overflow

QRect SaneFrame(const QRect& kept) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    kept.getCoords(&x1, &y1, &x2, &y2);
    const qint64 left = std::clamp<qint64>(x1, -kFarthest, kFarthest);
    const qint64 top = std::clamp<qint64>(y1, -kFarthest, kFarthest);
    const qint64 width = std::clamp<qint64>(qint64(x2) - x1 + 1, 0, kFarthest);
    const qint64 height = std::clamp<qint64>(qint64(y2) - y1 + 1, 0, kFarthest);
    return QRect(int(left), int(top), int(width), int(height));
}

int Overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : common.width() * common.height();
}

// The title bar and borders a window manager usually adds: unknown before the window is shown,
// and on a screen of the laptops' 768 lines every one of them counts.
constexpr QSize kUsualDecoration(16, 40);

// Places a window that has no kept position: on the primary screen's available area, shrunk
// only down to the size it was laid out for.
void FitOnFirstStart(QWidget* window) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    const QSize laidOut = window->size() + kUsualDecoration;
    const QRect fitted =
        FirstStartFrame(QRect(window->pos(), laidOut), primary->availableGeometry(), laidOut);
    window->resize(fitted.size() - kUsualDecoration);
    window->move(fitted.topLeft());
}

}  // namespace

std::unique_ptr<QSettings> ApplicationSettings() {
    if (QCoreApplication::organizationName().isEmpty()) return nullptr;
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QCoreApplication::organizationName(),
                                       QCoreApplication::applicationName());
}

QRect FullyOnScreen(const QRect& frame, const QList<QRect>& screens) {
    if (screens.isEmpty()) return frame;
    QRect screen = screens.first();
    int best = 0;
    for (const QRect& candidate : screens) {
        const int overlap = Overlap(frame, candidate);
        if (overlap > best) {
            best = overlap;
            screen = candidate;
        }
    }
    // Right and bottom edges first, so that a frame larger than the screen keeps its top-left.
    QRect placed = frame;
    if (placed.right() > screen.right()) placed.moveRight(screen.right());
    if (placed.bottom() > screen.bottom()) placed.moveBottom(screen.bottom());
    if (placed.left() < screen.left()) placed.moveLeft(screen.left());
    if (placed.top() < screen.top()) placed.moveTop(screen.top());
    return placed;
}

QString FirstDialogFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QRect FirstStartFrame(const QRect& frame, const QRect& available, const QSize& smallest) {
    const QSize size = frame.size().boundedTo(available.size()).expandedTo(smallest);
    return FullyOnScreen(QRect(frame.topLeft(), size), {available});
}

void KeepWindowPosition(QWidget* window) {
    new PositionKeeper(window);
    const auto settings = ApplicationSettings();
    if (!settings || !settings->contains(QLatin1String(kFrameKey))) return FitOnFirstStart(window);
    const QRect frame = SaneFrame(settings->value(QLatin1String(kFrameKey)).toRect());
    const QRect geometry = SaneFrame(settings->value(QLatin1String(kGeometryKey)).toRect());
    // The frame as it will be: the title bar and borders of last time around today's size.
    const QSize decoration =
        (frame.size() - geometry.size()).expandedTo(QSize(0, 0)).boundedTo(QSize(500, 500));
    const QRect wanted(frame.topLeft(), window->size() + decoration);
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
    window->move(FullyOnScreen(wanted, screens).topLeft());
}

void RememberDialogFolder(QFileDialog* dialog, const QString& key) {
    const QString settingsKey = QStringLiteral("folders/") + key;
    QString folder;
    if (const auto settings = ApplicationSettings())
        folder = settings->value(settingsKey).toString();
    // Not the working folder, which is the program's own when started from a shortcut, where a
    // user may not write.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = FirstDialogFolder();
    dialog->setDirectory(folder);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [settingsKey](const QString& file) {
                         if (const auto settings = ApplicationSettings())
                             settings->setValue(settingsKey, QFileInfo(file).absolutePath());
                     });
}

}  // namespace kestrome
