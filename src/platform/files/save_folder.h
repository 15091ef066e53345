#pragma once

#include <QString>

// Where every save dialog starts: in the folder the last file was saved to, while that folder still
// exists, else in the user's Documents folder (the home folder where the system has no Documents
// folder). The last folder is kept in the program's preferences file, so it holds from one run to
// the next.
class SaveFolder {
public:
    SaveFolder() = delete;

    static QString start();
    // Remembers the folder of a file just saved.
    static void remember(const QString& savedFile);

    // Keeps the folder in another preferences file (a test's); an empty name restores the program's.
    static void setPreferencesFile(const QString& file);
};
