#pragma once

#include "platform/ui/window_layers.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

// Page tests: a shown window of layers with a bare home page, on which a test pushes the pages it
// drives.
std::unique_ptr<WindowLayers> pageTestWindow(QSize size = QSize(900, 800));

// The first child of `parent` named `name` that is visible within it; nullptr when none is.
template <typename T>
T* shownChild(const QWidget* parent, const QString& name)
{
    for (T* candidate : parent->findChildren<T*>(name)) {
        if (candidate->isVisibleTo(parent))
            return candidate;
    }
    return nullptr;
}

// The texts of the labels named `name` that are visible within `parent`, in their order.
QStringList shownLabelTexts(const QWidget* parent, const QString& name);
