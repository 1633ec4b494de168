// The small programs take the dialog band from the window controls.
#pragma once

#include "controls/header_band.h"

namespace tamso::companion {

using tamso::FixSizeToContents;
using tamso::HeaderBand;
using tamso::MakeHeaderBand;

} // namespace tamso::companion
