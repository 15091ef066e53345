#include "platform/files/save_folder.h"

#include "platform/supabase/session_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kLastFolderKey = QStringLiteral("saving/lastFolder");

QString& preferencesFileOverride()
{
    static QString file;
    return file;
}

QSettings preferences()
{
    const QString& file = preferencesFileOverride();
    return QSettings(file.isEmpty() ? SessionStore::defaultPreferencesFile() : file, QSettings::IniFormat);
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

QString SaveFolder::start()
{
    const QString last = preferences().value(kLastFolderKey).toString();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : documentsFolder();
}

void SaveFolder::remember(const QString& savedFile)
{
    QSettings settings = preferences();
    settings.setValue(kLastFolderKey, QFileInfo(savedFile).absolutePath());
}

void SaveFolder::setPreferencesFile(const QString& file)
{
    preferencesFileOverride() = file;
}
