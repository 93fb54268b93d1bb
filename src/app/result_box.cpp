/*
 * Shows a long result text without a text document: one Latin-1 byte string, painted line by line,
 * with a sparse index of line starts. The cursor and the selection are byte offsets, anchor_ and
 * position_; keys and mouse change them through Select, which scrolls, publishes the selection,
 * repaints and informs screen readers. The first edit moves the text into a QPlainTextEdit laid
 * over the box, and from then on the public text methods answer from that editor. SetText ends
 * this state and returns to the light view.
 */
#include "app/result_box.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <cstring>

namespace kestrome {

namespace {

// Each byte becomes exactly one character, so a byte offset in text_ is also a character count in
// the resulting string.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The cast matters where char is signed: byte 0xE9 would be negative and count as blank, but as
// 233 it belongs to a word.
bool IsWordByte(char c) { return static_cast<unsigned char>(c) > 32; }

// Keys that change the text: they go to the editor.
bool IsEdit(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
        event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteStartOfWord) ||
        event->matches(QKeySequence::DeleteEndOfWord) ||
        event->matches(QKeySequence::DeleteEndOfLine) ||
        event->matches(QKeySequence::InsertParagraphSeparator) ||
        event->matches(QKeySequence::InsertLineSeparator))
        return true;
    // These keys count as edits whatever modifiers are held.
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            return true;
        default:
            break;
    }
    const QString text = event->text();
    // Shift only chooses the character, so it is ignored: Shift+A is typing, while Alt+A stays
    // free for shortcuts.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::ShiftModifier;
    return !text.isEmpty() && text.at(0).isPrint() &&
           (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier ||
            modifiers == (Qt::ControlModifier | Qt::AltModifier));  // AltGr
}

}  // namespace

ResultBox::ResultBox(QWidget* parent) : QAbstractScrollArea(parent) {
    InstallResultBoxAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute composed input would not reach inputMethodEvent, which opens the
    // editor for it.
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);  // the vertical bar counts lines
    // Runs the full reset, so index_ has its first entry and lineCount_ is 1 before any event
    // arrives; LineAt and the key moves rely on at least one line.
    SetText(std::string());
}

ResultBox::~ResultBox() = default;

void ResultBox::SetText(std::string text) {
    // Only a screen reader pays for the old text.
    const QString before = QAccessible::isActive() ? Text() : QString();
    // Comes after Text() above, which has to read the editor while it still exists.
    EndEditing();
    text_ = std::move(text);
    index_.clear();
    lineCount_ = 0;
    longestStart_ = longestSize_ = 0;
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    const char* start = begin;
    for (;;) {
        if (lineCount_ % kIndexStep == 0) index_.push_back(static_cast<std::size_t>(start - begin));
        ++lineCount_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end - start));
        const char* lineEnd = newline ? newline : end;
        if (static_cast<std::size_t>(lineEnd - start) > longestSize_) {
            longestStart_ = static_cast<std::size_t>(start - begin);
            longestSize_ = static_cast<std::size_t>(lineEnd - start);
        }
        if (!newline) break;
        start = newline + 1;
    }
    // The old offsets could lie past the end of the new text.
    anchor_ = position_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent updated(this, 0, before, Latin1(text_));
        QAccessible::updateAccessibility(&updated);
    }
}

// Only Latin-1 characters survive this conversion.
void ResultBox::SetText(const QString& text) { SetText(text.toLatin1().toStdString()); }

void ResultBox::Clear() {
    std::string().swap(text_);  // releases the memory of a large list
    SetText(std::string());
}

QString ResultBox::Text() const { return editor_ ? editor_->toPlainText() : Latin1(text_); }

bool ResultBox::IsEmpty() const { return editor_ ? editor_->document()->isEmpty() : text_.empty(); }

std::size_t ResultBox::LineCount() const {
    return editor_ ? static_cast<std::size_t>(editor_->blockCount()) : lineCount_;
}

QString ResultBox::LineText(std::size_t line) const {
    // A number past the end gives an invalid block, whose text is empty, as in the light view.
    if (editor_) return editor_->document()->findBlockByNumber(static_cast<int>(line)).text();
    return line < lineCount_ ? Latin1(Line(line)) : QString();
}

QString ResultBox::SelectedText() const {
    // Qt separates selected lines by U+2029, which is turned back into a newline here.
    if (editor_)
        return editor_->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n');
    // The anchor lies after the position when the selection was made backwards.
    const auto [from, to] = std::minmax(anchor_, position_);
    return Latin1(std::string_view(text_).substr(from, to - from));
}

void ResultBox::SelectAll() {
    if (editor_) return editor_->selectAll();
    const std::size_t oldAnchor = anchor_, oldPosition = position_;
    // Set directly and not through Select, which would scroll to the end of the text; the view
    // stays where it is.
    anchor_ = 0;
    position_ = text_.size();
    PublishSelection();
    viewport()->update();
    AnnounceCursor(oldAnchor, oldPosition);
}

void ResultBox::Copy() const {
    if (editor_) return editor_->copy();
    // An empty selection leaves the clipboard as it was.
    if (anchor_ != position_) QApplication::clipboard()->setText(SelectedText());
}

std::size_t ResultBox::LineStart(std::size_t line) const {
    std::size_t offset = index_[line / kIndexStep];
    for (std::size_t skip = line % kIndexStep; skip > 0; --skip)
        offset = static_cast<std::size_t>(static_cast<const char*>(std::memchr(
                                              text_.data() + offset, '\n', text_.size() - offset)) -
                                          text_.data()) +
                 1;
    return offset;
}

// The result excludes the newline and points into text_, so it holds only until the text changes.
// On the last line find returns npos, and the whole rest is taken.
std::string_view ResultBox::Line(std::size_t line) const {
    const std::size_t start = LineStart(line);
    const std::string_view rest = std::string_view(text_).substr(start);
    return rest.substr(0, rest.find('\n'));
}

std::size_t ResultBox::LineOf(std::size_t offset) const {
    const auto after = std::upper_bound(index_.begin(), index_.end(), offset);
    std::size_t line = static_cast<std::size_t>(after - index_.begin() - 1) * kIndexStep;
    std::size_t start = index_[line / kIndexStep];
    const std::string_view text(text_);
    for (;;) {
        const std::size_t newline = text.find('\n', start);
        if (newline == std::string_view::npos || newline >= offset) return line;
        start = newline + 1;
        ++line;
    }
}

int ResultBox::LineHeight() const { return fontMetrics().lineSpacing(); }

// Becomes negative once the view is scrolled right by more than the margin.
int ResultBox::TextLeft() const { return kMargin - horizontalScrollBar()->value(); }

std::size_t ResultBox::LineAt(int y) const {
    const long long row = verticalScrollBar()->value() +
                          static_cast<long long>(std::max(0, y - kMargin)) / LineHeight();
    return static_cast<std::size_t>(
        std::clamp<long long>(row, 0, static_cast<long long>(lineCount_) - 1));
}

// Finds the gap between characters nearest to the point, for placing the cursor. With characters
// 10 pixels wide, 14 pixels into the line gives column 1 and 16 gives column 2, as the middle of
// the second character is at 15. Beyond the line it gives the line's end.
std::size_t ResultBox::OffsetAt(const QPoint& point) const {
    const std::size_t line = LineAt(point.y());
    const std::string_view text = Line(line);
    const QFontMetrics metrics = fontMetrics();
    int x = TextLeft();
    std::size_t column = 0;
    for (; column < text.size(); ++column) {
        const int advance = metrics.horizontalAdvance(QLatin1Char(text[column]));
        if (point.x() < x + advance / 2) break;
        x += advance;
    }
    return LineStart(line) + column;
}

// Finds the character under the point, not the nearest gap: with characters 10 pixels wide, both
// 14 and 16 pixels give column 1. Beyond the line it gives the line's end.
std::size_t ResultBox::CharacterAt(const QPoint& point) const {
    const std::size_t line = LineAt(point.y());
    const std::string_view text = Line(line);
    const QFontMetrics metrics = fontMetrics();
    const int x = point.x() - TextLeft();
    // The first character whose right edge lies right of x; the right edges grow along the line.
    std::size_t low = 0, high = text.size();
    // Halving the range means that only a few prefixes are measured, even on a long line.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (metrics.horizontalAdvance(Latin1(text.substr(0, middle + 1))) > x)
            high = middle;
        else
            low = middle + 1;
    }
    return LineStart(line) + low;
}

// Measures whole prefixes, as paintEvent does, so the edges agree with the painted selection. At
// the line's end a space's width stands for the line break.
std::pair<int, int> ResultBox::CharacterEdges(std::string_view line, std::size_t column) const {
    const QFontMetrics metrics = fontMetrics();
    const int left = TextLeft() + metrics.horizontalAdvance(Latin1(line.substr(0, column)));
    if (column >= line.size()) return {left, left + metrics.horizontalAdvance(QLatin1Char(' '))};
    return {left, TextLeft() + metrics.horizontalAdvance(Latin1(line.substr(0, column + 1)))};
}

// Depends on the text, the viewport's size and the font, so it must run after a change to any of
// them.
void ResultBox::UpdateScrollBars() {
    const int visibleLines = std::max(1, (viewport()->height() - kMargin) / LineHeight());
    QScrollBar* vertical = verticalScrollBar();
    vertical->setPageStep(visibleLines);
    // The last position still fills the page: 100 lines with 30 visible give a range of 0 to 70.
    const std::size_t lastTop = lineCount_ > static_cast<std::size_t>(visibleLines)
                                    ? lineCount_ - static_cast<std::size_t>(visibleLines)
                                    : 0;
    // A scroll bar holds an int, so a larger line number is capped.
    vertical->setRange(0, static_cast<int>(std::min<std::size_t>(lastTop, INT_MAX)));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(fontMetrics().averageCharWidth());
    // The results' digits are of one width in any usual font, so the longest line is the
    // widest one.
    const int widest = fontMetrics().horizontalAdvance(
        Latin1(std::string_view(text_).substr(longestStart_, longestSize_)));
    horizontal->setRange(0, std::max(0, widest + 2 * kMargin - viewport()->width()));
}

// Draws from the first visible line down to the viewport's lower edge, so the number of lines
// drawn does not grow with the text.
void ResultBox::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& colors = palette();
    const QFontMetrics metrics = fontMetrics();
    const int height = LineHeight();
    const int left = TextLeft();
    const auto [selectionStart, selectionEnd] = std::minmax(anchor_, position_);
    const std::size_t first = static_cast<std::size_t>(verticalScrollBar()->value());
    // Counted from the first visible line, and negative when the cursor is above the view, so that
    // no painted line matches.
    const int cursorLine = static_cast<int>(LineOf(position_)) - static_cast<int>(first);
    int y = kMargin;
    for (std::size_t line = first; line < lineCount_ && y < viewport()->height();
         ++line, y += height) {
        const std::size_t start = LineStart(line);
        const std::string_view text = Line(line);
        const QString shown = Latin1(text);
        painter.setPen(colors.color(QPalette::Text));
        painter.drawText(left, y + metrics.ascent(), shown);
        // The selected part of the line, the line end included, drawn over in its colours.
        const std::size_t end = start + text.size();
        // A selection that begins at a line's end still covers its newline. In "ab", newline,
        // "cd", selecting 2 to 4 marks a space's width after "ab" and then the "c".
        if (selectionStart != selectionEnd && selectionStart <= end && selectionEnd > start) {
            const std::size_t from = std::max(selectionStart, start) - start;
            const std::size_t to = std::min(selectionEnd, end) - start;
            const int x0 = left + metrics.horizontalAdvance(shown.left(static_cast<int>(from)));
            int x1 = left + metrics.horizontalAdvance(shown.left(static_cast<int>(to)));
            if (selectionEnd > end) x1 += metrics.horizontalAdvance(QLatin1Char(' '));
            const QRect selected(x0, y, x1 - x0, height);
            painter.fillRect(selected, colors.brush(QPalette::Highlight));
            painter.save();
            // The whole line is drawn again under a clip, so the selected characters keep the
            // exact places they had in the first drawing.
            painter.setClipRect(selected);
            painter.setPen(colors.color(QPalette::HighlightedText));
            painter.drawText(left, y + metrics.ascent(), shown);
            painter.restore();
        }
        if (hasFocus() && static_cast<int>(line - first) == cursorLine) {
            const int x =
                left + metrics.horizontalAdvance(shown.left(static_cast<int>(position_ - start)));
            painter.fillRect(QRect(x, y, 1, height), colors.color(QPalette::Text));
        }
    }
}

void ResultBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    // The editor covers the whole box, scroll bars included, and brings its own.
    if (editor_) editor_->setGeometry(rect());
}

// Without keepAnchor the anchor moves along, which clears the selection; with it the selection
// stretches from the old anchor.
void ResultBox::MoveCursor(std::size_t offset, bool keepAnchor) {
    Select(keepAnchor ? anchor_ : offset, offset);
}

void ResultBox::Select(std::size_t anchor, std::size_t position) {
    // Kept for AnnounceCursor, which reports only what differs from them.
    const std::size_t oldAnchor = anchor_, oldPosition = position_;
    // Offsets past the end are cut to it, as the line lookups below need a position inside the
    // text.
    anchor_ = std::min(anchor, text_.size());
    position_ = std::min(position, text_.size());
    EnsureVisible(position_);
    PublishSelection();
    viewport()->update();
    AnnounceCursor(oldAnchor, oldPosition);
}

void ResultBox::AnnounceCursor(std::size_t oldAnchor, std::size_t oldPosition) {
    // Cheap when no screen reader listens: Qt drops the events at once.
    auto offset = [](std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, INT_MAX)); };
    if (position_ != oldPosition) {
        QAccessibleTextCursorEvent moved(this, offset(position_));
        QAccessible::updateAccessibility(&moved);
    }
    const auto [from, to] = std::minmax(anchor_, position_);
    // Compares the ordered ends, so turning the same range round is no selection change, while a
    // plain cursor move is reported with both ends equal.
    if (std::min(oldAnchor, oldPosition) != from || std::max(oldAnchor, oldPosition) != to) {
        QAccessibleTextSelectionEvent selected(this, offset(from), offset(to));
        selected.setCursorPosition(offset(position_));
        QAccessible::updateAccessibility(&selected);
    }
}

void ResultBox::EnsureVisible(std::size_t offset) {
    const std::size_t line = LineOf(offset);
    QScrollBar* vertical = verticalScrollBar();
    const auto top = static_cast<std::size_t>(vertical->value());
    const auto visible = static_cast<std::size_t>(vertical->pageStep());
    if (line < top)
        vertical->setValue(static_cast<int>(line));
    else if (line >= top + visible)
        vertical->setValue(static_cast<int>(line - visible + 1));
    const std::size_t start = LineStart(line);
    const int x = fontMetrics().horizontalAdvance(
        Latin1(std::string_view(text_).substr(start, offset - start)));
    // x is measured from the start of the text, as is the bar's value; both margins are added to
    // match the range set in UpdateScrollBars.
    QScrollBar* horizontal = horizontalScrollBar();
    if (x < horizontal->value())
        horizontal->setValue(x);
    else if (x + 2 * kMargin > horizontal->value() + viewport()->width())
        horizontal->setValue(x + 2 * kMargin - viewport()->width());
}

void ResultBox::PublishSelection() const {
    QClipboard* clipboard = QApplication::clipboard();
    // An empty selection must not wipe what another program placed there.
    if (clipboard->supportsSelection() && anchor_ != position_)
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void ResultBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) return Copy();
    if (event->matches(QKeySequence::SelectAll)) return SelectAll();
    if (IsEdit(event)) return BeginEditing(event);

    const std::size_t line = LineOf(position_);
    const std::size_t start = LineStart(line);
    const std::size_t column = position_ - start;
    // Keeps the column when changing lines, cut to the length of the target line. It comes from
    // the current position at each key press, so passing a short line narrows it for the next
    // move.
    auto onLine = [&](std::size_t target) {
        const std::size_t targetStart = LineStart(target);
        return targetStart + std::min(column, Line(target).size());
    };
    const std::size_t page = static_cast<std::size_t>(verticalScrollBar()->pageStep());
    struct Move {
        QKeySequence::StandardKey Plain, Extend;
        std::size_t Target;
    };
    // Every target is worked out before the key is matched, so each must be valid for any
    // position: down on the last line goes to the end of the text, up on the first line to its
    // start.
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar,
         std::min(position_ + 1, text_.size())},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
         position_ > 0 ? position_ - 1 : 0},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine,
         line + 1 < lineCount_ ? onLine(line + 1) : text_.size()},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine,
         line > 0 ? onLine(line - 1) : 0},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage,
         onLine(std::min(line + page, lineCount_ - 1))},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage,
         onLine(line > page ? line - page : 0)},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, start},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, start + Line(line).size()},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, 0},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, text_.size()},
    };
    // The plain key drops the selection, the extending one keeps the anchor.
    for (const Move& move : moves) {
        if (event->matches(move.Plain)) return MoveCursor(move.Target, false);
        if (event->matches(move.Extend)) return MoveCursor(move.Target, true);
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ResultBox::inputMethodEvent(QInputMethodEvent* event) {
    // The editor has to take over at the first preedit text, not only at the commit, to show the
    // composition from its beginning.
    if (!event->commitString().isEmpty() || !event->preeditString().isEmpty())
        return BeginEditing(event);
    QAbstractScrollArea::inputMethodEvent(event);
}

void ResultBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) return BeginEditing(event);  // pastes on X11
    if (event->button() != Qt::LeftButton) return;
    // Marks a drag until the left button is released; mouse moves outside a drag are ignored.
    selecting_ = true;
    MoveCursor(OffsetAt(event->position().toPoint()),
               event->modifiers().testFlag(Qt::ShiftModifier));
}

void ResultBox::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_) return;
    MoveCursor(OffsetAt(event->position().toPoint()), true);
}

void ResultBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) selecting_ = false;
}

void ResultBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A number: the run of non-blank characters around the point.
    std::size_t from = OffsetAt(event->position().toPoint()), to = from;
    while (from > 0 && IsWordByte(text_[from - 1])) --from;
    while (to < text_.size() && IsWordByte(text_[to])) ++to;
    // In "12.5 30" a double click at offset 2 selects 0 to 4. Between two blanks both ends are
    // equal and only the cursor is placed. As selecting_ is not set here, moving the mouse before
    // the release does not change the word.
    Select(from, to);
}

void ResultBox::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(tr("複製(&C)"), QKeySequence::Copy, this, &ResultBox::Copy);
    copy->setEnabled(anchor_ != position_);
    QAction* selectAll =
        menu->addAction(tr("全選(&A)"), QKeySequence::SelectAll, this, &ResultBox::SelectAll);
    selectAll->setEnabled(!text_.empty());
    ShowMenu(menu, event->globalPos());
}

// Takes over the menu, which deletes itself on closing because popup returns at once. The signal
// comes before the menu is shown, so that a receiver can still change its entries.
void ResultBox::ShowMenu(QMenu* menu, const QPoint& globalPos) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    emit ContextMenuAboutToShow(menu);
    menu->popup(globalPos);
}

void ResultBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Line height and text widths follow the font, so the ranges and the page step have to be
        // worked out again.
        UpdateScrollBars();
        viewport()->update();
    }
}

void ResultBox::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The cursor is painted only while the box has the focus.
    viewport()->update();
}

void ResultBox::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Creates the editor at the first edit, hands over text, selection and scroll position, then
// passes on the event, so that the key that started the edit is not lost. Later calls only pass on
// their event.
void ResultBox::BeginEditing(QEvent* event) {
    if (!editor_) {
        editor_ = new QPlainTextEdit(this);
        editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
        // A result list holds no tabs: Tab moves on to the next control, as before the edit.
        editor_->setTabChangesFocus(true);
        editor_->setHorizontalScrollBarPolicy(horizontalScrollBarPolicy());
        editor_->setVerticalScrollBarPolicy(verticalScrollBarPolicy());
        editor_->setFrameShape(QFrame::NoFrame);
        editor_->setGeometry(rect());
        editor_->setPlainText(Latin1(text_));
        QTextCursor cursor(editor_->document());
        // Setting the anchor first and then the position with KeepAnchor preserves the direction
        // of the selection.
        cursor.setPosition(static_cast<int>(anchor_));
        cursor.setPosition(static_cast<int>(position_), QTextCursor::KeepAnchor);
        editor_->setTextCursor(cursor);
        // The editor's vertical bar counts lines too.
        editor_->verticalScrollBar()->setValue(verticalScrollBar()->value());
        editor_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
        // The editor now holds the only copy. This must follow the lines above, which still read
        // the old text and offsets; what remains is the state of an empty text, with one line, so
        // the line lookups still work.
        std::string().swap(text_);
        index_.assign(1, 0);
        lineCount_ = 1;
        longestStart_ = longestSize_ = 0;
        anchor_ = position_ = 0;
        editor_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(editor_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            ShowMenu(editor_->createStandardContextMenu(at), editor_->mapToGlobal(at));
        });
        // Focus given to the box from now on goes to the editor.
        setFocusProxy(editor_);
        editor_->show();
        editor_->setFocus();
    }
    QApplication::sendEvent(editor_, event);
}

// Does not bring the edited text back: SetText, which calls this, replaces it right after.
void ResultBox::EndEditing() {
    if (!editor_) return;
    // Asked before the editor is deleted, as the focus goes with it. The proxy must be gone as
    // well before setFocus can give the focus to the box itself.
    const bool hadFocus = editor_->hasFocus();
    setFocusProxy(nullptr);
    delete editor_;
    editor_ = nullptr;
    if (hadFocus) setFocus();
}

}  // namespace kestrome
