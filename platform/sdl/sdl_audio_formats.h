// Which sample files go on to the decoders: PCM and IMA-ADPCM WAV, and MP3.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The number of bytes of `data` to decode (a WAV ends with its RIFF chunk,
// before the archive's padding); 0 when the data is none of the accepted
// kinds or its headers do not fit in it.
size_t AcceptedSoundLength(const uint8_t* data, size_t size);

}  // namespace platform
