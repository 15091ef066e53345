/*
 * Sets TZ for the process, then has tzset() take it up.
 */
#include "core/utils/local_time_zone.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

void pinLocalTimeZone()
{
    // A TZ set to empty text counts as set too.
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}
