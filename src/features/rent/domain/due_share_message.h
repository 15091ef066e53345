#pragma once

#include "features/rent/domain/tenancy_due_statement.h"

#include <QString>

// The plain-text payment-due message of a statement, headed "Payment Due — Ulmora", with
// amounts in rupees and paise. Lines are separated by line feeds; the last has none.
QString buildDueShareMessage(const TenancyDueStatement& statement);
