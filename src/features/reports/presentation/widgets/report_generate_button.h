#pragma once

#include <QWidget>

#include <functional>

class AppButton;
class Spinner;

// Where the making of a report stands.
enum class ReportGenerateState { idle, loading, success, failure };

// The full-width primary button of the report page. Its label follows the state: "Generate" with a
// download symbol, "Generating…" with a spinner and not tappable, "Generated", "Try again". It can
// be tapped only while a format is chosen.
class ReportGenerateButton : public QWidget {
    Q_OBJECT
public:
    explicit ReportGenerateButton(std::function<void()> onGenerate, QWidget* parent = nullptr);

    void setState(ReportGenerateState state);
    ReportGenerateState state() const { return m_state; }
    void setFormatChosen(bool chosen);

    AppButton* button() const { return m_button; }
    QString label() const;
    bool isTappable() const;

private:
    void refresh();

    std::function<void()> m_onGenerate;
    AppButton* m_button;
    Spinner* m_spinner;
    ReportGenerateState m_state = ReportGenerateState::idle;
    bool m_formatChosen = false;
};
