#include "app/theme/app_theme.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_style.h"

#include <QApplication>
#include <QLocale>

namespace {

QString hex(QRgb rgba)
{
    return QColor::fromRgba(rgba).name(QColor::HexRgb);
}

// rgba(r, g, b, a) with the alpha given as a fraction, for tints of a role.
QString tint(QRgb rgba, double alpha)
{
    const QColor c = QColor::fromRgba(rgba);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

} // namespace

QPalette AppTheme::light()
{
    QPalette p;
    const QColor ink = color(AppColors::ink);
    const QColor white = color(AppColors::surface);
    const QColor primary = color(AppColors::primary);
    const QColor faint = color(AppColors::faint);

    p.setColor(QPalette::Window, color(AppColors::page));
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::Base, white);
    p.setColor(QPalette::AlternateBase, color(AppColors::fieldFill));
    p.setColor(QPalette::Text, ink);
    p.setColor(QPalette::PlaceholderText, faint);
    p.setColor(QPalette::Button, white);
    p.setColor(QPalette::ButtonText, ink);
    p.setColor(QPalette::BrightText, white);
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::Link, primary);
    p.setColor(QPalette::LinkVisited, primary);
    p.setColor(QPalette::ToolTipBase, color(AppColors::navy));
    p.setColor(QPalette::ToolTipText, white);
    p.setColor(QPalette::Light, white);
    p.setColor(QPalette::Midlight, color(AppColors::fieldFill));
    p.setColor(QPalette::Mid, color(AppColors::border));
    p.setColor(QPalette::Dark, color(AppColors::muted));
    p.setColor(QPalette::Shadow, ink);

    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, faint);
    }
    p.setColor(QPalette::Disabled, QPalette::Base, color(AppColors::fieldFill));
    p.setColor(QPalette::Disabled, QPalette::Highlight, color(AppColors::faint));
    return p;
}

QString AppTheme::styleSheet()
{
    const QString primary = hex(AppColors::primary);
    const QString ink = hex(AppColors::ink);
    const QString muted = hex(AppColors::muted);
    const QString faint = hex(AppColors::faint);
    const QString border = hex(AppColors::border);
    const QString fill = hex(AppColors::fieldFill);
    const QString navy = hex(AppColors::navy);
    const QString error = hex(AppColors::error);

    QString css;
    css += QStringLiteral("QToolTip { background: %1; color: white; border: none; border-radius: 6px;"
                          " padding: 6px 8px; }\n")
               .arg(navy);
    css += QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget#qt_scrollarea_viewport"
                          " { background: transparent; border: none; }\n");
    css += QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }\n"
                          "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }\n"
                          "QScrollBar::handle { background: %1; border-radius: 3px; min-height: 24px;"
                          " min-width: 24px; }\n"
                          "QScrollBar::handle:hover { background: %2; }\n"
                          "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
                          "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
               .arg(border, faint);

    // Text buttons: primary label, at least 44 pixels high.
    css += QStringLiteral("QPushButton[variant=\"text\"] { background: transparent; color: %1; border: none;"
                          " border-radius: 8px; min-height: 44px; padding: 0 12px; font-weight: 600; }\n"
                          "QPushButton[variant=\"text\"]:hover { background: %2; }\n"
                          "QPushButton[variant=\"text\"]:pressed { background: %3; }\n"
                          "QPushButton[variant=\"text\"]:disabled { color: %4; }\n")
               .arg(primary, tint(AppColors::primary, 0.06), tint(AppColors::primary, 0.12),
                    tint(AppColors::primary, 0.4));

    // Icon buttons (app bars, card menus).
    css += QStringLiteral("QToolButton[variant=\"icon\"] { background: transparent; border: none;"
                          " border-radius: 8px; padding: 6px; }\n"
                          "QToolButton[variant=\"icon\"]:hover { background: %1; }\n"
                          "QToolButton[variant=\"icon\"]:pressed { background: %2; }\n"
                          "QToolButton[variant=\"icon\"]::menu-indicator { image: none; width: 0; }\n")
               .arg(tint(AppColors::ink, 0.06), tint(AppColors::ink, 0.12));

    css += QStringLiteral("QMenu { background: white; border: 1px solid %1; border-radius: 8px; padding: 6px 0; }\n"
                          "QMenu::item { padding: 8px 24px 8px 16px; color: %2; background: transparent; }\n"
                          "QMenu::item:selected { background: %3; }\n"
                          "QMenu::item:disabled { color: %4; }\n"
                          "QMenu::separator { height: 1px; background: %1; margin: 6px 0; }\n")
               .arg(border, ink, fill, faint);

    // Plain inputs not wrapped by the shared text field share its look.
    css += QStringLiteral("QComboBox, QPlainTextEdit, QTextEdit, QSpinBox { background: %1; color: %2;"
                          " border: 1px solid %3; border-radius: 8px; padding: 8px 12px; min-height: 24px; }\n"
                          "QComboBox:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus"
                          " { border-color: %4; }\n"
                          "QComboBox[error=\"true\"] { border-color: %5; }\n"
                          "QComboBox:disabled { color: %6; }\n"
                          "QComboBox::drop-down { border: none; width: 28px; }\n"
                          "QComboBox QAbstractItemView { background: white; border: 1px solid %3;"
                          " selection-background-color: %7; selection-color: %2; outline: none; }\n")
               .arg(fill, ink, border, primary, error, faint, hex(StatusColors::primary.panel));

    // The calendar of the date picker.
    css += QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background: white; }\n"
                          "QCalendarWidget QToolButton { color: %1; background: transparent; border: none;"
                          " font-weight: 600; padding: 6px; border-radius: 6px; }\n"
                          "QCalendarWidget QToolButton:hover { background: %2; }\n"
                          "QCalendarWidget QAbstractItemView { background: white; color: %1;"
                          " selection-background-color: %3; selection-color: white; outline: none; }\n"
                          "QCalendarWidget QAbstractItemView:disabled { color: %4; }\n")
               .arg(ink, fill, primary, faint);

    css += QStringLiteral("QLabel[role=\"caption\"] { color: %1; }\n"
                          "QLabel[role=\"hint\"] { color: %2; }\n"
                          "QLabel[role=\"error\"] { color: %3; }\n")
               .arg(muted, faint, error);
    return css;
}

void AppTheme::apply(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (!qobject_cast<AppStyle*>(app.style())) {
        app.setStyle(new AppStyle); // QApplication takes ownership
    }
    app.setPalette(light());
    app.setStyleSheet(styleSheet());
}
