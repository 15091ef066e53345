#include "features/rent/presentation/widgets/rent_kpi_card.h"

#include "core/widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kIconBox = 40;

QLabel* toneSquare(const QString& symbol, const StatusColorFamily& tone, qreal dpr)
{
    auto* square = new QLabel;
    square->setFixedSize(kIconBox, kIconBox);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(Icons::pixmap(symbol, tone.textColor(), 22, dpr));
    square->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 10px; }").arg(tone.panelColor().name()));
    return square;
}

} // namespace

RentKpiCard::RentKpiCard(const QString& symbol, const StatusColorFamily& tone, const QString& caption, QWidget* parent)
    : AppCard(parent, 16)
    , m_caption(new QLabel(caption))
    , m_value(new QLabel)
    , m_note(new QLabel)
{
    setObjectName(QStringLiteral("rentKpiCard"));
    m_caption->setObjectName(QStringLiteral("kpiCaption"));
    m_value->setObjectName(QStringLiteral("kpiValue"));
    m_note->setObjectName(QStringLiteral("kpiNote"));

    QFont captionFont = m_caption->font();
    captionFont.setWeight(QFont::DemiBold);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
    m_caption->setFont(captionFont);
    QPalette captionPalette = m_caption->palette();
    captionPalette.setColor(QPalette::WindowText, color(AppColors::muted));
    m_caption->setPalette(captionPalette);
    m_note->setFont(captionFont);
    m_note->setPalette(captionPalette);

    QFont valueFont = m_value->font();
    valueFont.setBold(true);
    valueFont.setPointSizeF(valueFont.pointSizeF() * 1.6);
    m_value->setFont(valueFont);
    QPalette valuePalette = m_value->palette();
    valuePalette.setColor(QPalette::WindowText, color(AppColors::ink));
    m_value->setPalette(valuePalette);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(toneSquare(symbol, tone, devicePixelRatioF()));
    top->addWidget(m_caption, 1);
    contentLayout()->setSpacing(8);
    contentLayout()->addLayout(top);
    contentLayout()->addWidget(m_value);
    contentLayout()->addWidget(m_note);
}

void RentKpiCard::setFigure(const QString& value, const QString& note)
{
    m_value->setText(value);
    m_note->setText(note);
}

QString RentKpiCard::caption() const
{
    return m_caption->text();
}

QString RentKpiCard::value() const
{
    return m_value->text();
}

QString RentKpiCard::note() const
{
    return m_note->text();
}
