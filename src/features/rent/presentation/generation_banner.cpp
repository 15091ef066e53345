#include "features/rent/presentation/generation_banner.h"

std::optional<QString> generationBannerText(GenerationKind kind, int results, int failed)
{
    if (failed <= 0)
        return std::nullopt;
    QString opening;
    switch (kind) {
    case GenerationKind::rent:
        opening = QStringLiteral("Rent charges generated for ");
        break;
    case GenerationKind::lateFees:
        opening = QStringLiteral("Late fees generated for ");
        break;
    case GenerationKind::utilities:
        opening = QStringLiteral("Utility charges generated for ");
        break;
    }
    const int succeeded = results - failed;
    return opening + QString::number(succeeded) + QLatin1Char(' ') +
           (succeeded == 1 ? QStringLiteral("tenancy") : QStringLiteral("tenancies")) + QStringLiteral(". ") +
           QString::number(failed) + QLatin1Char(' ') +
           (failed == 1 ? QStringLiteral("tenancy needs") : QStringLiteral("tenancies need")) +
           QStringLiteral(" attention.");
}
