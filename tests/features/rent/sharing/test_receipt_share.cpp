// Saving a receipt through the save dialog.

#include "features/rent/sharing/receipt_share.h"

#include "support/answering_file_dialogs.h"
#include "support/await_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestReceiptShare : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_dialogs = std::make_shared<AnsweringDialogs>();
        FileDialogs::setCurrent(m_dialogs);
    }
    void cleanup() { FileDialogs::setCurrent(nullptr); }

    void savedWhereTheUserChose()
    {
        QTemporaryDir dir;
        m_dialogs->answer = dir.filePath(QStringLiteral("receipt.pdf"));
        const ReceiptDownloadResult result =
            awaitTask(downloadReceiptPdf(QByteArray("%PDF-1.4 receipt"), QStringLiteral("RCPT/7?.pdf")));
        QCOMPARE(result.outcome, ReceiptDownloadOutcome::saved);
        QCOMPARE(m_dialogs->proposed, QStringList({QStringLiteral("RCPT_7_.pdf")}));
        QFile file(*m_dialogs->answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 receipt"));
    }

    void aCancelledDialogIsNoError()
    {
        const ReceiptDownloadResult result = awaitTask(downloadReceiptPdf(QByteArray("%PDF"), QStringLiteral("R.pdf")));
        QCOMPARE(result.outcome, ReceiptDownloadOutcome::cancelled);
    }

    void aFileThatCannotBeWrittenThrows()
    {
        m_dialogs->answer = QStringLiteral("/nonexistent-folder/deeper/R.pdf");
        bool threw = false;
        try {
            awaitTask(downloadReceiptPdf(QByteArray("%PDF"), QStringLiteral("R.pdf")));
        } catch (const std::exception&) {
            threw = true;
        }
        QVERIFY(threw);
    }

private:
    std::shared_ptr<AnsweringDialogs> m_dialogs;
};

QTEST_MAIN(TestReceiptShare)
#include "test_receipt_share.moc"
