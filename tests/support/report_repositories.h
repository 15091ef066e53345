#pragma once

#include "features/reports/data/report_data_source.h"

class SupabaseClient;

// The repositories a report data source reads through, each over `client`.
ReportDataSource::Repositories reportRepositoriesOf(SupabaseClient& client);
