#include "features/reports/generation/pdf_text_block.h"

#include "features/reports/generation/pdf_glyph_runs.h"
#include "platform/documents/pdf_fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {

QString withLineSeparators(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

PdfTextBlock::PdfTextBlock(const PdfFonts& fonts, const QString& text, const QFont& font, qreal width,
                           const QPaintDevice* device, Qt::Alignment alignment)
    : m_layout(std::make_unique<QTextLayout>(withLineSeparators(text), font, device))
{
    m_layout->setFormats(fonts.fallbackFormats(m_layout->text(), font));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Lines are placed by hand below; an alignment in the option would move them a second time.
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    const qreal lineWidth = std::max<qreal>(width, 1.0);
    qreal y = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(lineWidth);
        qreal x = 0;
        if (alignment & Qt::AlignHCenter)
            x = (lineWidth - line.naturalTextWidth()) / 2;
        else if (alignment & Qt::AlignRight)
            x = lineWidth - line.naturalTextWidth();
        line.setPosition(QPointF(std::max<qreal>(x, 0), y));
        y += line.height();
    }
    m_layout->endLayout();
}

PdfTextBlock::~PdfTextBlock() = default;
PdfTextBlock::PdfTextBlock(PdfTextBlock&&) noexcept = default;
PdfTextBlock& PdfTextBlock::operator=(PdfTextBlock&&) noexcept = default;

int PdfTextBlock::lineCount() const
{
    return m_layout->lineCount();
}

qreal PdfTextBlock::height(int first, int end) const
{
    if (first >= end)
        return 0;
    const QTextLine top = m_layout->lineAt(first);
    const QTextLine bottom = m_layout->lineAt(end - 1);
    return bottom.y() + bottom.height() - top.y();
}

void PdfTextBlock::place(PdfGlyphRuns& runs, QPointF topLeft, int first, int end) const
{
    if (first >= end)
        return;
    if (m_lineGlyphs.isEmpty()) {
        m_lineGlyphs.reserve(m_layout->lineCount());
        for (int i = 0; i < m_layout->lineCount(); ++i)
            m_lineGlyphs.append(m_layout->lineAt(i).glyphRuns());
    }
    const QPointF offset = topLeft - QPointF(0, m_layout->lineAt(first).y());
    for (int i = first; i < end; ++i) {
        for (const QGlyphRun& run : m_lineGlyphs[i])
            runs.add(run, offset);
    }
}

void PdfTextBlock::draw(QPainter& painter, QPointF topLeft, int first, int end) const
{
    PdfGlyphRuns runs;
    place(runs, topLeft, first, end);
    runs.draw(painter);
}

qreal PdfTextBlock::naturalWidth(const PdfFonts& fonts, const QString& text, const QFont& font,
                                 const QPaintDevice* device)
{
    const QString lines = withLineSeparators(text);
    const QList<QTextLayout::FormatRange> formats = fonts.fallbackFormats(lines, font);
    qreal widest = 0;
    if (formats.isEmpty()) {
        const QFontMetricsF metrics(font, device);
        for (const QString& line : lines.split(QChar::LineSeparator))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        return widest;
    }
    // Text in more than one face is measured as it will be set.
    QTextLayout layout(lines, font, device);
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        widest = std::max(widest, line.naturalTextWidth());
    layout.endLayout();
    return widest;
}
