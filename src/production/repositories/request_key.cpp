#include "production/repositories/request_key.h"

#include <QUuid>

QString newRequestKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
