#include "core/widgets/stat_tile.h"

#include "app/theme/app_colors.h"
#include "core/widgets/icons.h"
#include "core/widgets/label_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kTile = 40;
constexpr int kSymbol = 22;
} // namespace

StatTile::StatTile(const QString& symbol, const QString& value, const QString& caption, const QColor& tileColor,
                   QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_color(tileColor)
    , m_value(new QLabel(value))
    , m_caption(new QLabel(caption))
{
    auto* tile = new QLabel;
    tile->setObjectName(QStringLiteral("statTileSymbol"));
    tile->setFixedSize(kTile, kTile);
    tile->setAlignment(Qt::AlignCenter);
    QColor tint = tileColor;
    tint.setAlphaF(0.10);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tint.name(QColor::HexArgb)));
    tile->setPixmap(Icons::pixmap(symbol, tileColor, kSymbol, devicePixelRatioF()));

    m_value->setObjectName(QStringLiteral("statTileValue"));
    setFontStyle(m_value, QFont::Bold, 1.3);
    setTextColor(m_value, color(AppColors::ink));
    m_caption->setObjectName(QStringLiteral("statTileCaption"));
    m_caption->setProperty("role", QStringLiteral("caption"));

    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(m_value);
    text->addWidget(m_caption);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    row->addLayout(text);
}

QString StatTile::value() const
{
    return m_value->text();
}

QString StatTile::caption() const
{
    return m_caption->text();
}
