#include "production/supabase/mappers/generation_result_mapper.h"

#include "production/supabase/mappers/row_reading.h"

#include <string>

namespace {

using nlohmann::ordered_json;

bool succeededFromRow(const ordered_json& row, std::string_view countColumn)
{
    requireObject(row, "generation row");
    checkText(row, "tenancy_id");
    const bool succeeded = requiredBool(row, "succeeded");
    requiredInteger(row, countColumn);
    if (!row.contains("error_message"))
        throw RowTypeError("Column \"error_message\": expected text or null, got nothing");
    optionalText(row, "error_message");
    return succeeded;
}

} // namespace

RentChargeGenerationResult rentChargeGenerationResultFromRow(const ordered_json& row)
{
    return {succeededFromRow(row, "charges_created")};
}

LateFeeGenerationResult lateFeeGenerationResultFromRow(const ordered_json& row)
{
    return {succeededFromRow(row, "fees_created")};
}

UtilityChargeGenerationResult utilityChargeGenerationResultFromRow(const ordered_json& row)
{
    return {succeededFromRow(row, "charges_created")};
}
