/*
 * Emits clicked() when the left button is released inside the label, not when dragged off.
 */
#include "app/link_label.h"

#include <QMouseEvent>

namespace kestrome {

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

}  // namespace kestrome
