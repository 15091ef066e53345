#pragma once

// A shared widget that reaches up into a feature's page.
#include "features/pages/page.h"
