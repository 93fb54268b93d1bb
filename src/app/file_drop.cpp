/*
 * Takes URL drops for a page through one event filter set on the sheet and the widgets below it,
 * then passes the URLs to the load callback through the event queue. ChildAdded events spread the
 * filter to widgets added later. DroppedFile reduces such a list to one local path or throws
 * Error, so it has to run inside a guard.
 */
#include "app/file_drop.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include "geodesy/errors.h"

namespace kestrome {

FileDrop::FileDrop(QWidget* sheet, std::function<void(const QList<QUrl>&)> load)
    : QObject(sheet), load_(std::move(load)) {
    sheet->setAcceptDrops(true);
    Watch(sheet);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    Q_UNUSED(watched);
    switch (event->type()) {
        case QEvent::ChildAdded:
            // The child may still be under construction at this point, so it is used only as a
            // QWidget.
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                Watch(static_cast<QWidget*>(child));
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Drags without URLs, such as plain text, go on to the widget itself.
            if (!drag->mimeData()->hasUrls()) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasUrls()) return false;
            drop->acceptProposedAction();
            // The URLs are copied because the mime data does not outlive the drop; with this as
            // context, a pending call is dropped if the filter is destroyed first.
            QMetaObject::invokeMethod(
                this, [this, urls = drop->mimeData()->urls()] { load_(urls); },
                Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
    }
}

void FileDrop::Watch(QWidget* widget) {
    widget->installEventFilter(this);
    // findChildren is recursive, so a subtree that arrives already built is covered too.
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

QString DroppedFile(const QList<QUrl>& urls) {
    if (urls.size() != 1)
        throw Error(QCoreApplication::translate("FileDrop", "一次只能拖放一個點位檔；拖放了 %1 項")
                        .arg(urls.size())
                        .toStdString());
    if (!urls.first().isLocalFile())
        throw Error(QCoreApplication::translate("FileDrop", "只能載入本機上的檔案：%1")
                        .arg(urls.first().toDisplayString())
                        .toStdString());
    return urls.first().toLocalFile();
}

}  // namespace kestrome
