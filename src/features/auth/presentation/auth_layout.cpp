#include "features/auth/presentation/auth_layout.h"

#include "app/theme/app_colors.h"
#include "core/widgets/app_card.h"
#include "core/widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The product's mark: a small blue tile with a building symbol, then "Ulmora" in bold.
QWidget* makeWordmark()
{
    auto* wordmark = new QWidget;
    wordmark->setObjectName(QStringLiteral("wordmark"));
    auto* row = new QHBoxLayout(wordmark);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* tile = new QLabel;
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(Icons::pixmap(QStringLiteral("apartment"), Qt::white, 22, tile->devicePixelRatioF()));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px;").arg(color(AppColors::primary).name()));
    auto* name = new QLabel(QStringLiteral("Ulmora"));
    QFont font = name->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.45);
    name->setFont(font);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(color(AppColors::ink).name()));
    row->addWidget(tile);
    row->addWidget(name);
    row->addStretch(1);
    return wordmark;
}

} // namespace

AuthBanner::AuthBanner(const QString& message, const QString& symbol, QRgb textColor, QRgb panelColor, QRgb borderColor,
                       QWidget* parent)
    : QWidget(parent)
    , m_message(new QLabel(message, this))
    , m_panel(panelColor)
    , m_border(borderColor)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setFixedSize(20, 20);
    icon->setPixmap(Icons::pixmap(symbol, color(textColor), 20, devicePixelRatioF()));
    m_message->setObjectName(QStringLiteral("bannerMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(color(textColor).name()));
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_message, 1);
}

QString AuthBanner::message() const
{
    return m_message->text();
}

void AuthBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(m_border), 1));
    painter.setBrush(color(m_panel));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

AuthErrorBanner::AuthErrorBanner(const QString& message, QWidget* parent)
    : AuthBanner(message, QStringLiteral("error_outline"), StatusColors::error.text, StatusColors::error.panel,
                 StatusColors::error.border, parent)
{
    setObjectName(QStringLiteral("errorBanner"));
}

AuthInfoBanner::AuthInfoBanner(const QString& message, QWidget* parent)
    : AuthBanner(message, QStringLiteral("drafts"), StatusColors::success.text, StatusColors::success.panel,
                 StatusColors::success.border, parent)
{
    setObjectName(QStringLiteral("infoBanner"));
}

AuthLayout::AuthLayout(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout)
    , m_title(new QLabel(title))
    , m_subtitle(new QLabel(subtitle))
    , m_body(new QVBoxLayout)
{
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);

    auto* outer = new QWidget;
    auto* centring = new QVBoxLayout(outer);
    centring->setContentsMargins(24, 32, 24, 32);
    auto* row = new QHBoxLayout;
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("authColumn"));
    column->setMaximumWidth(kMaxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->setLayout(m_column);
    row->addStretch(0);
    row->addWidget(column, 1);
    row->addStretch(0);
    centring->addStretch(1);
    centring->addLayout(row);
    centring->addStretch(1);
    scroll->setWidget(outer);
    outer->setAutoFillBackground(false); // setWidget turned it on

    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(20);
    m_column->addWidget(makeWordmark());

    auto* card = new AppCard(nullptr, 28);
    card->setObjectName(QStringLiteral("authCard"));
    m_title->setObjectName(QStringLiteral("authTitle"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(color(AppColors::ink).name()));
    m_subtitle->setObjectName(QStringLiteral("authSubtitle"));
    m_subtitle->setWordWrap(true);
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(color(AppColors::muted).name()));
    card->contentLayout()->setSpacing(6);
    card->contentLayout()->addWidget(m_title);
    card->contentLayout()->addWidget(m_subtitle);
    card->contentLayout()->addSpacing(18);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(14);
    card->contentLayout()->addLayout(m_body);
    m_column->addWidget(card);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void AuthLayout::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
}

QString AuthLayout::title() const
{
    return m_title->text();
}

QString AuthLayout::subtitle() const
{
    return m_subtitle->text();
}

void AuthLayout::setBanners(const QString& error, const QString& info)
{
    if (m_banner) {
        delete m_banner;
        m_banner = nullptr;
    }
    if (!error.isEmpty()) {
        m_banner = new AuthErrorBanner(error);
    } else if (!info.isEmpty()) {
        m_banner = new AuthInfoBanner(info);
    }
    if (m_banner) {
        m_column->insertWidget(1, m_banner);
    }
}
