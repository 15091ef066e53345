#pragma once

#include "app/theme/app_colors.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QtGlobal>

class AppCard;
class QLabel;
class QWidget;

// The pieces the move-out settlement is drawn with, before and after it is booked.

// A label in one palette colour, word-wrapped unless `wrap` is false.
QLabel* settlementText(const QString& text, const QString& objectName, QRgb rgba = AppColors::ink, bool wrap = true);

// One line of a section: its label and its signed amount, both bold for a total.
QWidget* settlementLineRow(const QString& label, qint64 amountMinorUnits, bool bold = false);

// A section: its title and total (and `trailing`, such as a button) above its `rows`.
AppCard* settlementSectionCard(const QString& objectName, const QString& title, qint64 totalMinorUnits,
                               const QList<QWidget*>& rows, QWidget* trailing = nullptr);
