#include "features/rent/generation/receipt_pdf_generator.h"

#include "features/rent/domain/receipt_formatting.h"
#include "features/reports/generation/pdf_text_block.h"
#include "features/reports/generation/report_document.h"
#include "platform/documents/pdf_fonts.h"
#include "production/meter_reading.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace {

constexpr qreal kMargin = 32.0;
constexpr qreal kLabelValueGap = 2.0;
const QColor kInk(0x21, 0x21, 0x21);
const QColor kLabelGrey(0x61, 0x61, 0x61);
const QColor kFooterGrey(0x75, 0x75, 0x75);
const QColor kRuleGrey(0xBD, 0xBD, 0xBD);

struct ChipColors {
    QColor text;
    QColor fill;
};
const ChipColors kPaidChip{QColor(0x1B, 0x5E, 0x20), QColor(0xC8, 0xE6, 0xC9)};
const ChipColors kPartialChip{QColor(0xE6, 0x51, 0x00), QColor(0xFF, 0xE0, 0xB2)};

QString breakdownDetail(const PaymentDetailsLine& line)
{
    switch (line.chargeType) {
    case PayableChargeType::rent:
        return rentLinePeriodText(line);
    case PayableChargeType::utility: {
        if (!line.period)
            return QString();
        QString detail = formatBillingPeriod(*line.period);
        if (line.billingModeLabel == QStringLiteral("Metered") && line.previousReadingMilliUnits &&
            line.currentReadingMilliUnits && line.rateMinorUnits) {
            detail += QLatin1Char('\n') +
                      formatMilliUnitsToReading(*line.currentReadingMilliUnits - *line.previousReadingMilliUnits) +
                      QStringLiteral(" units x ") + ReportDocument::formatRupeeSymbol(*line.rateMinorUnits);
        }
        if (line.billingModeLabel == QStringLiteral("Fixed"))
            detail += QStringLiteral("\nFixed");
        return detail;
    }
    case PayableChargeType::lateFee:
    case PayableChargeType::other:
        return QString();
    }
    return QString();
}

// Lays the receipt out top to bottom on the pages of one writer. `m_y` is the top of the next
// element in page coordinates (the margins already applied by the writer).
class ReceiptLayout {
public:
    ReceiptLayout(QPdfWriter& writer, QPainter& painter, const PdfFonts& fonts)
        : m_writer(writer)
        , m_painter(painter)
        , m_fonts(fonts)
        , m_width(writer.width())
        , m_bottom(writer.height())
    {
    }

    const PdfFonts& fonts() const { return m_fonts; }
    qreal width() const { return m_width; }

    void space(qreal points) { m_y += points; }

    // Starts a new page when `height` no longer fits below the cursor (never on an empty page).
    void keepRoom(qreal height)
    {
        if (m_y > 0 && m_y + height > m_bottom) {
            if (!m_writer.newPage())
                throw std::runtime_error("The PDF writer could not start a new page.");
            m_y = 0;
        }
    }

    qreal textHeight(const QFont& font, const QString& text, qreal width) const
    {
        if (text.isEmpty())
            return QFontMetricsF(font, &m_writer).height();
        return PdfTextBlock(m_fonts, text, font, width, &m_writer).height();
    }

    // Draws wrapped text at (x, y) within `width`; returns its height.
    qreal drawText(const QFont& font, const QColor& colour, const QString& text, qreal x, qreal y, qreal width,
                   Qt::Alignment alignment = Qt::AlignLeft)
    {
        if (text.isEmpty())
            return textHeight(font, text, width);
        const PdfTextBlock block(m_fonts, text, font, width, &m_writer, alignment);
        m_painter.setPen(colour);
        block.draw(m_painter, QPointF(x, y));
        return block.height();
    }

    // One block of text across the width.
    void text(const QFont& font, const QColor& colour, const QString& text, Qt::Alignment alignment = Qt::AlignLeft)
    {
        keepRoom(textHeight(font, text, m_width));
        m_y += drawText(font, colour, text, 0, m_y, m_width, alignment);
    }

    qreal labelledHeight(const QString& label, const QString& value, const QFont& valueFont, qreal width) const
    {
        return textHeight(m_fonts.regular(9), label, width) + kLabelValueGap + textHeight(valueFont, value, width);
    }

    qreal drawLabelled(const QString& label, const QString& value, const QFont& valueFont, qreal x, qreal width)
    {
        qreal height = drawText(m_fonts.regular(9), kLabelGrey, label, x, m_y, width);
        height += kLabelValueGap;
        height += drawText(valueFont, kInk, value, x, m_y + height, width);
        return height;
    }

    // A grey label over its value, across the width.
    void labelled(const QString& label, const QString& value, const QFont& valueFont)
    {
        keepRoom(labelledHeight(label, value, valueFont, m_width));
        m_y += drawLabelled(label, value, valueFont, 0, m_width);
    }

    // Two labelled values in two equal columns.
    void twoColumns(const QString& leftLabel, const QString& leftValue, const QString& rightLabel,
                    const QString& rightValue)
    {
        const QFont valueFont = m_fonts.regular(11);
        const qreal column = m_width / 2;
        keepRoom(qMax(labelledHeight(leftLabel, leftValue, valueFont, column),
                      labelledHeight(rightLabel, rightValue, valueFont, column)));
        const qreal left = drawLabelled(leftLabel, leftValue, valueFont, 0, column);
        const qreal right = drawLabelled(rightLabel, rightValue, valueFont, column, column);
        m_y += qMax(left, right);
    }

    void rule()
    {
        keepRoom(0.5);
        m_painter.setPen(QPen(kRuleGrey, 0.5));
        m_painter.drawLine(QPointF(0, m_y + 0.25), QPointF(m_width, m_y + 0.25));
        m_y += 0.5;
    }

    // "Receipt No: ..." at the left, the status chip at the right, centred on each other.
    void receiptRow(const QString& receiptText, const QString& chipText, const ChipColors& chip)
    {
        const QFont chipFont = m_fonts.bold(10);
        const QFontMetricsF chipMetrics(chipFont, &m_writer);
        const QSizeF chipSize(chipMetrics.horizontalAdvance(chipText) + 16, chipMetrics.height() + 6);
        const QFont textFont = m_fonts.bold(11);
        const qreal textWidth = qMax<qreal>(1, m_width - chipSize.width() - 12);
        const qreal textHeight = this->textHeight(textFont, receiptText, textWidth);
        const qreal rowHeight = qMax(textHeight, chipSize.height());
        keepRoom(rowHeight);
        drawText(textFont, kInk, receiptText, 0, m_y + (rowHeight - textHeight) / 2, textWidth);
        const QRectF chipRect(QPointF(m_width - chipSize.width(), m_y + (rowHeight - chipSize.height()) / 2), chipSize);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(chip.fill);
        m_painter.drawRoundedRect(chipRect, 4, 4);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setFont(chipFont);
        m_painter.setPen(chip.text);
        m_painter.drawText(chipRect, Qt::AlignCenter, chipText);
        m_y += rowHeight;
    }

    // The title (and a grey detail under it) filling the width, the amount at the right; 8 points below.
    void breakdownLine(const QString& title, const QString& detail, const QString& amount)
    {
        const QFont amountFont = m_fonts.bold(10);
        const qreal amountWidth = QFontMetricsF(amountFont, &m_writer).horizontalAdvance(amount);
        const qreal leftWidth = qMax<qreal>(1, m_width - amountWidth - 12);
        const QFont titleFont = m_fonts.bold(10);
        const QFont detailFont = m_fonts.regular(8);
        qreal leftHeight = textHeight(titleFont, title, leftWidth);
        if (!detail.isEmpty())
            leftHeight += textHeight(detailFont, detail, leftWidth);
        const qreal height = qMax(leftHeight, textHeight(amountFont, amount, amountWidth + 1));
        keepRoom(height);
        qreal top = m_y;
        top += drawText(titleFont, kInk, title, 0, top, leftWidth);
        if (!detail.isEmpty())
            drawText(detailFont, kLabelGrey, detail, 0, top, leftWidth);
        drawText(amountFont, kInk, amount, m_width - amountWidth - 1, m_y, amountWidth + 1, Qt::AlignRight);
        m_y += height + 8;
    }

    qreal totalsRowHeight(const QString& label, const QString& amount, bool emphasised) const
    {
        const QFont font = m_fonts.bold(emphasised ? 12 : 10);
        const qreal amountWidth = QFontMetricsF(font, &m_writer).horizontalAdvance(amount) + 1;
        const qreal labelWidth = qMax<qreal>(1, m_width - amountWidth - 12);
        return qMax(textHeight(font, label, labelWidth), textHeight(font, amount, amountWidth)) + 4;
    }

    // A label at the left end and an amount at the right end of one line, bold; 4 points below.
    void totalsRow(const QString& label, const QString& amount, bool emphasised)
    {
        const QFont font = m_fonts.bold(emphasised ? 12 : 10);
        const qreal amountWidth = QFontMetricsF(font, &m_writer).horizontalAdvance(amount) + 1;
        const qreal labelWidth = qMax<qreal>(1, m_width - amountWidth - 12);
        const qreal height = totalsRowHeight(label, amount, emphasised) - 4;
        keepRoom(height);
        drawText(font, kInk, label, 0, m_y, labelWidth);
        drawText(font, kInk, amount, m_width - amountWidth, m_y, amountWidth, Qt::AlignRight);
        m_y += height + 4;
    }

private:
    QPdfWriter& m_writer;
    QPainter& m_painter;
    const PdfFonts& m_fonts;
    qreal m_width;
    qreal m_bottom;
    qreal m_y = 0;
};

} // namespace

QByteArray buildReceiptPdf(const PaymentDetailsData& data)
{
    const PdfFonts fonts = PdfFonts::load();
    const bool paid = data.remainingDueMinorUnits() < 1;

    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Ulmora"));
        writer.setTitle(QStringLiteral("Payment Receipt ") + data.snapshot.receiptNumber);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("The PDF writer could not start the receipt.");
        painter.setRenderHint(QPainter::Antialiasing);
        ReceiptLayout page(writer, painter, fonts);

        page.text(fonts.bold(16), kInk, QStringLiteral("Ulmora"));
        page.space(2);
        page.text(fonts.bold(20), kInk, QStringLiteral("PAYMENT RECEIPT"));
        page.space(12);
        page.receiptRow(QStringLiteral("Receipt No: ") + data.snapshot.receiptNumber,
                        paid ? QStringLiteral("PAID") : QStringLiteral("PARTIAL"), paid ? kPaidChip : kPartialChip);
        page.space(16);
        page.rule();
        page.space(8);
        page.labelled(QStringLiteral("Tenant"), data.snapshot.tenantName, fonts.bold(11));
        page.space(8);
        page.twoColumns(QStringLiteral("Property"), data.snapshot.propertyName, QStringLiteral("Unit"),
                        data.snapshot.unitLabel);
        page.space(8);
        const std::optional<BillingPeriod> period = data.commonPeriod();
        page.labelled(QStringLiteral("Billing Period"),
                      period ? formatBillingPeriod(*period) : QStringLiteral("Multiple billing periods"),
                      fonts.regular(11));
        page.space(8);
        page.twoColumns(QStringLiteral("Paid On"), formatReceiptDate(data.payment.paidAt), QStringLiteral("Method"),
                        receiptMethodLabel(data.payment.method));
        page.space(16);
        page.rule();
        page.space(8);
        page.text(fonts.bold(11), kInk, QStringLiteral("BREAKDOWN"));
        page.space(8);
        for (const PaymentDetailsLine& line : data.lines) {
            page.breakdownLine(receiptLineLabel(line), breakdownDetail(line),
                               ReportDocument::formatRupeeSymbol(line.allocatedMinorUnits));
        }
        // The closing block stays together: after a long breakdown it moves to the next page whole.
        const QString footer = QStringLiteral("Generated by Ulmora");
        const QList<std::pair<QString, QString>> totals = {
            {QStringLiteral("TOTAL RECEIVED"), ReportDocument::formatRupeeSymbol(data.payment.amountMinorUnits)},
            {QStringLiteral("UNALLOCATED / TENANT CREDIT"),
             ReportDocument::formatRupeeSymbol(data.unallocatedMinorUnits())},
            {QStringLiteral("REMAINING DUE"), ReportDocument::formatRupeeSymbol(data.remainingDueMinorUnits())},
        };
        qreal closing = 8 + 0.5 + 8 + 24 + page.textHeight(fonts.regular(8), footer, page.width());
        for (qsizetype index = 0; index < totals.size(); ++index)
            closing += page.totalsRowHeight(totals[index].first, totals[index].second, index == 0);
        page.space(8);
        page.keepRoom(closing - 8);
        page.rule();
        page.space(8);
        for (qsizetype index = 0; index < totals.size(); ++index)
            page.totalsRow(totals[index].first, totals[index].second, index == 0);
        page.space(24);
        page.text(fonts.regular(8), kFooterGrey, footer, Qt::AlignHCenter);

        if (!painter.end())
            throw std::runtime_error("The PDF writer could not finish the receipt.");
    }
    if (bytes.isEmpty())
        throw std::runtime_error("The PDF writer produced no receipt.");
    return bytes;
}

QCoro::Task<QByteArray> generateReceiptPdf(PaymentDetailsData data)
{
    co_return buildReceiptPdf(data);
}
