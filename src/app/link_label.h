#pragma once
// A label that reports a click anywhere on it (the About page's links).
#include <QLabel>

namespace kestrome {

class LinkLabel : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kestrome
