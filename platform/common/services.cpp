/*
 * Holds the process's one set of services, default-built until InstallServices copies another over
 * it.
 */
#include "platform/services.h"

namespace platform {
namespace {
Services gServices;
}

const Services& GetServices() { return gServices; }

namespace detail {
void InstallServices(const Services& services) { gServices = services; }
}  // namespace detail

}  // namespace platform
