/*
 * Builds the tenancy header once and lays out the sections below it anew from the loaded ledger.
 * showLedger() empties m_sections and adds the rent charges, the late fees if there are some, and
 * the payment history. It leaves the history rows to showHistory(), which can also run by itself
 * when m_detailsCache has changed. Clicks on buttons and rows start the page's own coroutines. The
 * header has to be built before updateRuleButton() runs, and m_ledger has to be set before any of
 * the three update methods uses it.
 */
#include "features/rent/presentation/tenancy_rent_screen.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_section_header.h"
#include "core/widgets/clear_layout.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/page_text.h"
#include "core/widgets/virtual_row_list.h"
#include "features/rent/presentation/tenancy_ledger.h"
#include "features/rent/presentation/widgets/late_fee_charge_row.h"
#include "features/rent/presentation/widgets/payment_history_row.h"
#include "features/rent/presentation/widgets/rent_charge_row.h"
#include "platform/clock/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Common set-up of the five header buttons. The name becomes the object name and is read as
// Latin-1. The button is created without a parent and gets one from the layout it is added to.
AppButton* headerButton(const QString& label, AppButtonVariant variant, const QString& symbol, const char* name)
{
    auto* button = new AppButton(label, variant);
    button->setObjectName(QString::fromLatin1(name));
    button->setSymbol(symbol);
    button->setFullWidth(true);
    return button;
}

} // namespace

// The header stays whatever the load status.
QWidget* TenancyRentScreen::buildHeader()
{
    // Handed back without a parent, so the caller has to place it in a layout or take over its
    // deletion.
    auto* header = new AppCard;
    header->setObjectName(QStringLiteral("tenancyHeader"));
    QVBoxLayout* head = header->contentLayout();
    head->setSpacing(10);
    m_place = new QLabel(m_tenant.propertyName.value_or(QString()) + QStringLiteral(" • ") +
                         m_tenant.unitLabel.value_or(QString()));
    m_place->setObjectName(QStringLiteral("tenancyPlace"));
    QFont placeFont = m_place->font();
    placeFont.setWeight(QFont::DemiBold);
    m_place->setFont(placeFont);
    head->addWidget(m_place);
    // Created even when no rent was agreed, so agreedRentLabel() has a label to return. In that
    // case it stays empty and hidden.
    m_agreedRent = new QLabel;
    m_agreedRent->setObjectName(QStringLiteral("agreedRent"));
    setTextColor(m_agreedRent, AppColors::muted);
    if (m_tenant.agreedRent)
        m_agreedRent->setText(QStringLiteral("Agreed rent: ") + formatWholeRupees(*m_tenant.agreedRent) +
                              QStringLiteral("/mo"));
    // Shown or hidden once it has its parent: a label shown before would be a window of its own.
    head->addWidget(m_agreedRent);
    m_agreedRent->setVisible(m_tenant.agreedRent.has_value());

    m_addRentButton = headerButton(QStringLiteral("Add rent charge"), AppButtonVariant::secondary,
                                   QStringLiteral("add"), "addRentChargeButton");
    m_addRentButton->setAction([this] { startOnce<&TenancyRentScreen::addCharge>(*this); });
    m_recordButton = headerButton(QStringLiteral("Record payment"), AppButtonVariant::primary,
                                  QStringLiteral("payments"), "recordPaymentButton");
    m_recordButton->setAction([this] { startOnce<&TenancyRentScreen::recordPayment>(*this); });
    // The same stretch for both buttons divides the width of the row evenly between them.
    auto* pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(m_addRentButton, 1);
    pair->addWidget(m_recordButton, 1);
    head->addLayout(pair);
    m_otherButton = headerButton(QStringLiteral("Add other charge"), AppButtonVariant::secondary,
                                 QStringLiteral("receipt_long"), "addOtherChargeButton");
    m_otherButton->setAction([this] { startOnce<&TenancyRentScreen::addOtherCharge>(*this); });
    head->addWidget(m_otherButton);
    // Starts with the wording for a tenancy without a rule; updateRuleButton() changes it once the
    // ledger tells whether there is one.
    m_ruleButton = headerButton(QStringLiteral("Set up late fee rule"), AppButtonVariant::secondary,
                                QStringLiteral("rule"), "lateFeeRuleButton");
    m_ruleButton->setAction([this] { startOnce<&TenancyRentScreen::configureLateFeeRule>(*this); });
    head->addWidget(m_ruleButton);
    m_sendDueButton =
        headerButton(QStringLiteral("Send Due"), AppButtonVariant::primary, QStringLiteral("send"), "sendDueButton");
    m_sendDueButton->setAction([this] { startSendDue(); });
    head->addWidget(m_sendDueButton);
    return header;
}

void TenancyRentScreen::updateRuleButton()
{
    const QString label =
        m_ledger->rule ? QStringLiteral("Edit late fee rule") : QStringLiteral("Set up late fee rule");
    // Skips the new layout and repaint when the wording already fits, as after a reload that did
    // not change whether a rule exists.
    if (m_ruleButton->text() == label)
        return;
    m_ruleButton->setText(label);
    // The two labels differ in length, so the layout has to be told to ask for the button's size
    // again.
    m_ruleButton->updateGeometry();
    m_ruleButton->update();
}

void TenancyRentScreen::showLedger()
{
    clearLayout(m_sections);
    // These pointers lead into the sections just cleared. Resetting them keeps the getters and
    // showHistory() from following a pointer to a removed widget. m_lateFeesSection and
    // m_lateFeesOutstanding stay null when the ledger has no late fees.
    m_lateFeesSection = nullptr;
    m_lateFeesOutstanding = nullptr;
    m_historyColumn = nullptr;
    // Read once, so the rent rows are judged against the same instant, whenever the list calls its
    // row builder.
    const QDateTime now = Clock::now();

    m_sections->addWidget(new AppSectionHeader(QStringLiteral("Rent charges")));
    if (m_ledger->rentCharges.isEmpty()) {
        m_sections->addWidget(new AppEmptyState(QStringLiteral("receipt_long"),
                                                QStringLiteral("No rent charges yet. Add one to get started.")));
    } else {
        auto* card = new AppCard(nullptr, 0);
        card->setObjectName(QStringLiteral("rentChargesCard"));
        auto* rows = new VirtualRowList;
        // The row builder captures this list by value, so its indexes keep matching the row count
        // even if the ledger is replaced meanwhile. Qt shares the data between copies, which makes
        // the capture cheap. The outstanding amount, in contrast, is asked of the page at the
        // moment a row is built.
        const QList<RentCharge> charges = m_ledger->rentCharges;
        rows->setRows(static_cast<int>(charges.size()), [this, charges, now](int index) {
            const RentCharge& charge = charges.at(index);
            return new RentChargeRow(charge, outstandingFor(charge), now);
        });
        card->contentLayout()->addWidget(rows);
        m_sections->addWidget(card);
    }

    // Without late fees the whole section is left out, whereas rent charges and payments show an
    // empty state instead.
    if (!m_ledger->lateFees.isEmpty()) {
        m_lateFeesSection = new QWidget;
        m_lateFeesSection->setObjectName(QStringLiteral("lateFeesSection"));
        auto* section = new QVBoxLayout(m_lateFeesSection);
        section->setContentsMargins(0, 0, 0, 0);
        section->setSpacing(12);
        auto* heading = new QHBoxLayout;
        heading->addWidget(new AppSectionHeader(QStringLiteral("Late fees")), 1);
        // The total is worked out when the section is built. It does not follow later changes, so
        // a waived fee needs another showLedger() to be reflected here.
        m_lateFeesOutstanding =
            new QLabel(formatRupeesOfPaise(lateFeesOutstandingMinorUnits()) + QStringLiteral(" outstanding"));
        m_lateFeesOutstanding->setObjectName(QStringLiteral("lateFeesOutstanding"));
        heading->addWidget(m_lateFeesOutstanding, 0, Qt::AlignRight | Qt::AlignVCenter);
        section->addLayout(heading);
        auto* card = new AppCard(nullptr, 0);
        card->setObjectName(QStringLiteral("lateFeesCard"));
        auto* rows = new VirtualRowList;
        const QList<LateFeeCharge> fees = m_ledger->lateFees;
        rows->setRows(static_cast<int>(fees.size()), [this, fees](int index) {
            // A copy, because the row's waive handler captures the fee and is called long after
            // this builder has returned.
            const LateFeeCharge fee = fees.at(index);
            return new LateFeeChargeRow(fee, [this, fee] { startOnce<&TenancyRentScreen::waiveLateFee>(*this, fee); });
        });
        card->contentLayout()->addWidget(rows);
        section->addWidget(card);
        m_sections->addWidget(m_lateFeesSection);
    }

    m_sections->addWidget(new AppSectionHeader(QStringLiteral("Payment history")));
    auto* history = new QWidget;
    history->setObjectName(QStringLiteral("paymentHistory"));
    // Has to be set before showHistory() is called below, which returns at once while the column
    // is null.
    m_historyColumn = new QVBoxLayout(history);
    m_historyColumn->setContentsMargins(0, 0, 0, 0);
    m_historyColumn->setSpacing(8);
    m_sections->addWidget(history);
    showHistory();
    m_body->showContent();
}

void TenancyRentScreen::showHistory()
{
    // There is no column before the first showLedger(), so a call made that early has nothing to
    // fill. The next showLedger() draws the history from the cache anyway.
    if (!m_historyColumn)
        return;
    clearLayout(m_historyColumn);
    if (m_ledger->payments.isEmpty()) {
        m_historyColumn->addWidget(
            new AppEmptyState(QStringLiteral("payments"), QStringLiteral("No payments recorded yet.")));
        return;
    }
    // Rows are created for the whole history at once, not through a VirtualRowList as for charges
    // and fees.
    for (const Payment& payment : m_ledger->payments) {
        // A payment missing from the cache leaves the details empty. With two payments and details
        // for the first only, the first gets a full row and the second a compact row inside a
        // card.
        const auto cached = m_detailsCache.constFind(payment.id);
        std::optional<PaymentDetailsData> details;
        if (cached != m_detailsCache.constEnd())
            details = *cached;
        // The handler captures the payment by value, since the loop's reference does not outlive
        // this call.
        auto* row = new PaymentHistoryRow(
            payment, details, [this, payment] { startOnce<&TenancyRentScreen::openPaymentDetails>(*this, payment); });
        if (!details) {
            // The compact row sits in a card of its own, like the full one.
            auto* card = new AppCard(nullptr, 0);
            card->contentLayout()->addWidget(row);
            m_historyColumn->addWidget(card);
        } else {
            m_historyColumn->addWidget(row);
        }
    }
}
