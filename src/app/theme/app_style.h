#pragma once

#include <QProxyStyle>

// The application's style: Fusion with the few hints the theme changes (hidden text shows "•").
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
