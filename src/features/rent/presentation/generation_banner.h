#pragma once

#include <QList>
#include <QString>

#include <optional>

// What a run of one generation function (rent, late fees, utilities) is called in its banner.
enum class GenerationKind { rent, lateFees, utilities };

// The banner of a generation run with `results` results of which `failed` failed, e.g. "Rent
// charges generated for 2 tenancies. 1 tenancy needs attention."; nothing when none failed.
std::optional<QString> generationBannerText(GenerationKind kind, int results, int failed);

// The same from a run's results (anything with a `succeeded` flag).
template <typename Result>
std::optional<QString> generationBannerText(GenerationKind kind, const QList<Result>& results)
{
    int failed = 0;
    for (const Result& result : results) {
        if (!result.succeeded)
            ++failed;
    }
    return generationBannerText(kind, static_cast<int>(results.size()), failed);
}
