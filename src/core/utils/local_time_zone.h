#pragma once

// Makes the C library read the local time zone once instead of on every conversion.
//
// While TZ is unset, every local-time conversion (and Qt makes one for each local date-time it
// builds) checks /etc/localtime on disk again; a list of fifty thousand rows pays that a hundred
// thousand times. Naming the system's own zone file in TZ keeps the same zone and reads it once.
// A TZ that is already set is left alone. Call it at start, before any thread is running.
void pinLocalTimeZone();
