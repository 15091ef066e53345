#include "platform/files/system_file_dialogs.h"
#include "platform/ui/navigator.h"
#include "platform/ui/window_layers.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

QFileDialog* openFileDialog()
{
    const QList<QWidget*> all = QApplication::topLevelWidgets();
    for (QWidget* w : all) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// The answer of one dialog, once it has come.
struct Answer {
    std::optional<QString> chosen = QStringLiteral("unset");
    bool done = false;
};

QCoro::Task<> ask(QCoro::Task<std::optional<QString>> task, Answer& answer)
{
    answer.chosen = co_await task;
    answer.done = true;
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveDialogProposesNameAndGivesChosenPath()
    {
        QTemporaryDir dir;
        QWidget window;
        window.show();
        SystemFileDialogs dialogs;
        Answer answer;
        ask(dialogs.chooseSaveFile(&window, QStringLiteral("Payments_2026-03-05.csv")), answer);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openFileDialog()));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(dialog->nameFilters().join(QString()).contains(QLatin1String("*")));
        QVERIFY(!answer.done); // the caller waits; no nested event loop ran

        const QString target = dir.filePath(QStringLiteral("receipt.pdf"));
        dialog->selectFile(target);
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY(answer.done);
        QCOMPARE(answer.chosen, std::optional<QString>(target));
        QTRY_VERIFY(!openFileDialog());
    }

    void cancelledDialogGivesNothing()
    {
        QWidget window;
        window.show();
        SystemFileDialogs dialogs;
        Answer answer;
        ask(dialogs.chooseOpenFile(&window, QStringLiteral("Ulmora backup"), {QStringLiteral("zip")}), answer);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openFileDialog()));
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Ulmora backup (*.zip)")});
        dialog->reject();
        QTRY_VERIFY(answer.done);
        QCOMPARE(answer.chosen, std::nullopt);
    }

    void popAllRejectsAnOpenFileDialog()
    {
        WindowLayers layers;
        layers.show();
        SystemFileDialogs dialogs;
        Answer answer;
        ask(dialogs.chooseSaveFile(&layers, QStringLiteral("Ulmora_Backup.zip")), answer);
        QTRY_VERIFY(openFileDialog());
        layers.navigator()->popUntilFirst();
        QTRY_VERIFY(answer.done);
        QCOMPARE(answer.chosen, std::nullopt);
        QTRY_VERIFY(!openFileDialog());
    }

    void dialogDestroyedUnansweredGivesNothing()
    {
        auto* window = new QWidget;
        window->show();
        SystemFileDialogs dialogs;
        Answer answer;
        ask(dialogs.chooseSaveFile(window, QStringLiteral("a.csv")), answer);
        QTRY_VERIFY(openFileDialog());
        delete window; // takes the dialog with it
        QTRY_VERIFY(answer.done);
        QCOMPARE(answer.chosen, std::nullopt);
    }
};

QTEST_MAIN(TestFileDialogs)
#include "test_file_dialogs.moc"
