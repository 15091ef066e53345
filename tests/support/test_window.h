#pragma once

#include "platform/ui/window_layers.h"

#include <QSize>
#include <QString>

class Page;
class QPushButton;
class Route;

// A window for page and dialog tests: the navigator with a plain home page, the snack bar and the
// overlays, shown offscreen. Closing it closes whatever a test left open, so the coroutines waiting
// on those routes finish.
class TestWindow {
public:
    explicit TestWindow(QSize size = QSize(1000, 800));
    ~TestWindow();

    WindowLayers layers;
    Page* home;

    Route* top() const;
    // The notice shown in the snack bar; empty when none is.
    QString notice() const;
    QPushButton* noticeAction() const;
};
