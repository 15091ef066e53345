#pragma once

#include "features/rent/domain/outstanding_charge_item.h"
#include "production/entities/allocation_lines.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// The allocation lines recorded with a payment, from the split the payment dialog previewed over
// the open items it was shown: one line per entry above 0, in the split's order, of the kind of the
// item the entry names. An entry naming no item is refused (std::invalid_argument, naming the id):
// its kind is not known, and booking it under a guessed one could pay the wrong charge.
QList<PaymentAllocationLine> paymentAllocationLines(const QList<OutstandingChargeItem>& items,
                                                    const QList<QPair<QString, qint64>>& split);
