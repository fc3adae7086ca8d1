// The script commands the inventory and the hints carry out: "take", "use",
// "clear" and "hint". 'waitfor take' is the scene table's "waitfor".
#pragma once

#include "runtime/command_table.h"

extern const CommandTable kInventoryCommandTable;
