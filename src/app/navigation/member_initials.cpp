#include "app/navigation/member_initials.h"

#include <QRegularExpression>
#include <QStringList>

QString initialsFor(const QString& name)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(whiteSpace, Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return QStringLiteral("?");
    }
    // A character outside the basic plane is two UTF-16 units; keep it whole.
    const auto first = [](const QString& word) {
        const int length = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
        return word.left(length).toUpper();
    };
    if (words.size() == 1) {
        return first(words.at(0));
    }
    return first(words.at(0)) + first(words.at(1));
}
