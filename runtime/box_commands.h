// The script's words for boxes and the tutorial panel.
#pragma once

#include "runtime/command_table.h"

extern const CommandTable kBoxCommandTable;
