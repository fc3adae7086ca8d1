/*
 * Forwards to the current device; without one, or with a null pointer, nothing changes.
 */
#include "engine/viewport.h"

#include "engine/display_device.h"

void GetViewport(platform::Viewport* viewport) {
    if (gDevice && viewport) *viewport = gDevice->GetViewport();
}

void SetViewport(const platform::Viewport* viewport) {
    if (gDevice && viewport) gDevice->SetViewport(*viewport);
}
