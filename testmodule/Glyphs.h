// The pictures of the channel indicators: a loudspeaker, silent or sounding.
#pragma once

#include "platform/Graphics.h"

inline constexpr int GlyphSize = 25;

// Without sound waves, with a small blue square in the upper left corner.
const platform::TPixelArt& SpeakerOffGlyph();
// With green sound waves and a small red square.
const platform::TPixelArt& SpeakerOnGlyph();
