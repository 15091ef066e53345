#include "core/widgets/icons.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QTextLayout>

namespace {

class FontIconEngine : public QIconEngine {
public:
    FontIconEngine(QString name, QColor color)
        : m_name(std::move(name))
        , m_color(std::move(color))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = m_color;
        if (mode == QIcon::Disabled) {
            c.setAlphaF(c.alphaF() * 0.4);
        }
        Icons::paint(*painter, rect, m_name, c);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine* clone() const override { return new FontIconEngine(m_name, m_color); }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

QString Icons::family()
{
    static const QString name = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/icons/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return name;
}

QFont Icons::font(int pixelSize)
{
    QFont f(family());
    f.setPixelSize(qMax(1, pixelSize));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

bool Icons::has(const QString& name)
{
    static QHash<QString, bool> known;
    const auto it = known.constFind(name);
    if (it != known.constEnd()) {
        return *it;
    }
    // A known name shapes into one ligature glyph; an unknown one stays a row of letters.
    QTextLayout layout(name, font(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        glyphs += run.glyphIndexes().size();
    }
    const bool found = !name.isEmpty() && glyphs == 1;
    known.insert(name, found);
    return found;
}

void Icons::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    if (!has(name)) {
        return;
    }
    const int size = qRound(qMin(rect.width(), rect.height()));
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(size));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, name);
    painter.restore();
}

QPixmap Icons::pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, QRectF(0, 0, size, size), name, color);
    return pm;
}

QIcon Icons::icon(const QString& name, const QColor& color)
{
    return QIcon(new FontIconEngine(name, color));
}
