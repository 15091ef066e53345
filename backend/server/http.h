#pragma once

// The one place that includes cpp-httplib, so every file sees the same settings.
#include <httplib.h>
