#include "platform/ui/pushed_page_frame.h"

#include "core/widgets/load_state_view.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/page.h"

#include <QVBoxLayout>

LoadStateView* buildPushedPageFrame(Page& page, const QString& title)
{
    auto* body = new LoadStateView;
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppBar(title, &page));
    column->addWidget(body, 1);
    return body;
}
