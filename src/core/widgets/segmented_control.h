#pragma once

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

// A single choice among a few segments in one outlined row ("Metered" | "Fixed"); exactly one
// segment is selected. Choosing a segment selects it and runs the on-changed action with its index.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList& labels, int selected = 0, QWidget* parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }

    void setOnChanged(std::function<void(int)> onChanged) { m_onChanged = std::move(onChanged); }

    int count() const { return static_cast<int>(m_segments.size()); }
    QAbstractButton* segment(int index) const { return m_segments.value(index); }

private:
    void choose(int index);

    QList<QAbstractButton*> m_segments;
    int m_selected = 0;
    std::function<void(int)> m_onChanged;
};
