/*
 * Reads the movie service from the installed services on each call.
 */
#include "platform/movie.h"

#include "platform/services.h"

namespace platform {

MovieService* GetMovies() { return GetServices().movies; }

}  // namespace platform
