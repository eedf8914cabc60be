#pragma once

#include "support/temp_folder.h"

// The test process's home: a fresh folder for HOME, with XDG_CONFIG_HOME at its ".config".
// usePrivateHome() sets both once, in main before the toolkit starts, because the toolkit's
// threads read them and setenv may not run beside them. The folder lasts as long as the process.
void usePrivateHome();
const TempFolder& privateHome();
