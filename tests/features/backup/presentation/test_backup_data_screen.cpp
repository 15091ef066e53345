// The backup page without a started back end.

#include "features/backup/presentation/backup_data_screen.h"

#include "core/widgets/app_button.h"
#include "core/widgets/error_state_card.h"
#include "core/widgets/spinner.h"

#include "support/answering_file_dialogs.h"
#include "support/await_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QCoro::Task<ReportExportResult> noExport(ReportExportRequest)
{
    co_return ReportExportResult{};
}

QCoro::Task<std::optional<QByteArray>> noFile()
{
    co_return std::nullopt;
}

} // namespace

class TestBackupDataScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Spinner::setAnimationsEnabled(false); }

    void withoutABackEndItAsksToSignIn()
    {
        BackupDataScreen screen(&noExport, &noFile);
        screen.resize(700, 600);
        screen.show();
        QCOMPARE(screen.loadStatus(), BackupDataScreen::LoadStatus::error);
        QVERIFY(screen.errorCard()->isVisible());
        QCOMPARE(screen.errorCard()->message(), QStringLiteral("Sign in to manage your backups."));
        QVERIFY(screen.errorCard()->retryButton()->isVisible());
        QVERIFY(!screen.downloadButton()->isVisible());
        // Retry runs the load again, with the same outcome.
        QTest::mouseClick(screen.errorCard()->retryButton(), Qt::LeftButton);
        QCOMPARE(screen.loadStatus(), BackupDataScreen::LoadStatus::error);
        QCOMPARE(screen.errorCard()->message(), QStringLiteral("Sign in to manage your backups."));
    }

    void pickingABackupFile()
    {
        auto dialogs = std::make_shared<AnsweringDialogs>();
        FileDialogs::setCurrent(dialogs);
        QVERIFY(!awaitTask(pickBackupFile()).has_value());
        QCOMPARE(dialogs->openDescription, QStringLiteral("Ulmora backup"));
        QCOMPARE(dialogs->openExtensions, QStringList({QStringLiteral("zip")}));

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("b.zip")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 bytes");
        file.close();
        dialogs->openAnswer = file.fileName();
        QCOMPARE(awaitTask(pickBackupFile()), std::optional<QByteArray>(QByteArray("PK\x03\x04 bytes")));
        FileDialogs::setCurrent(nullptr);
    }
};

QTEST_MAIN(TestBackupDataScreen)
#include "test_backup_data_screen.moc"
