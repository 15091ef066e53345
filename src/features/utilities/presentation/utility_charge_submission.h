#pragma once

#include "production/entities/utility.h"

#include <QDate>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// What the bill dialog and the quick meter reading page hand to their opener (a bill's figures):
// it stores the bill and gives the stored row; throws UtilityChargeFailure with the sentence to show.
using UtilityChargeSubmit = std::function<QCoro::Task<UtilityCharge>(UtilityBillFigures)>;
