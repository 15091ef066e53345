#pragma once

#include <QString>

#include <functional>

class LoadStateView;
class MaxWidthColumn;
class PageLoadTracker;
class QWidget;
class VirtualRowList;

// The empty state of a close-out list: shown in place of the list once it has loaded with no entry.
struct CloseOutListEmpty {
    QString symbol;
    QString message;
};

// Shows a close-out list page's load in its body: the spinner, the error card, the empty state when
// the list `isEmpty`, or the list that `list` builds afresh.
void showCloseOutList(LoadStateView& body, const PageLoadTracker& load, bool isEmpty, const CloseOutListEmpty& empty,
                      const std::function<QWidget*()>& list);

// The column the entries of a close-out list stand in, 8 pixels apart, across the page's width; named
// `objectName`. The caller adds the entries (closeOutCards) and then a stretch.
MaxWidthColumn* closeOutListColumn(const QString& objectName);

// `count` cards made by `makeCard` as they come into view, 8 pixels apart, for a close-out list's column.
VirtualRowList* closeOutCards(int count, std::function<QWidget*(int index)> makeCard);
