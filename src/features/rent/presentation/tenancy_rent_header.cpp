/*
 * Builds the head card of the rent page once, from the tenant given to the constructor, and turns
 * presses into signals. The tenant is not kept, so the place and rent texts stay as first built.
 * Afterwards only the two setters change anything: the label of the rule button and the busy state
 * of "Send Due".
 */
#include "features/rent/presentation/tenancy_rent_header.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/page_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

AppButton* headerButton(const QString& label, AppButtonVariant variant, const QString& symbol, const char* name)
{
    // Made without a parent; the card takes ownership when the layout holding the button becomes
    // part of it.
    auto* button = new AppButton(label, variant);
    button->setObjectName(QString::fromLatin1(name));
    button->setSymbol(symbol);
    button->setFullWidth(true);
    return button;
}

} // namespace

TenancyRentHeader::TenancyRentHeader(const Tenant& tenant, QWidget* parent)
    : AppCard(parent)
{
    setObjectName(QStringLiteral("tenancyHeader"));
    QVBoxLayout* head = contentLayout();
    head->setSpacing(10);
    // A missing name or label counts as empty text and the separator stays: "Rose Villa" and "2B"
    // give "Rose Villa • 2B", and without a unit the text ends after the separator.
    m_place = new QLabel(tenant.propertyName.value_or(QString()) + QStringLiteral(" • ") +
                         tenant.unitLabel.value_or(QString()));
    m_place->setObjectName(QStringLiteral("tenancyPlace"));
    // Changes a copy of the label's font, so its family and size are kept and only the weight
    // differs.
    QFont placeFont = m_place->font();
    placeFont.setWeight(QFont::DemiBold);
    m_place->setFont(placeFont);
    head->addWidget(m_place);
    // Created even without an agreed rent, so agreedRentLabel() always has a label to return; it
    // is then empty and hidden.
    m_agreedRent = new QLabel;
    m_agreedRent->setObjectName(QStringLiteral("agreedRent"));
    setTextColor(m_agreedRent, AppColors::muted);
    if (tenant.agreedRent)
        m_agreedRent->setText(QStringLiteral("Agreed rent: ") + formatWholeRupees(*tenant.agreedRent) +
                              QStringLiteral("/mo"));
    // Shown or hidden once it has its parent: a label shown before would be a window of its own.
    head->addWidget(m_agreedRent);
    m_agreedRent->setVisible(tenant.agreedRent.has_value());

    m_addRentButton = headerButton(QStringLiteral("Add rent charge"), AppButtonVariant::secondary,
                                   QStringLiteral("add"), "addRentChargeButton");
    m_addRentButton->setAction([this] { Q_EMIT addRentChargeRequested(); });
    m_recordButton = headerButton(QStringLiteral("Record payment"), AppButtonVariant::primary,
                                  QStringLiteral("payments"), "recordPaymentButton");
    m_recordButton->setAction([this] { Q_EMIT recordPaymentRequested(); });
    auto* pair = new QHBoxLayout;
    pair->setSpacing(10);
    // Equal stretch factors share the row's width evenly between the two buttons, whatever the
    // length of their labels.
    pair->addWidget(m_addRentButton, 1);
    pair->addWidget(m_recordButton, 1);
    head->addLayout(pair);
    m_otherButton = headerButton(QStringLiteral("Add other charge"), AppButtonVariant::secondary,
                                 QStringLiteral("receipt_long"), "addOtherChargeButton");
    m_otherButton->setAction([this] { Q_EMIT addOtherChargeRequested(); });
    head->addWidget(m_otherButton);
    // Starts with the wording for no rule, as the tenant doesn't tell; setHasLateFeeRule()
    // corrects it once the page knows.
    m_ruleButton = headerButton(QStringLiteral("Set up late fee rule"), AppButtonVariant::secondary,
                                QStringLiteral("rule"), "lateFeeRuleButton");
    m_ruleButton->setAction([this] { Q_EMIT lateFeeRuleRequested(); });
    head->addWidget(m_ruleButton);
    m_sendDueButton =
        headerButton(QStringLiteral("Send Due"), AppButtonVariant::primary, QStringLiteral("send"), "sendDueButton");
    m_sendDueButton->setAction([this] { Q_EMIT sendDueRequested(); });
    head->addWidget(m_sendDueButton);
}

void TenancyRentHeader::setHasLateFeeRule(bool hasRule)
{
    const QString label = hasRule ? QStringLiteral("Edit late fee rule") : QStringLiteral("Set up late fee rule");
    // The label itself serves as the state, so a repeated call with the same answer causes no new
    // layout or repaint.
    if (m_ruleButton->text() == label)
        return;
    m_ruleButton->setText(label);
    // The two labels differ in length, so the layout is told to ask for the size again before the
    // new text is painted.
    m_ruleButton->updateGeometry();
    m_ruleButton->update();
}

void TenancyRentHeader::setSendingDue(bool sending)
{
    // Changes the button alone; what turns away a second sending is the flag checked in sendDue().
    m_sendDueButton->setBusy(sending);
}
