#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The font files the program carries in its resources: Noto Sans Regular and Bold, and the Noto Sans
// faces of the scripts of India in the same two weights. Documents are set in these faces alone; the
// window takes the script faces as its fallbacks, so that a name shows alike on screen and on paper.
namespace BundledFonts {

enum class Weight { regular, bold };

// The scripts of the script faces, in the order in which they are tried for a letter no other face has.
const QStringList& scripts();

// ":/fonts/NotoSans-Regular.ttf" for an empty `script`, else ":/fonts/NotoSans<Script>-Regular.ttf";
// "-Bold.ttf" for the bold weight.
QString path(const QString& script, Weight weight);

// The file's bytes; throws std::runtime_error naming a file that is missing or empty.
QByteArray read(const QString& path);

// Registers every bundled face with Qt's font database (once per process) and returns the script
// faces' families, in the order of scripts(); throws std::runtime_error when a face cannot be registered.
QStringList registerScriptFacesWithQt();

} // namespace BundledFonts
