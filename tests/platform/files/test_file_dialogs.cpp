#include "platform/files/system_file_dialogs.h"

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

QCoro::Task<> ask(QCoro::Task<std::optional<QString>> task, std::optional<QString>& out, bool& done)
{
    out = co_await task;
    done = true;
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
        std::optional<QString> chosen;
        bool done = false;
        ask(dialogs.chooseSaveFile(&window, QStringLiteral("Payments_2026-03-05.csv")), chosen, done);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openFileDialog()));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(dialog->nameFilters().join(QString()).contains(QLatin1String("*")));
        QVERIFY(!done); // the caller waits; no nested event loop ran

        const QString target = dir.filePath(QStringLiteral("receipt.pdf"));
        dialog->selectFile(target);
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY(done);
        QCOMPARE(chosen, std::optional<QString>(target));
        QTRY_VERIFY(!openFileDialog());
    }

    void cancelledDialogGivesNothing()
    {
        QWidget window;
        window.show();
        SystemFileDialogs dialogs;
        std::optional<QString> chosen = QStringLiteral("unset");
        bool done = false;
        ask(dialogs.chooseOpenFile(&window, QStringLiteral("Ulmora backup"), {QStringLiteral("zip")}), chosen,
            done);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openFileDialog()));
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Ulmora backup (*.zip)")});
        dialog->reject();
        QTRY_VERIFY(done);
        QCOMPARE(chosen, std::nullopt);
    }

    void dialogDestroyedUnansweredGivesNothing()
    {
        auto* window = new QWidget;
        window->show();
        SystemFileDialogs dialogs;
        std::optional<QString> chosen = QStringLiteral("unset");
        bool done = false;
        ask(dialogs.chooseSaveFile(window, QStringLiteral("a.csv")), chosen, done);
        QTRY_VERIFY(openFileDialog());
        delete window; // takes the dialog with it
        QTRY_VERIFY(done);
        QCOMPARE(chosen, std::nullopt);
    }
};

QTEST_MAIN(TestFileDialogs)
#include "test_file_dialogs.moc"
