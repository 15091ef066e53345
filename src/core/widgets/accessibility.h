#pragma once

// Makes the shared components known to assistive technology (screen readers, UI automation) as
// what a person sees in them: the status badge as its text, the shared button by its label as
// painted, and every pressable row, card and date field (AccessiblePress) as a button named by the
// text it shows, with a press action. Installed once for the process; later calls do nothing.
void installAccessibleInterfaces();
