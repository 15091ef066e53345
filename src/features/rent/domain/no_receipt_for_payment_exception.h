#pragma once

#include <exception>

// Raised for a payment that has no receipt record: the payments the back end makes for a
// deposit applied or a credit adjustment are never shown as tenant receipts.
class NoReceiptForPaymentException : public std::exception {
public:
    const char* what() const noexcept override
    {
        return "This payment has no receipt available (security deposit / credit adjustment payments are never "
               "shown as tenant receipts).";
    }
};
