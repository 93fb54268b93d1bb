// The table page's command: the program it runs is found where the build and the installers put
// it, and the command it shows is quoted for this system's shell.
#include "pages/convert_command.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/Unit1.h"
#include "pages/table_sheet.h"

using kestrome::CommandShell;

namespace {

#ifdef Q_OS_WIN
const QString kConverter = QStringLiteral("kestrome-convert.exe");
#else
const QString kConverter = QStringLiteral("kestrome-convert");
#endif

void MakeProgram(const QString& path) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser));
}

}  // namespace

class ConvertCommandTest : public QObject {
    Q_OBJECT

  private slots:
    void quotedForShell_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("posix");
        QTest::addColumn<QString>("cmd");
        QTest::newRow("plain") << "twd97"
                               << "twd97"
                               << "twd97";
        QTest::newRow("option and columns") << "--columns=E,N,H"
                                            << "--columns=E,N,H"
                                            << "--columns=E,N,H";
        QTest::newRow("empty") << ""
                               << "''"
                               << "\"\"";
        QTest::newRow("space") << "Total Station.csv"
                               << "'Total Station.csv'"
                               << "\"Total Station.csv\"";
        QTest::newRow("Windows path") << "C:\\Users\\lin\\points.csv"
                                      << "'C:\\Users\\lin\\points.csv'"
                                      << "C:\\Users\\lin\\points.csv";
        QTest::newRow("Windows path with a space")
            << "C:\\Program Files\\Kestrome\\bin\\kestrome-convert.exe"
            << "'C:\\Program Files\\Kestrome\\bin\\kestrome-convert.exe'"
            << "\"C:\\Program Files\\Kestrome\\bin\\kestrome-convert.exe\"";
        QTest::newRow("Chinese name") << "測量 點位.csv"
                                      << "'測量 點位.csv'"
                                      << "\"測量 點位.csv\"";
        QTest::newRow("cmd's specials, quoted") << "a&b|c<d>e^f(1).csv"
                                                << "'a&b|c<d>e^f(1).csv'"
                                                << "\"a&b|c<d>e^f(1).csv\"";
        QTest::newRow("single quote") << "it's.csv"
                                      << "'it'\\''s.csv'"
                                      << "\"it's.csv\"";
        // cmd expands %NAME% inside quotes as well: every special character gets its ^.
        QTest::newRow("percent") << "100% (%PATH%).csv"
                                 << "'100% (%PATH%).csv'"
                                 << "^\"100^% ^(^%PATH^%^).csv^\"";
        QTest::newRow("exclamation mark") << "done!.csv"
                                          << "'done!.csv'"
                                          << "^\"done^!.csv^\"";
        // A double quote inside: \" for the program, ^ for cmd, whose quoting it would end.
        QTest::newRow("double quote") << "say \"a & b\""
                                      << "'say \"a & b\"'"
                                      << "^\"say \\^\"a ^& b\\^\"^\"";
        // Backslashes: literal, except before a double quote, the closing one included.
        QTest::newRow("folder with a space, trailing backslash") << "D:\\GPS data\\"
                                                                 << "'D:\\GPS data\\'"
                                                                 << "\"D:\\GPS data\\\\\"";
        QTest::newRow("backslashes before a double quote") << "a\\\"b c"
                                                           << "'a\\\"b c'"
                                                           << "^\"a\\\\\\^\"b c^\"";
    }
    void quotedForShell() {
        QFETCH(QString, word);
        QFETCH(QString, posix);
        QFETCH(QString, cmd);
        QCOMPARE(kestrome::QuotedForShell(word, CommandShell::Posix), posix);
        QCOMPARE(kestrome::QuotedForShell(word, CommandShell::Cmd), cmd);
    }

    // The program as its shell's users write it: for cmd with backslashes.
    void commandText_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("shell");
        QTest::addColumn<QString>("text");
        QTest::newRow("installed, cmd")
            << "C:/Program Files/Kestrome/bin/kestrome-convert.exe" << int(CommandShell::Cmd)
            << "\"C:\\Program Files\\Kestrome\\bin\\kestrome-convert.exe\" twd67 twd97 "
               "\"C:\\測量\\a b.csv\" -o out.csv";
        QTest::newRow("installed, POSIX")
            << "/opt/kestrome/kestrome-convert" << int(CommandShell::Posix)
            << "/opt/kestrome/kestrome-convert twd67 twd97 'C:\\測量\\a b.csv' -o out.csv";
        QTest::newRow("on the PATH, cmd")
            << "kestrome-convert" << int(CommandShell::Cmd)
            << "kestrome-convert twd67 twd97 \"C:\\測量\\a b.csv\" -o out.csv";
    }
    void commandText() {
        QFETCH(QString, program);
        QFETCH(int, shell);
        QFETCH(QString, text);
        const QStringList arguments{"twd67", "twd97", "C:\\測量\\a b.csv", "-o", "out.csv"};
        QCOMPARE(kestrome::CommandText(program, arguments, CommandShell(shell)), text);
    }

    // Beside the window's program (the build folder, the Linux package) or in its bin folder
    // (the Windows installer); named beside it when it is in neither, for the message that says
    // so.
    void converterIsFound_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("found");
        QTest::newRow("beside") << QStringList{kConverter} << kConverter;
        QTest::newRow("in bin") << QStringList{"bin/" + kConverter} << "bin/" + kConverter;
        QTest::newRow("both") << QStringList{kConverter, "bin/" + kConverter} << kConverter;
        QTest::newRow("neither") << QStringList{} << kConverter;
        QTest::newRow("a folder of its name in bin")
            << QStringList{"bin/" + kConverter + "/x"} << kConverter;
    }
    void converterIsFound() {
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const QString& name : present) MakeProgram(folder.filePath(name));
        QCOMPARE(kestrome::ConverterIn(folder.path()), folder.filePath(found));
    }

    // The window's table page runs the kestrome-convert built beside the program (the Windows
    // build's tests are written beside it; the Linux build's into a folder of their own).
    void tablePageFindsTheConverter() {
        if (QFileInfo(KESTROME_CONVERT).absolutePath() !=
            QFileInfo(QCoreApplication::applicationFilePath()).absolutePath())
            QSKIP("this test program is not beside kestrome-convert");
        TForm1 window;
        auto* page = window.findChild<TablePage*>(QStringLiteral("TableSheet"));
        QVERIFY(page);
        const QFileInfo program(page->ConverterProgram());
        QVERIFY2(program.isExecutable(), qPrintable(program.filePath()));
        QCOMPARE(program.canonicalFilePath(), QFileInfo(KESTROME_CONVERT).canonicalFilePath());
    }
};

QTEST_MAIN(ConvertCommandTest)
#include "convert_command_test.moc"
