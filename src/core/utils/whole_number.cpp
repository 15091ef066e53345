#include "core/utils/whole_number.h"

#include <QRegularExpression>

std::optional<qint64> parseWholeNumber(const QString& text)
{
    static const QRegularExpression kWhole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!kWhole.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}
