/*
 * Builds the labels, amount lines and section cards of the move-out settlement. Both the lines and
 * the cards make their texts through settlementText(), which keeps wrapping and colour in one
 * place. Lines and cards are created without a parent, so the caller owns them until it adds them
 * to a layout.
 */
#include "features/rent/presentation/move_out_settlement_rows.h"

#include "core/utils/money_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/label_style.h"
#include "core/widgets/page_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QLabel* settlementText(const QString& text, const QString& objectName, QRgb rgba, bool wrap)
{
    QLabel* label = pageLabel(text, objectName, rgba);
    label->setWordWrap(wrap);
    return label;
}

QWidget* settlementLineRow(const QString& label, qint64 amountMinorUnits, bool bold)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("lineRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* name = settlementText(label, QStringLiteral("lineLabel"), bold ? AppColors::ink : AppColors::muted);
    // The amount does not wrap and has no stretch, while the name wraps and takes the spare width,
    // so a long name breaks over lines and the amount stays whole at the right.
    auto* amount = settlementText(formatSignedRupeesOfPaise(amountMinorUnits), QStringLiteral("lineAmount"),
                                  AppColors::ink, false);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) {
        setFontStyle(name, QFont::Bold);
        setFontStyle(amount, QFont::Bold);
    }
    layout->addWidget(name, 1);
    layout->addWidget(amount, 0);
    return row;
}

// The total is printed as given and not summed from `rows`, so the caller must keep the two in
// step. The card takes over the rows and `trailing` by adding them to its layout; a null
// `trailing` is left out.
AppCard* settlementSectionCard(const QString& objectName, const QString& title, qint64 totalMinorUnits,
                               const QList<QWidget*>& rows, QWidget* trailing)
{
    auto* card = new AppCard;
    card->setObjectName(objectName);
    auto* header = new QHBoxLayout;
    auto* titleLabel = settlementText(title, QStringLiteral("sectionTitle"), AppColors::ink, false);
    setFontStyle(titleLabel, QFont::DemiBold, 1.1);
    auto* total =
        settlementText(formatRupeesOfPaise(totalMinorUnits), QStringLiteral("sectionTotal"), AppColors::ink, false);
    setFontStyle(total, QFont::DemiBold, 1.1);
    header->addWidget(titleLabel);
    header->addStretch(1);
    header->addWidget(total);
    if (trailing)
        header->addWidget(trailing);
    card->contentLayout()->setSpacing(6);
    card->contentLayout()->addLayout(header);
    for (QWidget* row : rows)
        card->contentLayout()->addWidget(row);
    return card;
}
