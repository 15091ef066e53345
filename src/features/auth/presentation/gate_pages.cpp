/*
 * Builds three standing pages: a lone spinner, a set-up message and an error with two ways out.
 * The last two put their content in an AuthLayout card and stretch that frame over the page with
 * fill(). What the buttons do is handed in by the caller as functions.
 */
#include "features/auth/presentation/gate_pages.h"

#include "app/theme/app_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/spinner.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/auth_link_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Installing the layout on the page makes the page the parent of the content, which is why callers
// create their frame without one.
QVBoxLayout* fill(QWidget* page, QWidget* content)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return layout;
}

} // namespace

AuthLoadingScreen::AuthLoadingScreen(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("authLoadingScreen"));
    auto* layout = new QVBoxLayout(this);
    auto* spinner = new Spinner(28);
    spinner->setColor(color(AppColors::primary));
    // Equal stretches above and below keep the spinner in the vertical middle at any page height.
    layout->addStretch(1);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

ConfigErrorScreen::ConfigErrorScreen(const QString& message, QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("configErrorScreen"));
    auto* frame = new AuthLayout(QStringLiteral("Setup required"), QStringLiteral("Ulmora could not start."));
    // An empty message gets a fixed sentence, so the card is not left blank.
    auto* body = new QLabel(message.isEmpty() ? QStringLiteral("Supabase is not configured.") : message);
    body->setObjectName(QStringLiteral("configErrorMessage"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setStyleSheet(QStringLiteral("color: %1;").arg(color(AppColors::ink).name()));
    frame->bodyLayout()->addWidget(body);
    fill(this, frame);
}

WorkspaceCheckErrorScreen::WorkspaceCheckErrorScreen(std::function<void()> onRetry, std::function<void()> onSignOut,
                                                     QWidget* parent)
    : Page(parent)
    , m_retry(new AppButton(QStringLiteral("Retry")))
    , m_signOut(new AuthLinkButton({}, QStringLiteral("Sign out")))
{
    setObjectName(QStringLiteral("workspaceCheckErrorScreen"));
    auto* frame = new AuthLayout(QStringLiteral("Something went wrong"),
                                 QStringLiteral("We couldn't check your workspace. Check your connection."));
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setFullWidth(true);
    m_retry->setAction(std::move(onRetry));
    m_signOut->setObjectName(QStringLiteral("signOutLink"));
    // The function is moved into the connection, which ends with the page or the button; an empty
    // one makes the click do nothing.
    connect(m_signOut, &QPushButton::clicked, this, [onSignOut = std::move(onSignOut)] {
        if (onSignOut) {
            onSignOut();
        }
    });
    frame->bodyLayout()->addWidget(m_retry);
    // Stretches on both sides keep the link in the centre, unlike the full-width button above.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_signOut);
    row->addStretch(1);
    frame->bodyLayout()->addLayout(row);
    fill(this, frame);
}
