#pragma once

#include <QString>

// The system clipboard, plain text only.
class Clipboard {
public:
    static void setText(const QString& text);
    static QString text();
};
