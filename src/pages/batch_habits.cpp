// Point files in and results out on the batch pages, added around their controls: a file dropped
// anywhere on a page loads as if chosen in the open dialog; Ctrl+V or 貼上 in the grid loads
// the clipboard's text as a point file's text; 儲存結果… (Ctrl+S) writes the result box to a
// file and 全部複製 puts it on the clipboard.
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QShortcut>
#include <QTableView>

#include "app/file_drop.h"
#include "app/result_box.h"
#include "app/window_settings.h"
#include "geodesy/errors.h"
#include "pages/batch.h"
#include "table/fields.h"

namespace {

using kestrome::Error;

// The pages' own texts, in the window's language.
QString Tr(const char* text) { return QCoreApplication::translate("BatchHabits", text); }

// "Cannot create file NAME: REASON".
std::string CannotCreate(const QString& fileName, const QString& reason) {
    return Tr(QT_TRANSLATE_NOOP("BatchHabits", "無法建立檔案 %1：%2"))
        .arg(QDir::toNativeSeparators(fileName), reason)
        .toStdString();
}

// The result list as a file for Windows programs too: UTF-8, lines ended by CR LF. Written to a
// temporary file that replaces the target only when complete.
void WriteResults(const QString& fileName, const QString& text) {
    QString crlf = text;
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    crlf.replace(u'\n', QLatin1String("\r\n"));
    const QByteArray bytes = crlf.toUtf8();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(CannotCreate(fileName, file.errorString()));
}

// Why the result list may not be what the user means to save, or empty when it is whole.
QString SaveWarning(const BatchPage& page) {
    if (page.Memo->IsEmpty() && page.FailedRow == 0) return QString();
    if (page.ResultsOfOtherGrid)
        return Tr(QT_TRANSLATE_NOOP(
            "BatchHabits", "這些結果是在表格重新載入之前算出的，不是表格中現有各列的結果。"));
    if (page.FailedRow == 0) return QString();
    const std::size_t rows = page.Model->Rows().size();
    const QString missing =
        page.FailedRow < rows
            ? Tr(QT_TRANSLATE_NOOP("BatchHabits", "第 %1 至 %2 列沒有結果"))
                  .arg(page.FailedRow)
                  .arg(static_cast<qulonglong>(rows))
            : Tr(QT_TRANSLATE_NOOP("BatchHabits", "第 %1 列沒有結果")).arg(page.FailedRow);
    return Tr(QT_TRANSLATE_NOOP("BatchHabits", "結果清單停在第 %1 列，該列計算失敗；%2。"))
        .arg(page.FailedRow)
        .arg(missing);
}

// Asks before saving a list that is not the whole result of the grid; true: save it.
bool ConfirmSave(QWidget* parent, const BatchPage& page) {
    const QString warning = SaveWarning(page);
    if (warning.isEmpty()) return true;
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(),
                    warning + QStringLiteral("\n\n") +
                        Tr(QT_TRANSLATE_NOOP("BatchHabits", "仍要儲存這份清單嗎？")),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("SaveQuestion"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

const char* const kTextFilter = QT_TRANSLATE_NOOP("BatchHabits", "文字檔 (*.txt)");
const char* const kCsvFilter =
    QT_TRANSLATE_NOOP("BatchHabits", "Excel 用的 CSV，逗號分隔，UTF-8 (*.csv)");

// The result list as CSV for a spreadsheet: the blank-separated values of a line become its
// comma-separated fields (quoted where they hold a comma, as decimal commas do), an empty line
// stays empty so that line k is still grid row k, and a byte order mark tells Excel the text is
// UTF-8. Lines end in CR LF.
std::string ResultsAsCsv(std::string_view text) {
    std::string csv = "\xEF\xBB\xBF";
    csv.reserve(text.size() + text.size() / 8 + 3);
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        bool first = true;
        for (std::size_t at = 0;;) {
            at = line.find_first_not_of(" \t", at);
            if (at == std::string_view::npos) break;
            const std::size_t fieldEnd = std::min(line.find_first_of(" \t", at), line.size());
            const std::string_view field = line.substr(at, fieldEnd - at);
            if (!first) csv += ',';
            first = false;
            if (kestrome::NeedsQuotes(field, ','))
                kestrome::AppendQuoted(field, csv);
            else
                csv += field;
            at = fieldEnd;
        }
        csv += "\r\n";
    }
    return csv;
}

void WriteCsv(const QString& fileName, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string csv =
        ResultsAsCsv(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(csv.data(), static_cast<qint64>(csv.size())) !=
            static_cast<qint64>(csv.size()) ||
        !file.commit())
        throw Error(CannotCreate(fileName, file.errorString()));
}

// CSV for a name ending in .csv, or for the CSV filter with any name but a .txt one.
bool SavesCsv(const QFileDialog& dialog, const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) return true;
    return dialog.selectedNameFilter() == Tr(kCsvFilter) &&
           suffix.compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0;
}

QFileDialog* MakeSaveDialog(QWidget* parent) {
    auto* dialog = new QFileDialog(parent, Tr(QT_TRANSLATE_NOOP("BatchHabits", "儲存結果")));
    dialog->setObjectName(QStringLiteral("SaveDialog1"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(
        {Tr(kTextFilter), Tr(kCsvFilter), Tr(QT_TRANSLATE_NOOP("BatchHabits", "所有檔案 (*)"))});
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->selectFile(QStringLiteral("results.txt"));
    // A name typed without a suffix takes the chosen form's.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& filter) {
        dialog->setDefaultSuffix(filter == Tr(kCsvFilter) ? QStringLiteral("csv")
                                                          : QStringLiteral("txt"));
    });
    kestrome::RememberDialogFolder(dialog, QStringLiteral("save"));
    return dialog;
}

}  // namespace

namespace kestrome {

void AddBatchHabits(TForm1& form, BatchPages& pages) {
    QFileDialog* saveDialog = MakeSaveDialog(&form);
    for (BatchPage& page : pages.Pages) {
        BatchPage* p = &page;

        new kestrome::FileDrop(page.Sheet, [&form, &pages, p](const QList<QUrl>& urls) {
            form.Guarded([&] {
                pages.LoadChosen(*p, kestrome::DroppedFile(urls), BatchPage::OnLoad::ClearResults);
            });
        });

        auto* paste = new QAction(Tr(QT_TRANSLATE_NOOP("BatchHabits", "貼上")), page.Grid);
        paste->setShortcut(QKeySequence::Paste);
        paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(paste, &QAction::triggered, &form, [&form, p] {
            form.Guarded([&] {
                const QString text = QGuiApplication::clipboard()->text();
                if (text.isEmpty())
                    throw Error(Tr(QT_TRANSLATE_NOOP("BatchHabits", "剪貼簿中沒有可載入的文字"))
                                    .toStdString());
                const QByteArray bytes = text.toUtf8();
                p->LoadBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                             BatchPage::OnLoad::ClearResults);
            });
        });
        page.Grid->addAction(paste);
        page.Grid->setContextMenuPolicy(Qt::ActionsContextMenu);

        auto save = [&form, saveDialog, p] {
            form.Guarded([&] {
                if (!ConfirmSave(&form, *p)) return;
                if (saveDialog->exec() != QDialog::Accepted) return;
                const QStringList chosen = saveDialog->selectedFiles();
                if (chosen.isEmpty()) return;
                if (SavesCsv(*saveDialog, chosen.first()))
                    WriteCsv(chosen.first(), p->Memo->Text());
                else
                    WriteResults(chosen.first(), p->Memo->Text());
            });
        };
        auto copyAll = [p] { QGuiApplication::clipboard()->setText(p->Memo->Text()); };
        auto* saveKey = new QShortcut(QKeySequence::Save, page.Sheet);
        saveKey->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(saveKey, &QShortcut::activated, &form, save);
        QObject::connect(
            page.Memo, &ResultBox::ContextMenuAboutToShow, &form, [p, save, copyAll](QMenu* menu) {
                menu->addSeparator();
                menu->addAction(Tr(QT_TRANSLATE_NOOP("BatchHabits", "儲存結果…")),
                                QKeySequence::Save, save);
                menu->addAction(Tr(QT_TRANSLATE_NOOP("BatchHabits", "全部複製")), copyAll)
                    ->setEnabled(!p->Memo->IsEmpty());
            });
    }
}

}  // namespace kestrome
