#pragma once

#include "core/widgets/accessible_choice.h"

#include <QAbstractButton>

#include <functional>

// The shared filter chip: a pill, selected = primary fill with a white semi-bold label,
// not selected = white with a border-coloured outline and a muted label. A tap runs the action;
// the chip never changes its own selection (the page sets it). One of a row of chips of which one is
// chosen at a time (ChipGroup): assistive technology reads it as a radio button.
class AppFilterChip : public QAbstractButton, public AccessibleChoice {
    Q_OBJECT
public:
    explicit AppFilterChip(const QString& label, bool selected = false, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    void setTapAction(std::function<void()> action);

    Kind choiceKind() const override { return Kind::oneOfSeveral; }
    bool isChosen() const override { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Checked while selected (what assistive technology is told), but a click never changes it.
    void nextCheckState() override {}

private:
    bool m_selected;
    std::function<void()> m_action;
};
