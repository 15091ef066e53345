#pragma once

#include <QAccessible>
#include <QtGlobal>

// The accessible interface of `object`, as assistive technology meets it; a test ends at once
// without one.
inline QAccessibleInterface* accessible(QObject* object)
{
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
    if (!interface)
        qFatal("No accessible interface");
    return interface;
}
