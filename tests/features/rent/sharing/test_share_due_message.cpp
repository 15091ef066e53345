#include "features/rent/sharing/share_due_message.h"
#include "platform/share/clipboard.h"
#include "platform/share/share_service.h"
#include "support/await_task.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

// A share sheet that either opens and closes, or fails as told; it remembers what it was given.
class ScriptedShareService : public ShareService {
public:
    enum class Answer { closes, unavailable, otherError };
    explicit ScriptedShareService(Answer answer)
        : m_answer(answer)
    {
    }

    QCoro::Task<void> shareText(QWidget*, QString text) override
    {
        shared << text;
        if (m_answer == Answer::unavailable) {
            throw ShareUnavailableError();
        }
        if (m_answer == Answer::otherError) {
            throw std::runtime_error("the sheet crashed");
        }
        co_return;
    }

    QStringList shared;

private:
    Answer m_answer;
};

const QString kMessage = QStringLiteral("Payment Due — Ulmora\n\nTenant: Asha Rao\nTotal Due: ₹12,500.00");

} // namespace

class TestShareDueMessage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ShareService::setCurrent(nullptr); }

    void desktopWithoutShareSheetCopiesToClipboard()
    {
        Clipboard::setText(QStringLiteral("something else"));
        QCOMPARE(awaitTask(shareDueMessage(kMessage)), DueShareOutcome::copiedToClipboard);
        QCOMPARE(Clipboard::text(), kMessage);
    }

    void closedShareSheetCountsAsSharedAndLeavesTheClipboard()
    {
        auto service = std::make_shared<ScriptedShareService>(ScriptedShareService::Answer::closes);
        ShareService::setCurrent(service);
        Clipboard::setText(QStringLiteral("untouched"));
        QCOMPARE(awaitTask(shareDueMessage(kMessage)), DueShareOutcome::shared);
        QCOMPARE(service->shared, QStringList{kMessage});
        QCOMPARE(Clipboard::text(), QStringLiteral("untouched"));
    }

    void anyShareErrorFallsBackToTheClipboard_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no share sheet") << int(ScriptedShareService::Answer::unavailable);
        QTest::newRow("other error") << int(ScriptedShareService::Answer::otherError);
    }

    void anyShareErrorFallsBackToTheClipboard()
    {
        QFETCH(int, answer);
        auto service = std::make_shared<ScriptedShareService>(static_cast<ScriptedShareService::Answer>(answer));
        ShareService::setCurrent(service);
        Clipboard::setText(QStringLiteral("old"));
        QCOMPARE(awaitTask(shareDueMessage(kMessage)), DueShareOutcome::copiedToClipboard);
        QCOMPARE(service->shared, QStringList{kMessage});
        QCOMPARE(Clipboard::text(), kMessage);
    }
};

QTEST_MAIN(TestShareDueMessage)
#include "test_share_due_message.moc"
