#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class AppButton;
class QLabel;
class Spinner;

// Where the making of a report stands.
enum class ReportGenerateState { idle, loading, success, failure };

// The full-width primary button of the report page. Its label follows the state: "Generate" with a
// download symbol, "Generating…" with a spinner and not tappable, "Generated", "Try again". It can
// be tapped only while a format is chosen. While it reads "Generating…", a line under it can tell how far
// a long report has come.
class ReportGenerateButton : public QWidget {
    Q_OBJECT
public:
    explicit ReportGenerateButton(std::function<void()> onGenerate, QWidget* parent = nullptr);

    void setState(ReportGenerateState state);
    ReportGenerateState state() const { return m_state; }
    void setFormatChosen(bool chosen);
    // The line shown under the button while it is generating; none hides it.
    void setProgress(std::optional<QString> progress);

    AppButton* button() const { return m_button; }
    QString label() const;
    bool isTappable() const;
    QLabel* progressLabel() const { return m_progressLabel; }

Q_SIGNALS:
    // A line was put under the button (shown while it is generating).
    void progressShown(const QString& line);

private:
    void refresh();

    std::function<void()> m_onGenerate;
    AppButton* m_button;
    Spinner* m_spinner;
    QLabel* m_progressLabel;
    std::optional<QString> m_progress;
    ReportGenerateState m_state = ReportGenerateState::idle;
    bool m_formatChosen = false;
};
