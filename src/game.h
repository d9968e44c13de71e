// For tests and tools: the whole game, its records and globals, behind the platform operations. The
// game's own files include only the headers of their part and the parts below it.
#pragma once

#include "shell/shell.h"
