#pragma once

#include <QAccessibleWidget>

#include <map>

class VirtualRowList;

// What assistive technology finds in a long list: a list of all its items, made or not. An item in
// view is its own widget. One not made yet stands in for itself: named as it would be (read from a
// copy of it made for the moment and dropped at once), placed where it will stand, and with the
// actions it would have, which first bring it into view (and so make it) and then focus or press it
// as the item itself does.
class VirtualRowListAccessible : public QAccessibleWidget {
public:
    explicit VirtualRowListAccessible(VirtualRowList* list);
    ~VirtualRowListAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    VirtualRowList* list() const;
    // The stand-ins of the items of earlier rows go once the list has other rows.
    void dropStandIns() const;

    mutable std::map<int, QAccessible::Id> m_standIns;
    mutable int m_generation = -1;
};
