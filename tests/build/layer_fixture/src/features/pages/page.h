#pragma once

// A feature's page that uses the shell's intents, as pages may, and the shell's own frame, which no
// page may.
#include "app/navigation/desktop_shell.h"
#include "app/navigation/shell_navigation_intent.h"
