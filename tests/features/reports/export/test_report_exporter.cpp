#include "features/reports/export/report_exporter.h"
#include "platform/files/file_dialogs.h"
#include "platform/files/file_writer.h"
#include "platform/files/save_folder.h"

#include "support/answering_file_dialogs.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

} // namespace

class TestReportExporter : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<AnsweringDialogs> m_dialogs;
    QTemporaryDir m_dir;
    QTemporaryDir m_preferences;

private Q_SLOTS:
    void init()
    {
        m_dialogs = std::make_shared<AnsweringDialogs>();
        FileDialogs::setCurrent(m_dialogs);
        SaveFolder::setPreferencesFile(m_preferences.filePath(QStringLiteral("preferences.ini")));
    }
    void cleanup()
    {
        FileDialogs::setCurrent(nullptr);
        SaveFolder::setPreferencesFile({});
    }

    void cancelledDialogWritesNothing()
    {
        m_dialogs->answer = std::nullopt;
        const ReportExportResult result = awaitTask(exportReport(
            {.bytes = "data", .suggestedFileName = QStringLiteral("Rent/Charges: May?"), .mimeType = "text/csv"}));
        QVERIFY(!result.saved);
        QCOMPARE(result.path, std::nullopt);
        QCOMPARE(m_dialogs->proposed, QStringList{QStringLiteral("Rent_Charges_ May_")});
        QVERIFY(QDir(m_dir.path()).isEmpty());
    }

    void savesBytesAtTheChosenPathAsItIs()
    {
        const QString target = m_dir.filePath(QStringLiteral("chosen-without-extension"));
        m_dialogs->answer = target;
        const ReportExportResult result = awaitTask(exportReport({.bytes = "%PDF-1.4 body",
                                                                  .suggestedFileName = QStringLiteral("R-0001.pdf"),
                                                                  .mimeType = "application/pdf"}));
        QVERIFY(result.saved);
        QCOMPARE(result.path, std::optional<QString>(target));
        QCOMPARE(contentOf(target), QByteArray("%PDF-1.4 body"));
        QCOMPARE(m_dialogs->proposed, QStringList{QStringLiteral("R-0001.pdf")});
    }

    void replacesAnExistingFileCompletely()
    {
        const QString target = m_dir.filePath(QStringLiteral("existing.csv"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(4096, 'x'));
        }
        m_dialogs->answer = target;
        const ReportExportResult result =
            awaitTask(exportReport({.bytes = "short", .suggestedFileName = QStringLiteral("a.csv"), .mimeType = {}}));
        QVERIFY(result.saved);
        QCOMPARE(contentOf(target), QByteArray("short"));
    }

    void failedWriteReachesTheCaller()
    {
        // A folder in the place of the file cannot be written.
        const QString folder = m_dir.filePath(QStringLiteral("a-folder"));
        QVERIFY(QDir().mkpath(folder));
        m_dialogs->answer = folder;
        QVERIFY_THROWS_EXCEPTION(
            FileWriteError,
            awaitTask(exportReport({.bytes = "x", .suggestedFileName = QStringLiteral("x.csv"), .mimeType = {}})));

        m_dialogs->answer = m_dir.filePath(QStringLiteral("no-such-folder/x.csv"));
        QVERIFY_THROWS_EXCEPTION(
            FileWriteError,
            awaitTask(exportReport({.bytes = "x", .suggestedFileName = QStringLiteral("x.csv"), .mimeType = {}})));
    }

    // The folder of a saved file is where the next save dialog starts; a save that failed, or a
    // cancelled dialog, leaves it as it was.
    void savedFolderIsWhereTheNextDialogStarts()
    {
        const QString reports = m_dir.filePath(QStringLiteral("Reports"));
        QVERIFY(QDir().mkpath(reports));
        m_dialogs->answer = reports + QStringLiteral("/units.csv");
        QVERIFY(
            awaitTask(exportReport({.bytes = "x", .suggestedFileName = QStringLiteral("units.csv"), .mimeType = {}}))
                .saved);
        QCOMPARE(SaveFolder::start(), reports);

        m_dialogs->answer = m_dir.filePath(QStringLiteral("gone/units.csv"));
        QVERIFY_THROWS_EXCEPTION(
            FileWriteError,
            awaitTask(exportReport({.bytes = "x", .suggestedFileName = QStringLiteral("a.csv"), .mimeType = {}})));
        m_dialogs->answer = std::nullopt;
        QVERIFY(!awaitTask(exportReport({.bytes = "x", .suggestedFileName = QStringLiteral("a.csv"), .mimeType = {}}))
                     .saved);
        QCOMPARE(SaveFolder::start(), reports);
    }
};

QTEST_MAIN(TestReportExporter)
#include "test_report_exporter.moc"
