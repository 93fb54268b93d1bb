#pragma once
// The result box of a batch page: a multi-line text box over one text buffer.
//
// A result list may hold millions of lines. A QPlainTextEdit builds a text block per line,
// which takes seconds and hundreds of megabytes for a million lines, so the box keeps the text
// as one byte buffer with a sparse index of line starts and paints only the lines in view. The
// user selects (mouse, Shift + keys, Ctrl+A), copies (Ctrl+C, context menu) and scrolls as in
// any text box. The first edit (typing, Delete, paste, cut) hands the text to a QPlainTextEdit
// laid over the box, so the box stays editable; the next SetText drops that editor again.
#include <QAbstractScrollArea>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QMenu;
class QPlainTextEdit;

namespace kestrome {

// Registers the boxes' accessible interface (text, caret and selection for screen readers) with
// Qt; the first box created does it.
void InstallResultBoxAccessibility();

class ResultBox : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit ResultBox(QWidget* parent = nullptr);
    ~ResultBox() override;

    // Replaces the whole text. Lines end at '\n'; the bytes are shown as Latin-1 (the results
    // are ASCII). Clears the selection and scrolls to the top.
    void SetText(std::string text);
    void SetText(const QString& text);
    void Clear();

    // The whole text as the user sees it, edits included.
    QString Text() const;
    bool IsEmpty() const;
    // Lines as a text box counts them: a text ending in '\n' has an empty last line.
    std::size_t LineCount() const;
    // Line `line` (from 0) without its line end.
    QString LineText(std::size_t line) const;

    QString SelectedText() const;
    void SelectAll();
    // Puts the selection on the clipboard; nothing when nothing is selected.
    void Copy() const;

    // The editor that took over after the first edit, or null while the box shows its buffer.
    QPlainTextEdit* Editor() const { return editor_; }

  signals:
    // Emitted with the box's context menu (Copy, Select All) just before it is shown, so that
    // a page can add its own commands to it.
    void ContextMenuAboutToShow(QMenu* menu);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    friend class ResultBoxAccessible;  // reads the buffer, moves the caret
                                       // (result_box_accessible.cpp)

    static constexpr int kMargin = 4;  // between the frame and the text, as in a QPlainTextEdit

    std::size_t LineStart(std::size_t line) const;
    std::string_view Line(std::size_t line) const;
    std::size_t LineOf(std::size_t offset) const;
    // The line under a height in the viewport (the first or last line beyond them).
    std::size_t LineAt(int viewportY) const;
    // The caret's rule: the boundary between characters nearest to a point of the viewport.
    std::size_t OffsetAt(const QPoint& viewportPoint) const;
    // A screen reader's rule: the character under a point of the viewport; the line end right
    // of a line, the line's first character in the margin left of it.
    std::size_t CharacterAt(const QPoint& viewportPoint) const;
    // The left and right edge in the viewport of the character `column` of `line`, as the line
    // is painted in one piece: from the width of the text before it to the width of the text up
    // to its end, so that the characters of a line lie edge to edge. The line end is as wide as
    // a space.
    std::pair<int, int> CharacterEdges(std::string_view line, std::size_t column) const;
    int LineHeight() const;
    int TextLeft() const;
    void UpdateScrollBars();
    void MoveCursor(std::size_t offset, bool keepAnchor);
    void Select(std::size_t anchor, std::size_t position);
    void EnsureVisible(std::size_t offset);
    // Tells screen readers where the caret and the selection went.
    void AnnounceCursor(std::size_t oldAnchor, std::size_t oldPosition);
    void PublishSelection() const;
    void ShowMenu(QMenu* menu, const QPoint& globalPos);
    // Hands the text, the selection and the scroll position to a QPlainTextEdit over the box
    // and passes `event` on to it.
    void BeginEditing(QEvent* event);
    void EndEditing();

    std::string text_;
    // Start of every line whose number is a multiple of kIndexStep; the lines between are
    // found by scanning, so the index costs a few bytes per hundred lines.
    static constexpr std::size_t kIndexStep = 64;
    std::vector<std::size_t> index_;
    std::size_t lineCount_ = 1;
    std::size_t longestStart_ = 0, longestSize_ = 0;  // the longest line, in bytes
    std::size_t anchor_ = 0, position_ = 0;
    bool selecting_ = false;
    QPlainTextEdit* editor_ = nullptr;
};

}  // namespace kestrome
