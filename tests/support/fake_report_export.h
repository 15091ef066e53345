#pragma once

#include "features/reports/export/report_exporter.h"

#include <QList>

#include <stdexcept>

// Stands in for the save dialog of the report page: answers with a path under /tmp, cancels, or
// fails; remembers what it got.
class FakeReportExport {
public:
    enum class Answer { save, cancel, fail };
    Answer answer = Answer::save;
    QList<ReportExportRequest> requests;

    QCoro::Task<ReportExportResult> run(ReportExportRequest request)
    {
        requests.append(request);
        if (answer == Answer::fail)
            throw std::runtime_error("disk full");
        if (answer == Answer::cancel)
            co_return ReportExportResult{};
        co_return ReportExportResult{true, QStringLiteral("/tmp/") + request.suggestedFileName};
    }

    ReportExportFunction function()
    {
        return [this](ReportExportRequest request) { return run(std::move(request)); };
    }
};
