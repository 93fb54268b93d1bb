/*
 * Creates the controls of a page as children of the given parent, which owns them, and sets their
 * object names so that they can be found by name later. Most are placed at fixed pixel positions;
 * radio items are stacked by a layout inside their group box. RadioItem and ItemIndex keep no
 * index of their own and read the group's direct children, so the order in which PlaceRadioGroup
 * creates the buttons is the item order.
 */
#include "app/form_builders.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrome {

QFont SystemFont(int px) {
    QFont font;
    font.setBold(true);
    font.setPixelSize(px);
    return font;
}

QFont MingFont(int px) {
    QFont font;
    // Windows has PMingLiU with Traditional Chinese, and Microsoft JhengHei on every install.
    font.setFamilies({QStringLiteral("PMingLiU"), QStringLiteral("新細明體"),
                      QStringLiteral("MingLiU"), QStringLiteral("Microsoft JhengHei"),
                      QStringLiteral("AR PL UMing TW"), QStringLiteral("AR PL UMing")});
    font.setPixelSize(px);
    return font;
}

QFont MingFontPoints(int points) {
    // The 12 has no effect on the result: a QFont holds either a pixel or a point size, and
    // setPointSize replaces the first.
    QFont font = MingFont(12);
    font.setPointSize(points);
    return font;
}

QLabel* PlaceLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                   const QFont& font) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->move(left, top);
    // No layout sizes the label, so it is fitted to its text here, after setFont, because the size
    // depends on the font.
    label->adjustSize();
    return label;
}

QLineEdit* PlaceEdit(QWidget* parent, const char* name, const QString& text, int left, int top,
                     int width, int height) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(left, top, width, height);
    return edit;
}

QPushButton* PlaceButton(QWidget* parent, const char* name, const QString& caption, int left,
                         int top, int width, int height) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, width, height);
    return button;
}

QGroupBox* PlaceGroupBox(QWidget* parent, const char* name, const QString& caption, int left,
                         int top, int width, int height) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(left, top, width, height);
    return box;
}

QGroupBox* PlaceRadioGroup(QWidget* parent, const char* name, const QString& caption,
                           const QStringList& items, int selected, int left, int top, int width,
                           int height) {
    QGroupBox* group = PlaceGroupBox(parent, name, caption, left, top, width, height);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], group);
        item->setObjectName(QString::fromLatin1(name) + QStringLiteral("_Item") +
                            QString::number(i));
        // Buttons under one parent exclude each other, so at most one stays checked. With three
        // items and selected 1, NAME_Item1 is checked; -1 matches no index and leaves the group
        // without a choice.
        item->setChecked(i == selected);
        layout->addWidget(item);
    }
    return group;
}

QRadioButton* RadioItem(const QGroupBox* radioGroup, int index) {
    // Only direct children count, so radio buttons nested deeper in the group would not shift the
    // indexes.
    const auto items = radioGroup->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    // An index outside the items gives nullptr, which the caller has to expect.
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}

int ItemIndex(const QGroupBox* radioGroup) {
    const auto items = radioGroup->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->isChecked()) return i;
    return -1;
}

// The page needs its objectName before this call, since both inner names are built from it, and
// must not have a layout yet. The returned widget has none either: it is stretched to the
// viewport, and scroll bars appear only when its minimum size is larger, so the caller has to give
// it a minimum size or a layout.
QWidget* ScrollingContent(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes to the controls, not to the area
    auto* content = new QWidget;
    content->setObjectName(page->objectName() + QStringLiteral("Content"));
    // The scroll area takes ownership here, which is why content is created without a parent.
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return content;
}

// The focus moves only if the summary is visible in the active window, so a run that ends while
// the user is on another page or in another program does not pull the focus away.
void AnnounceResult(QWidget* summary) {
    QAccessibleEvent alert(summary, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    // Screen readers that let alerts pass read the control that takes the focus.
    if (summary->isVisible() && summary->window()->isActiveWindow())
        summary->setFocus(Qt::OtherFocusReason);
}

}  // namespace kestrome
