#pragma once

#include <QColor>
#include <QRgb>

// The colours that carry meaning. Pages and components use these roles instead of literal colours.
namespace AppColors {
inline constexpr QRgb primary = 0xFF2563EB;
inline constexpr QRgb navy = 0xFF0B1F3A;
inline constexpr QRgb success = 0xFF0D9457;
inline constexpr QRgb warning = 0xFFB45309;
inline constexpr QRgb error = 0xFFB91C1C;
inline constexpr QRgb neutral = 0xFF57606F;
inline constexpr QRgb ink = 0xFF0F172A;
inline constexpr QRgb muted = 0xFF64748B;
inline constexpr QRgb faint = 0xFF94A3B8;
inline constexpr QRgb border = 0xFFE3E8EF;
inline constexpr QRgb page = 0xFFF5F7FA;
inline constexpr QRgb fieldFill = 0xFFF8FAFC;
inline constexpr QRgb sidebarMuted = 0xFFA9B4C9;
inline constexpr QRgb surface = 0xFFFFFFFF;
// Scrim behind dialogs and sheets: ink at 45 %.
inline constexpr QRgb scrim = 0x730F172A;
// Action text on the navy snack bar.
inline constexpr QRgb snackAction = 0xFF9DBEFF;
} // namespace AppColors

// A status colour family: text colour, pale panel and border, used by badges, banners and figure tiles.
struct StatusColorFamily {
    QRgb text;
    QRgb panel;
    QRgb border;

    QColor textColor() const { return QColor::fromRgba(text); }
    QColor panelColor() const { return QColor::fromRgba(panel); }
    QColor borderColor() const { return QColor::fromRgba(border); }
};

namespace StatusColors {
inline constexpr StatusColorFamily success{0xFF0D9457, 0xFFE9F8F1, 0xFFB7E9D0};
inline constexpr StatusColorFamily warning{0xFFB45309, 0xFFFDF3E3, 0xFFF3DBA9};
inline constexpr StatusColorFamily error{0xFFB91C1C, 0xFFFBEAEA, 0xFFF0C4C4};
inline constexpr StatusColorFamily primary{0xFF2563EB, 0xFFEAF1FF, 0xFFC6D9FB};
inline constexpr StatusColorFamily neutral{0xFF57606F, 0xFFF0F1F4, 0xFFDDE1E7};
} // namespace StatusColors

// QColor of a palette role, e.g. color(AppColors::primary).
inline QColor color(QRgb rgba)
{
    return QColor::fromRgba(rgba);
}
