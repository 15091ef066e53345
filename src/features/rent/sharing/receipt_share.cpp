#include "features/rent/sharing/receipt_share.h"

#include "features/reports/export/report_exporter.h"

QCoro::Task<ReceiptDownloadResult> downloadReceiptPdf(QByteArray pdfBytes, QString suggestedFileName)
{
    ReportExportRequest request;
    request.bytes = std::move(pdfBytes);
    request.suggestedFileName = std::move(suggestedFileName);
    request.mimeType = QStringLiteral("application/pdf");
    const ReportExportResult result = co_await exportReport(std::move(request));
    co_return ReceiptDownloadResult{result.saved ? ReceiptDownloadOutcome::saved : ReceiptDownloadOutcome::cancelled};
}
