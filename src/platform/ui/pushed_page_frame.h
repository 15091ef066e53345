#pragma once

#include <QString>

class LoadStateView;
class Page;

// Lays a pushed page out as its app bar (back button and title) over a body that shows the page's
// load status; returns the body.
LoadStateView* buildPushedPageFrame(Page& page, const QString& title);
