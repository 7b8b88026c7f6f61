// The compiled resource file (tovel.rc through the resource compiler), built
// into the desktop program: it builds its window from these bytes.
#pragma once

#include <cstdint>
#include <span>

namespace tovel::form {

std::span<const uint8_t> EmbeddedResources();

}  // namespace tovel::form
