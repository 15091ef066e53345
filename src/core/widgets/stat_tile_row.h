#pragma once

#include <QList>
#include <QRgb>
#include <QString>

class QWidget;
class StatTile;

// One count of a summary strip.
struct StatTileEntry {
    QString symbol;
    qsizetype value = 0;
    QString caption;
    QRgb colour = 0;
};

// Lays the entries out in `strip` as stat tiles on cards, in a row that wraps; returns the tiles in
// the order of the entries.
QList<StatTile*> addStatTileRow(QWidget* strip, const QList<StatTileEntry>& entries);
