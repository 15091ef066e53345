#include "features/rent/generation/receipt_pdf_generator.h"

#include "core/utils/money_format.h"
#include "features/rent/domain/receipt_formatting.h"
#include "features/reports/generation/pdf_glyph_runs.h"
#include "features/reports/generation/pdf_text_block.h"
#include "platform/documents/pdf_canvas.h"
#include "platform/documents/pdf_fonts.h"
#include "production/meter_reading.h"

namespace {

// A4 portrait, in points.
const QSizeF kPageSize(595.2756, 841.8898);
constexpr qreal kMargin = 32.0;
const PdfFont kLabelFont = PdfFont::regular(9);
const PdfFont kPageNumberFont = PdfFont::regular(8);
// Between the lowest element of a numbered page and its page number.
constexpr qreal kPageNumberGap = 8.0;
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
                      QStringLiteral(" units x ") + formatRupeesWithPaise(*line.rateMinorUnits);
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

// Lays the receipt out top to bottom, a page at a time. `m_y` is the top of the next element, from the
// top of the page's content. Without a canvas it only works out where the pages break.
class ReceiptLayout {
public:
    // `pageCount` above 1 puts "Page N of M" at the foot of every page, below `bottom`.
    ReceiptLayout(PdfCanvas* canvas, const PdfFonts& fonts, QSizeF content, qreal bottom, int pageCount)
        : m_canvas(canvas)
        , m_fonts(fonts)
        , m_width(content.width())
        , m_contentHeight(content.height())
        , m_bottom(bottom)
        , m_pageCount(pageCount)
    {
    }

    const PdfFonts& fonts() const { return m_fonts; }
    qreal width() const { return m_width; }
    int pages() const { return m_page + 1; }

    void space(qreal points) { m_y += points; }

    // Starts a new page when `height` no longer fits below the cursor (never on an empty page).
    void keepRoom(qreal height)
    {
        if (m_y > 0 && m_y + height > m_bottom) {
            finishPage();
            if (m_canvas)
                m_canvas->newPage();
            ++m_page;
            m_y = 0;
        }
    }

    // Draws what the last page still holds.
    void finishPage()
    {
        if (!m_canvas)
            return;
        if (m_pageCount > 1) {
            const PdfTextBlock footer(m_fonts, QStringLiteral("Page %1 of %2").arg(m_page + 1).arg(m_pageCount),
                                      kPageNumberFont, m_width, Qt::AlignRight);
            footer.place(m_glyphs, QPointF(0, m_contentHeight - footer.height()), kInk);
        }
        m_glyphs.draw(*m_canvas);
    }

    qreal textHeight(PdfFont font, const QString& text, qreal width) const
    {
        return PdfTextBlock(m_fonts, text, font, width).height();
    }

    qreal textWidth(PdfFont font, const QString& text) const { return PdfTextBlock::naturalWidth(m_fonts, text, font); }

    // Sets wrapped text at (x, y) within `width`; returns its height.
    qreal drawText(PdfFont font, const QColor& colour, const QString& text, qreal x, qreal y, qreal width,
                   Qt::Alignment alignment = Qt::AlignLeft)
    {
        const PdfTextBlock block(m_fonts, text, font, width, alignment);
        if (m_canvas)
            block.place(m_glyphs, QPointF(x, y), colour);
        return block.height();
    }

    // One block of text across the width.
    void text(PdfFont font, const QColor& colour, const QString& text, Qt::Alignment alignment = Qt::AlignLeft)
    {
        keepRoom(textHeight(font, text, m_width));
        m_y += drawText(font, colour, text, 0, m_y, m_width, alignment);
    }

    qreal labelledHeight(const QString& label, const QString& value, PdfFont valueFont, qreal width) const
    {
        return textHeight(kLabelFont, label, width) + kLabelValueGap + textHeight(valueFont, value, width);
    }

    qreal drawLabelled(const QString& label, const QString& value, PdfFont valueFont, qreal x, qreal width)
    {
        qreal height = drawText(kLabelFont, kLabelGrey, label, x, m_y, width);
        height += kLabelValueGap;
        height += drawText(valueFont, kInk, value, x, m_y + height, width);
        return height;
    }

    // A grey label over its value, across the width.
    void labelled(const QString& label, const QString& value, PdfFont valueFont)
    {
        keepRoom(labelledHeight(label, value, valueFont, m_width));
        m_y += drawLabelled(label, value, valueFont, 0, m_width);
    }

    // Two labelled values in two equal columns.
    void twoColumns(const QString& leftLabel, const QString& leftValue, const QString& rightLabel,
                    const QString& rightValue)
    {
        const PdfFont valueFont = PdfFont::regular(11);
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
        if (m_canvas)
            m_canvas->fillRect(QRectF(0, m_y, m_width, 0.5), kRuleGrey);
        m_y += 0.5;
    }

    // "Receipt No: ..." at the left, the status chip at the right, centred on each other.
    void receiptRow(const QString& receiptText, const QString& chipText, const ChipColors& chip)
    {
        const PdfFont chipFont = PdfFont::bold(10);
        const qreal chipTextWidth = textWidth(chipFont, chipText);
        const qreal chipTextHeight = textHeight(chipFont, chipText, chipTextWidth + 1);
        const QSizeF chipSize(chipTextWidth + 16, chipTextHeight + 6);
        const PdfFont textFont = PdfFont::bold(11);
        const qreal receiptWidth = qMax<qreal>(1, m_width - chipSize.width() - 12);
        const qreal receiptHeight = textHeight(textFont, receiptText, receiptWidth);
        const qreal rowHeight = qMax(receiptHeight, chipSize.height());
        keepRoom(rowHeight);
        drawText(textFont, kInk, receiptText, 0, m_y + (rowHeight - receiptHeight) / 2, receiptWidth);
        const QRectF chipRect(QPointF(m_width - chipSize.width(), m_y + (rowHeight - chipSize.height()) / 2), chipSize);
        if (m_canvas)
            m_canvas->fillRoundedRect(chipRect, 4, chip.fill);
        drawText(chipFont, chip.text, chipText, chipRect.left() + 8, chipRect.top() + 3, chipTextWidth + 1);
        m_y += rowHeight;
    }

    // The title (and a grey detail under it) filling the width, the amount at the right; 8 points below.
    void breakdownLine(const QString& title, const QString& detail, const QString& amount)
    {
        const PdfFont amountFont = PdfFont::bold(10);
        const qreal amountWidth = textWidth(amountFont, amount) + 1;
        const qreal leftWidth = qMax<qreal>(1, m_width - amountWidth - 12);
        const PdfFont titleFont = PdfFont::bold(10);
        const PdfFont detailFont = PdfFont::regular(8);
        qreal leftHeight = textHeight(titleFont, title, leftWidth);
        if (!detail.isEmpty())
            leftHeight += textHeight(detailFont, detail, leftWidth);
        const qreal height = qMax(leftHeight, textHeight(amountFont, amount, amountWidth));
        keepRoom(height);
        qreal top = m_y;
        top += drawText(titleFont, kInk, title, 0, top, leftWidth);
        if (!detail.isEmpty())
            drawText(detailFont, kLabelGrey, detail, 0, top, leftWidth);
        drawText(amountFont, kInk, amount, m_width - amountWidth, m_y, amountWidth, Qt::AlignRight);
        m_y += height + 8;
    }

    qreal totalsRowHeight(const QString& label, const QString& amount, bool emphasised) const
    {
        const PdfFont font = PdfFont::bold(emphasised ? 12 : 10);
        const qreal amountWidth = textWidth(font, amount) + 1;
        const qreal labelWidth = qMax<qreal>(1, m_width - amountWidth - 12);
        return qMax(textHeight(font, label, labelWidth), textHeight(font, amount, amountWidth)) + 4;
    }

    // A label at the left end and an amount at the right end of one line, bold; 4 points below.
    void totalsRow(const QString& label, const QString& amount, bool emphasised)
    {
        const PdfFont font = PdfFont::bold(emphasised ? 12 : 10);
        const qreal amountWidth = textWidth(font, amount) + 1;
        const qreal labelWidth = qMax<qreal>(1, m_width - amountWidth - 12);
        const qreal height = totalsRowHeight(label, amount, emphasised) - 4;
        keepRoom(height);
        drawText(font, kInk, label, 0, m_y, labelWidth);
        drawText(font, kInk, amount, m_width - amountWidth, m_y, amountWidth, Qt::AlignRight);
        m_y += height + 4;
    }

private:
    PdfCanvas* m_canvas;
    const PdfFonts& m_fonts;
    qreal m_width;
    qreal m_contentHeight;
    qreal m_bottom;
    int m_pageCount;
    int m_page = 0;
    qreal m_y = 0;
    PdfGlyphRuns m_glyphs;
};

// The receipt from top to bottom; returns the number of pages it took.
int layOutReceipt(ReceiptLayout& page, const PaymentDetailsData& data)
{
    const bool paid = data.remainingDueMinorUnits() < 1;
    page.text(PdfFont::bold(16), kInk, QStringLiteral("Ulmora"));
    page.space(2);
    page.text(PdfFont::bold(20), kInk, QStringLiteral("PAYMENT RECEIPT"));
    page.space(12);
    page.receiptRow(QStringLiteral("Receipt No: ") + data.snapshot.receiptNumber,
                    paid ? QStringLiteral("PAID") : QStringLiteral("PARTIAL"), paid ? kPaidChip : kPartialChip);
    page.space(16);
    page.rule();
    page.space(8);
    page.labelled(QStringLiteral("Tenant"), data.snapshot.tenantName, PdfFont::bold(11));
    page.space(8);
    page.twoColumns(QStringLiteral("Property"), data.snapshot.propertyName, QStringLiteral("Unit"),
                    data.snapshot.unitLabel);
    page.space(8);
    const std::optional<BillingPeriod> period = data.commonPeriod();
    page.labelled(QStringLiteral("Billing Period"),
                  period ? formatBillingPeriod(*period) : QStringLiteral("Multiple billing periods"),
                  PdfFont::regular(11));
    page.space(8);
    page.twoColumns(QStringLiteral("Paid On"), formatReceiptDate(data.payment.paidAt), QStringLiteral("Method"),
                    receiptMethodLabel(data.payment.method));
    page.space(16);
    page.rule();
    page.space(8);
    page.text(PdfFont::bold(11), kInk, QStringLiteral("BREAKDOWN"));
    page.space(8);
    for (const PaymentDetailsLine& line : data.lines) {
        page.breakdownLine(receiptLineLabel(line), breakdownDetail(line),
                           formatRupeesWithPaise(line.allocatedMinorUnits));
    }
    // The closing block stays together: after a long breakdown it moves to the next page whole.
    const QString footer = QStringLiteral("Generated by Ulmora");
    const QList<std::pair<QString, QString>> totals = {
        {QStringLiteral("TOTAL RECEIVED"), formatRupeesWithPaise(data.payment.amountMinorUnits)},
        {QStringLiteral("UNALLOCATED / TENANT CREDIT"), formatRupeesWithPaise(data.unallocatedMinorUnits())},
        {QStringLiteral("REMAINING DUE"), formatRupeesWithPaise(data.remainingDueMinorUnits())},
    };
    qreal closing = 8 + 0.5 + 8 + 24 + page.textHeight(PdfFont::regular(8), footer, page.width());
    for (qsizetype index = 0; index < totals.size(); ++index)
        closing += page.totalsRowHeight(totals[index].first, totals[index].second, index == 0);
    page.space(8);
    page.keepRoom(closing - 8);
    page.rule();
    page.space(8);
    for (qsizetype index = 0; index < totals.size(); ++index)
        page.totalsRow(totals[index].first, totals[index].second, index == 0);
    page.space(24);
    page.text(PdfFont::regular(8), kFooterGrey, footer, Qt::AlignHCenter);
    page.finishPage();
    return page.pages();
}

} // namespace

QByteArray buildReceiptPdf(const PaymentDetailsData& data)
{
    const PdfFonts fonts = PdfFonts::load();
    PdfCanvas canvas(kPageSize, kMargin);
    canvas.setCreator(QStringLiteral("Ulmora"));
    canvas.setTitle(QStringLiteral("Payment Receipt ") + data.snapshot.receiptNumber);
    const QSizeF content = canvas.contentSize();
    // A receipt that runs over one page numbers its pages at their foot, below the room it then keeps.
    int pageCount = 1;
    qreal bottom = content.height();
    {
        ReceiptLayout trial(nullptr, fonts, content, bottom, 1);
        if (layOutReceipt(trial, data) > 1) {
            bottom -=
                PdfTextBlock(fonts, QStringLiteral("Page"), kPageNumberFont, content.width()).height() + kPageNumberGap;
            ReceiptLayout numbered(nullptr, fonts, content, bottom, 1);
            pageCount = layOutReceipt(numbered, data);
        }
    }
    ReceiptLayout page(&canvas, fonts, content, bottom, pageCount);
    layOutReceipt(page, data);
    return canvas.finish();
}

QCoro::Task<QByteArray> generateReceiptPdf(PaymentDetailsData data)
{
    co_return buildReceiptPdf(data);
}
