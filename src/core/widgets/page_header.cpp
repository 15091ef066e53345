#include "core/widgets/page_header.h"

#include "app/theme/app_colors.h"
#include "core/widgets/label_style.h"
#include "core/widgets/measured_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QLabel* pageTitleLabel(const QString& text)
{
    auto* title = new MeasuredLabel(text);
    title->setObjectName(QStringLiteral("pageTitle"));
    setFontStyle(title, QFont::Bold, 1.7);
    setTextColor(title, color(AppColors::ink));
    return title;
}

PageHeader::PageHeader(const QString& title, const QString& subtitle, bool showTitle, QWidget* parent)
    : QWidget(parent)
    , m_title(showTitle ? pageTitleLabel(title) : nullptr)
    , m_subtitle(new MeasuredLabel(subtitle))
    , m_actions(new QHBoxLayout)
{
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setProperty("role", QStringLiteral("caption"));
    m_subtitle->setWordWrap(true);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    if (m_title) {
        m_title->setWordWrap(true);
        text->addWidget(m_title);
    }
    text->addWidget(m_subtitle);
    m_actions->setSpacing(8);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addLayout(text, 1);
    row->addLayout(m_actions);
}

void PageHeader::addAction(QWidget* action)
{
    m_actions->addWidget(action, 0, Qt::AlignVCenter);
}
