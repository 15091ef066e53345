#pragma once

#include "app/navigation/app_destination.h"
#include "core/widgets/accessible_choice.h"

#include <QAbstractButton>

// One destination in the sidebar. Selected: the filled symbol and the semi-bold label in white on a
// blue fill. Otherwise the outlined symbol and the label in the muted sidebar colour, with a faint
// highlight under the pointer. Compact: the symbol alone, with the label as its tooltip.
// Assistive technology reads it as a page tab, selected while its page is shown; a click (or its
// press action) asks the shell for the page, and only the shell changes the selection.
class SidebarItem : public QAbstractButton, public AccessibleChoice {
    Q_OBJECT
public:
    explicit SidebarItem(AppDestinationId destination, QWidget* parent = nullptr);

    AppDestinationId destination() const { return m_destination; }

    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // The label as painted (empty when compact).
    QString shownLabel() const;

    Kind choiceKind() const override { return Kind::destination; }
    bool isChosen() const override { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    AppDestinationId m_destination;
    bool m_compact = false;
    bool m_selected = false;
    bool m_hovered = false;
};
