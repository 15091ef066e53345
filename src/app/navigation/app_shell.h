#pragma once

#include "platform/ui/page.h"

class DesktopShell;

// The gate's page once a workspace is open: the desktop shell.
class AppShell : public Page {
    Q_OBJECT
public:
    explicit AppShell(QWidget* parent = nullptr);

    DesktopShell* shell() const { return m_shell; }

private:
    DesktopShell* m_shell;
};
