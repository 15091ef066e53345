#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Makes India's time the process's local time: the landlord's, by whose day the back end judges
// what falls due, and an offset that is not whole hours, which shows any conversion fault.
inline void useIndiaAsLocalZone()
{
    qputenv("TZ", "Asia/Kolkata");
    tzset();
}
