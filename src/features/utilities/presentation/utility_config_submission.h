#pragma once

#include "production/entities/enumerations.h"
#include "production/entities/utility.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// What the utility configuration dialog hands to its opener (the settings): it creates or updates
// the configuration and gives the stored row; throws UtilityConfigFailure with
// the sentence to show.
using UtilityConfigSubmit = std::function<QCoro::Task<UtilityConfig>(UtilityConfigSettings)>;
