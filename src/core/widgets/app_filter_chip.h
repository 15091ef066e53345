#pragma once

#include <QAbstractButton>

#include <functional>

// The shared filter chip: a pill, selected = primary fill with a white semi-bold label,
// not selected = white with a border-coloured outline and a muted label. A tap runs the action;
// the chip never changes its own selection (the page sets it).
class AppFilterChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppFilterChip(const QString& label, bool selected = false, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    void setTapAction(std::function<void()> action);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Checkable, so that assistive technology reads the selection, but a click never changes it.
    void nextCheckState() override {}

private:
    bool m_selected;
    std::function<void()> m_action;
};
