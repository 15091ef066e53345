#pragma once

#include "platform/ui/overlay.h"

class QVBoxLayout;

// A modal panel along the bottom edge of the window, at most 640 pixels wide, with rounded top
// corners. Escape and a click above it dismiss it without a result.
class BottomSheet : public Overlay {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return m_layout; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    QVBoxLayout* m_layout;
};
