#include "features/properties/presentation/property_card.h"

#include "app/theme/app_colors.h"
#include "core/utils/collection_ratio.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/label_style.h"
#include "core/widgets/linear_progress.h"
#include "platform/ui/popup_menu_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("role", QStringLiteral("caption"));
    return label;
}

// A count of the card: caption over value.
QWidget* countBlock(const QString& objectName, const QString& captionText, int value, QRgb valueColor)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* number = new QLabel(QString::number(value));
    number->setObjectName(objectName);
    setFontStyle(number, QFont::Bold, 1.2);
    setTextColor(number, color(valueColor));
    column->addWidget(caption(captionText));
    column->addWidget(number);
    return box;
}

// An amount of this month: label at the left, amount at the right.
QHBoxLayout* amountRow(const QString& objectName, const QString& label, const QString& amount, QRgb amountColor)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* name = new QLabel(label);
    setTextColor(name, color(AppColors::muted));
    auto* value = new QLabel(amount);
    value->setObjectName(objectName);
    setFontStyle(value, QFont::DemiBold);
    setTextColor(value, color(amountColor));
    row->addWidget(name);
    row->addStretch(1);
    row->addWidget(value);
    return row;
}

} // namespace

QString PropertyCard::detailLine(const Property& property)
{
    const QString type =
        property.type == PropertyType::commercial ? QStringLiteral("Commercial") : QStringLiteral("Residential");
    return property.location + QStringLiteral(" • ") + type;
}

QString PropertyCard::rupees(qint64 minorUnits)
{
    return formatWholeRupees(minorUnits / 100);
}

PropertyCard::PropertyCard(const Property& property, const PropertyRentSummary& summary, Actions actions,
                           QWidget* parent)
    : AppCard(parent, 20)
    , m_property(property)
    , m_menu(new PopupMenuButton)
    , m_viewUnits(new AppButton(QStringLiteral("View Units"), AppButtonVariant::secondary))
    , m_progress(new LinearProgress(0))
{
    setObjectName(QStringLiteral("propertyCard"));
    contentLayout()->setSpacing(14);

    // Header: type symbol, name and detail line, menu.
    auto* symbol = new QLabel;
    symbol->setObjectName(QStringLiteral("propertyTypeSymbol"));
    const QString symbolName =
        property.type == PropertyType::commercial ? QStringLiteral("storefront") : QStringLiteral("maps_home_work");
    symbol->setProperty("symbol", symbolName);
    symbol->setFixedSize(44, 44);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(color(StatusColors::primary.panel).name()));
    symbol->setPixmap(Icons::pixmap(symbolName, color(AppColors::primary), 24, devicePixelRatioF()));
    auto* name = new ElidedLabel(property.name);
    name->setObjectName(QStringLiteral("propertyName"));
    setFontStyle(name, QFont::Bold, 1.15);
    setTextColor(name, color(AppColors::ink));
    auto* detail = new ElidedLabel(detailLine(property));
    detail->setObjectName(QStringLiteral("propertyDetail"));
    setTextColor(detail, color(AppColors::muted));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(name);
    titles->addWidget(detail);
    m_menu->setObjectName(QStringLiteral("propertyMenu"));
    m_menu->addItem(QStringLiteral("Edit"), actions.edit, QStringLiteral("propertyEdit"));
    m_menu->addItem(QStringLiteral("Archive"), actions.archive, QStringLiteral("propertyArchive"));
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(symbol, 0, Qt::AlignTop);
    header->addLayout(titles, 1);
    header->addWidget(m_menu, 0, Qt::AlignTop);
    contentLayout()->addLayout(header);

    // Unit counts.
    auto* counts = new QHBoxLayout;
    counts->setSpacing(12);
    counts->addWidget(
        countBlock(QStringLiteral("unitsValue"), QStringLiteral("Units"), property.totalUnits, AppColors::ink), 1);
    counts->addWidget(countBlock(QStringLiteral("occupiedValue"), QStringLiteral("Occupied"), property.occupiedUnits,
                                 AppColors::success),
                      1);
    counts->addWidget(
        countBlock(QStringLiteral("vacantValue"), QStringLiteral("Vacant"), property.vacantUnits, AppColors::neutral),
        1);
    contentLayout()->addLayout(counts);

    // This month's rent.
    contentLayout()->addWidget(new Divider);
    auto* month = new QVBoxLayout;
    month->setSpacing(6);
    month->addWidget(caption(QStringLiteral("This month")));
    month->addLayout(amountRow(QStringLiteral("expectedValue"), QStringLiteral("Expected"),
                               rupees(summary.expectedMinorUnits), AppColors::ink));
    month->addLayout(amountRow(QStringLiteral("collectedValue"), QStringLiteral("Collected"),
                               rupees(summary.collectedMinorUnits), AppColors::success));
    month->addLayout(amountRow(QStringLiteral("outstandingValue"), QStringLiteral("Outstanding"),
                               rupees(summary.outstandingMinorUnits), AppColors::warning));
    contentLayout()->addLayout(month);

    m_progress->setObjectName(QStringLiteral("collectionProgress"));
    m_progress->setBarColor(color(AppColors::success));
    m_progress->setFraction(collectionRatio(summary.collectedMinorUnits, summary.expectedMinorUnits));
    auto* percent =
        new QLabel(QString::number(collectionPercent(summary.collectedMinorUnits, summary.expectedMinorUnits)) +
                   QStringLiteral("% collected"));
    percent->setObjectName(QStringLiteral("collectionPercent"));
    percent->setProperty("role", QStringLiteral("caption"));
    auto* share = new QVBoxLayout;
    share->setSpacing(6);
    share->addWidget(m_progress);
    share->addWidget(percent);
    contentLayout()->addLayout(share);

    contentLayout()->addStretch(1);
    m_viewUnits->setObjectName(QStringLiteral("viewUnitsButton"));
    m_viewUnits->setSymbol(QStringLiteral("chevron_right"));
    m_viewUnits->setFullWidth(true);
    m_viewUnits->setAction(std::move(actions.viewUnits));
    contentLayout()->addWidget(m_viewUnits);
}
