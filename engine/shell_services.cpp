/*
 * Holds the one borrowed pointer to the shell's services, null until set and never deleted here.
 */
#include "engine/shell_services.h"

namespace {

CShellServices* gShellServices = nullptr;

}  // namespace

CShellServices* GetShellServices() { return gShellServices; }

CShellServices* SetShellServices(CShellServices* services) {
    CShellServices* before = gShellServices;
    gShellServices = services;
    return before;
}
