#pragma once

#include <QWidget>

class AppFilterChip;
class QHBoxLayout;

// A row of filter chips of which one is chosen at a time, 8 pixels apart and kept at the start of
// the row. Assistive technology meets it as a group named by what its chips choose ("Format", the
// caption of a date range), and each chip in it as a radio button.
class ChipGroup : public QWidget {
    Q_OBJECT
public:
    explicit ChipGroup(const QString& name, QWidget* parent = nullptr);

    // Adds `chip` after the chips added before.
    void addChip(AppFilterChip* chip);

private:
    QHBoxLayout* m_row;
};
