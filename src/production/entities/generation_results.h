#pragma once

// One row per tenancy of the charge-generation functions; only the outcome is kept.
struct RentChargeGenerationResult {
    bool succeeded = false;
};

struct LateFeeGenerationResult {
    bool succeeded = false;
};

struct UtilityChargeGenerationResult {
    bool succeeded = false;
};
