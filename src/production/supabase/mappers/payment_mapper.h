#pragma once

#include "production/entities/payment.h"

#include <nlohmann/json.hpp>

// A `payments` row. `paid_at` is wall-clock time and keeps the fields it was written with.
Payment paymentFromRow(const nlohmann::ordered_json& row);

PaymentAllocation paymentAllocationFromRow(const nlohmann::ordered_json& row);

PaymentReceiptSnapshot paymentReceiptSnapshotFromRow(const nlohmann::ordered_json& row);
