#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/rent/domain/payment_details.h"
#include "features/rent/sharing/receipt_share.h"
#include "platform/ui/page.h"
#include "production/entities/payment.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppButton;
class LoadStateView;
class PaymentDetailsLoader;

// "Payment Details": one payment shown as a receipt — what was received, when and how, the receipt
// number, the tenant and unit as frozen in the receipt record, every charge the payment paid with
// that charge's own figures, a summary, and "Download PDF", which saves the PDF receipt.
//
// The details come from the opener (already loaded: no request is made), through the opener's
// loader, or through a loader of the page's own over the shared client, built afresh for the load.
// The page loads once and offers no retry.
class PaymentDetailsScreen : public Page {
    Q_OBJECT
public:
    // Saves the receipt's bytes under the suggested name; an opener that gives none gets
    // downloadReceiptPdf, the save dialog.
    using ReceiptSaver =
        std::function<QCoro::Task<ReceiptDownloadResult>(QByteArray pdfBytes, QString suggestedFileName)>;

    using LoadStatus = PageLoadStatus;

    PaymentDetailsScreen(Payment payment, ReceiptSaver downloadReceipt,
                         std::shared_ptr<PaymentDetailsLoader> loader = nullptr,
                         std::optional<PaymentDetailsData> initialDetails = std::nullopt, QWidget* parent = nullptr);
    ~PaymentDetailsScreen() override;

    LoadStatus loadStatus() const { return m_load.status(); }
    QString errorText() const { return m_load.errorText(); }
    const std::optional<PaymentDetailsData>& details() const { return m_details; }
    bool isDownloading() const { return m_downloading; }

    LoadStateView* stateView() const { return m_view; }
    // The "Download PDF" button; nullptr until the details are shown.
    AppButton* downloadButton() const { return m_download; }

    static constexpr const char* kNotStartedMessage = "Still connecting. Please try again in a moment.";
    static constexpr const char* kLoadFailedMessage = "Something went wrong loading this receipt.";
    static constexpr const char* kSavedMessage = "Receipt saved successfully.";
    static constexpr const char* kDownloadFailedMessage = "Could not generate the receipt. Please try again.";

private:
    ScopedTask<> load();
    ScopedTask<> downloadPdf();
    void startDownload();
    // The opener's loader, or a new one over the shared client; none while the client has not started.
    std::shared_ptr<PaymentDetailsLoader> resolvedLoader() const;
    void showStatus();
    QWidget* buildContent(const PaymentDetailsData& data);

    Payment m_payment;
    ReceiptSaver m_downloadReceipt;
    std::shared_ptr<PaymentDetailsLoader> m_loader;
    PageLoadTracker m_load;
    std::optional<PaymentDetailsData> m_details;
    bool m_downloading = false;

    LoadStateView* m_view;
    AppButton* m_download = nullptr;
};
