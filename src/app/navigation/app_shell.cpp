#include "app/navigation/app_shell.h"

#include "app/navigation/desktop_shell.h"

#include <QVBoxLayout>

AppShell::AppShell(QWidget* parent)
    : Page(parent)
    , m_shell(new DesktopShell)
{
    setObjectName(QStringLiteral("appShell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
}
