#pragma once

#include "core/models/payment_method.h"

#include <QString>

// A payment method as lists name it (the dashboard, reports, payment history rows): "UPI",
// "Bank transfer", "Cash", and for the two methods only the back end creates "Deposit Applied" and
// "Proration Credit". Receipts and payment details write "Bank Transfer" instead.
QString paymentMethodLabel(PaymentMethod method);
