/*
 * Stacks an app bar over a body in a page, without margins or gaps.
 */
#include "platform/ui/pushed_page_frame.h"

#include "core/widgets/load_state_view.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/page.h"

#include <QVBoxLayout>

AppBar* buildPushedPageFrame(Page& page, const QString& title, QWidget* body)
{
    // A widget takes just one layout, so a page must be framed once, before it has any other.
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(title, &page);
    column->addWidget(bar);
    column->addWidget(body, 1);
    return bar;
}

LoadStateView* buildPushedPageFrame(Page& page, const QString& title)
{
    auto* body = new LoadStateView;
    buildPushedPageFrame(page, title, body);
    return body;
}
