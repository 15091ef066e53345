#include "platform/share/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void Clipboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString Clipboard::text()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}
