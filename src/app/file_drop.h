#pragma once
// A file dropped anywhere on a page, taken as if chosen in the page's open dialog.
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace kestrome {

// Takes file drops for one page on its sheet and on everything on it, including the scroll
// areas' viewports and widgets added later. `load` runs once the drop has returned, so the
// program the file came from is not held up by a long load or a message box.
class FileDrop : public QObject {
  public:
    FileDrop(QWidget* sheet, std::function<void(const QList<QUrl>&)> load);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Watch(QWidget* widget);

    std::function<void(const QList<QUrl>&)> load_;
};

// The one file a drop may carry; throws Error saying why the drop is refused.
QString DroppedFile(const QList<QUrl>& urls);

}  // namespace kestrome
