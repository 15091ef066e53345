#pragma once

#include <QString>

class AppBar;
class LoadStateView;
class Page;
class QWidget;

// Lays a pushed page out as its app bar (back button and title) over `body`, which takes the rest
// of the page; returns the bar, for a page that adds actions to it or changes its title.
AppBar* buildPushedPageFrame(Page& page, const QString& title, QWidget* body);

// The same frame over a body that shows the page's load status; returns the body.
LoadStateView* buildPushedPageFrame(Page& page, const QString& title);
