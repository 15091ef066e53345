#include "features/reports/presentation/widgets/report_generate_button.h"

#include "app/theme/app_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/spinner.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

ReportGenerateButton::ReportGenerateButton(std::function<void()> onGenerate, QWidget* parent)
    : QWidget(parent)
    , m_onGenerate(std::move(onGenerate))
    , m_button(new AppButton(QStringLiteral("Generate")))
    , m_spinner(new Spinner(AppButton::kSpinnerSize, m_button))
    , m_progressLabel(new QLabel)
{
    setObjectName(QStringLiteral("reportGenerateButton"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button->setFullWidth(true);
    layout->addWidget(m_button);
    m_progressLabel->setObjectName(QStringLiteral("reportProgress"));
    m_progressLabel->setAlignment(Qt::AlignHCenter);
    m_progressLabel->setStyleSheet(QStringLiteral("color: %1;").arg(color(AppColors::muted).name()));
    layout->addWidget(m_progressLabel);
    m_spinner->setColor(Qt::white);
    m_spinner->move(16, (m_button->sizeHint().height() - AppButton::kSpinnerSize) / 2);
    refresh();
}

void ReportGenerateButton::setState(ReportGenerateState state)
{
    m_state = state;
    refresh();
}

void ReportGenerateButton::setFormatChosen(bool chosen)
{
    m_formatChosen = chosen;
    refresh();
}

void ReportGenerateButton::setProgress(std::optional<QString> progress)
{
    m_progress = std::move(progress);
    refresh();
    if (m_progress)
        Q_EMIT progressShown(*m_progress);
}

QString ReportGenerateButton::label() const
{
    return m_button->text();
}

bool ReportGenerateButton::isTappable() const
{
    return m_button->hasAction() && !m_button->isBusy();
}

void ReportGenerateButton::refresh()
{
    switch (m_state) {
    case ReportGenerateState::idle:
        m_button->setText(QStringLiteral("Generate"));
        break;
    case ReportGenerateState::loading:
        m_button->setText(QStringLiteral("Generating…"));
        break;
    case ReportGenerateState::success:
        m_button->setText(QStringLiteral("Generated"));
        break;
    case ReportGenerateState::failure:
        m_button->setText(QStringLiteral("Try again"));
        break;
    }
    const bool loading = m_state == ReportGenerateState::loading;
    m_button->setSymbol(m_state == ReportGenerateState::idle ? QStringLiteral("download") : QString());
    m_spinner->setVisible(loading);
    m_progressLabel->setText(m_progress.value_or(QString()));
    m_progressLabel->setVisible(loading && m_progress.has_value());
    m_button->setAction(m_formatChosen && !loading ? m_onGenerate : std::function<void()>());
}
