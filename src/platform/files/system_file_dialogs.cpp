#include "platform/files/system_file_dialogs.h"

#include "platform/files/save_folder.h"
#include "platform/ui/completer.h"

#include <QFileDialog>

namespace {

// Opens the dialog and completes with the chosen file, or with nothing when it is cancelled or
// destroyed unanswered. The dialog deletes itself once it has finished.
Completer<QString> openDialog(QFileDialog* dialog)
{
    Completer<QString> completer;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [completer](const QString& file) mutable { completer.complete(file); });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [completer, dialog](int) mutable {
        completer.cancel();
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [completer]() mutable { completer.cancel(); });
    dialog->open();
    return completer;
}

} // namespace

QString SystemFileDialogs::nameFilter(const QString& description, const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& ext : extensions) {
        patterns << QStringLiteral("*.") + ext;
    }
    return QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
}

QCoro::Task<std::optional<QString>> SystemFileDialogs::chooseSaveFile(QWidget* parent, QString suggestedName)
{
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(SaveFolder::start());
    dialog->selectFile(suggestedName);
    co_return co_await openDialog(dialog);
}

QCoro::Task<std::optional<QString>> SystemFileDialogs::chooseOpenFile(QWidget* parent, QString description,
                                                                      QStringList extensions)
{
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter(description, extensions));
    co_return co_await openDialog(dialog);
}
