#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;

// A single choice among a few segments in a row, exactly one selected; the selected segment is
// filled with the primary tint. Choosing a segment selects it and runs the on-changed action.
// Assistive technology meets it as a group, named by its accessible name (what it chooses), of
// radio buttons.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList& labels, int selected = 0, QWidget* parent = nullptr);

    int selectedIndex() const { return m_selected; }
    // Selects a segment without running the on-changed action.
    void setSelectedIndex(int index);

    void setOnChanged(std::function<void(int)> onChanged) { m_onChanged = std::move(onChanged); }

    int count() const { return static_cast<int>(m_segments.size()); }
    QAbstractButton* segment(int index) const { return m_segments.value(index); }

private:
    void onClicked(int index);

    QButtonGroup* m_group;
    QList<QAbstractButton*> m_segments;
    int m_selected = 0;
    std::function<void(int)> m_onChanged;
};
