// What a screen reader reads of a result box: its text, the caret and the selection, through
// QAccessibleTextInterface. The box paints its own text, so Qt knows nothing of it by itself.
//
// Offsets are characters; the box holds one byte per character. Lines are found through the
// box's line index, so reading the line at the caret costs the same in a list of ten lines or
// of millions. Once the user has edited the list, the editor laid over the box holds the text,
// and its own interface answers.
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>
#include <climits>

#include "app/result_box.h"

namespace kestrome {

namespace {

int ToInt(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, INT_MAX)); }

// A few lines of the box as a text of their own, so that Qt's word and sentence boundaries run
// over them and not over the whole list.
class StringText : public QAccessibleTextInterface {
  public:
    explicit StringText(QString text) : text_(std::move(text)) {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return text_.mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(text_.size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = *end = 0;
        return QString();
    }

  private:
    QString text_;
};

}  // namespace

class ResultBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit ResultBoxAccessible(ResultBox* box)
        : QAccessibleWidget(box, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Value:
                return Box()->Text();
            case QAccessible::Name:
                // The box's caption is its group's ("Result結果").
                if (Box()->accessibleName().isEmpty())
                    if (auto* group = qobject_cast<QGroupBox*>(Box()->parentWidget()))
                        return group->title();
                break;
            default:
                break;
        }
        return QAccessibleWidget::text(t);
    }

    // Selection and caret.
    void selection(int index, int* start, int* end) const override {
        if (QAccessibleTextInterface* editor = Editor())
            return editor->selection(index, start, end);
        *start = *end = 0;
        if (index != 0 || Box()->anchor_ == Box()->position_) return;
        const auto [from, to] = std::minmax(Box()->anchor_, Box()->position_);
        *start = ToInt(from);
        *end = ToInt(to);
    }
    int selectionCount() const override {
        if (QAccessibleTextInterface* editor = Editor()) return editor->selectionCount();
        return Box()->anchor_ != Box()->position_ ? 1 : 0;
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (QAccessibleTextInterface* editor = Editor()) return editor->removeSelection(index);
        if (index == 0) Box()->Select(Box()->position_, Box()->position_);
    }
    void setSelection(int index, int start, int end) override {
        if (QAccessibleTextInterface* editor = Editor())
            return editor->setSelection(index, start, end);
        if (index == 0) Box()->Select(Offset(start), Offset(end));
    }
    int cursorPosition() const override {
        if (QAccessibleTextInterface* editor = Editor()) return editor->cursorPosition();
        return ToInt(Box()->position_);
    }
    void setCursorPosition(int position) override {
        if (QAccessibleTextInterface* editor = Editor()) return editor->setCursorPosition(position);
        Box()->Select(Offset(position), Offset(position));
    }

    // Text.
    QString text(int start, int end) const override {
        if (QAccessibleTextInterface* editor = Editor()) return editor->text(start, end);
        const std::size_t from = Offset(start), to = Offset(end);
        return to > from ? Latin1(from, to) : QString();
    }
    int characterCount() const override {
        if (QAccessibleTextInterface* editor = Editor()) return editor->characterCount();
        return ToInt(Box()->text_.size());
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        return Around(offset, type, 0, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        return Around(offset, type, -1, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        return Around(offset, type, +1, start, end);
    }

    // Geometry, in screen coordinates.
    QRect characterRect(int offset) const override {
        if (QAccessibleTextInterface* editor = Editor()) return editor->characterRect(offset);
        const ResultBox* box = Box();
        const std::size_t at = Offset(offset);
        const std::size_t line = box->LineOf(at);
        const std::size_t start = box->LineStart(line);
        const auto [left, right] = box->CharacterEdges(box->Line(line), at - start);
        const long long row = static_cast<long long>(line) - box->verticalScrollBar()->value();
        const long long y = ResultBox::kMargin + row * box->LineHeight();
        if (y < INT_MIN / 2 || y > INT_MAX / 2) return QRect();  // far out of view
        const QRect inViewport(left, static_cast<int>(y), right - left, box->LineHeight());
        return QRect(box->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        if (QAccessibleTextInterface* editor = Editor()) return editor->offsetAtPoint(point);
        const QWidget* viewport = Box()->viewport();
        const QPoint local = viewport->mapFromGlobal(point);
        if (!viewport->rect().contains(local)) return -1;
        // The character under the point, not the caret's nearest boundary: with some fonts the
        // middle of a character is already nearer to the boundary after it.
        return ToInt(Box()->CharacterAt(local));
    }
    void scrollToSubstring(int start, int end) override {
        if (QAccessibleTextInterface* editor = Editor())
            return editor->scrollToSubstring(start, end);
        Box()->EnsureVisible(Offset(start));
    }
    QString attributes(int offset, int* start, int* end) const override {
        if (QAccessibleTextInterface* editor = Editor())
            return editor->attributes(offset, start, end);
        // One plain font throughout.
        *start = 0;
        *end = characterCount();
        return QString();
    }

  private:
    ResultBox* Box() const { return static_cast<ResultBox*>(widget()); }

    QAccessibleTextInterface* Editor() const {
        if (QPlainTextEdit* editor = Box()->Editor())
            if (QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(editor))
                return edit->textInterface();
        return nullptr;
    }

    // An offset from a screen reader, within the text: -1 is the end, -2 the caret.
    std::size_t Offset(int offset) const {
        if (offset == -2) return Box()->position_;
        if (offset < 0) return Box()->text_.size();
        return std::min(static_cast<std::size_t>(offset), Box()->text_.size());
    }

    QString Latin1(std::size_t from, std::size_t to) const {
        return QString::fromLatin1(Box()->text_.data() + from, static_cast<qsizetype>(to - from));
    }

    // [start, end) of line `line`, its line end included.
    std::pair<std::size_t, std::size_t> LineRange(std::size_t line) const {
        const std::size_t start = Box()->LineStart(line);
        const std::size_t end = start + Box()->Line(line).size();
        return {start, std::min(end + 1, Box()->text_.size())};
    }

    // The text unit at `offset` (step 0), or the one before (-1) or after (+1) it.
    QString Around(int offset, QAccessible::TextBoundaryType type, int step, int* start,
                   int* end) const {
        if (QAccessibleTextInterface* editor = Editor()) {
            if (step < 0) return editor->textBeforeOffset(offset, type, start, end);
            if (step > 0) return editor->textAfterOffset(offset, type, start, end);
            return editor->textAtOffset(offset, type, start, end);
        }
        *start = *end = -1;
        const ResultBox* box = Box();
        const std::size_t at = Offset(offset);
        const std::size_t line = box->LineOf(at);
        if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
            // A line of the list is a paragraph of a plain text box too.
            if ((step < 0 && line == 0) || (step > 0 && line + 1 >= box->lineCount_))
                return QString();
            const auto [from, to] = LineRange(line + step);
            *start = ToInt(from);
            *end = ToInt(to);
            return Latin1(from, to);
        }
        if (type == QAccessible::NoBoundary) {
            if (step != 0) return QString();
            *start = 0;
            *end = characterCount();
            return Latin1(0, box->text_.size());
        }
        // Characters, words and sentences: Qt's own rules over the lines around the offset,
        // enough for the unit before and after it.
        const std::size_t first = line >= 2 ? line - 2 : 0;
        const std::size_t last = std::min(line + 2, box->lineCount_ - 1);
        const std::size_t from = box->LineStart(first);
        const std::size_t to = LineRange(last).second;
        const StringText near(Latin1(from, to));
        const int local = static_cast<int>(at - from);
        QString unit;
        if (step < 0)
            unit = near.textBeforeOffset(local, type, start, end);
        else if (step > 0)
            unit = near.textAfterOffset(local, type, start, end);
        else
            unit = near.textAtOffset(local, type, start, end);
        if (*start >= 0) {
            *start += ToInt(from);
            *end += ToInt(from);
        }
        return unit;
    }
};

namespace {

QAccessibleInterface* ResultBoxFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("kestrome::ResultBox") && object && object->isWidgetType())
        return new ResultBoxAccessible(static_cast<ResultBox*>(object));
    return nullptr;
}

}  // namespace

void InstallResultBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(ResultBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace kestrome
