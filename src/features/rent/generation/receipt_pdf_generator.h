#pragma once

#include "features/rent/domain/payment_details.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

// The PDF receipt of one payment: an A4 portrait page with the receipt number and status, the
// tenant, property and unit as frozen in the receipt record, the billing period, when and how it
// was paid, one breakdown line per charge with what this payment put on it, and the totals.
// Set in the bundled faces only: Noto Sans, and for names in the scripts of India the Noto Sans face
// of that script. The document information's title is "Payment Receipt " and the receipt number. A
// breakdown too long for one page continues on further pages, so the totals are never lost; the pages
// of such a receipt are numbered "Page N of M" as the reports are. Errors
// (a font that cannot be loaded, a failure of the PDF writer) pass to the caller.
QCoro::Task<QByteArray> generateReceiptPdf(PaymentDetailsData data);

// The same, synchronously.
QByteArray buildReceiptPdf(const PaymentDetailsData& data);
