#include "testmodule/Glyphs.h"

#include <string>
#include <vector>

namespace {

// One drawing for both glyphs: 's' is the status square, 'w' the sound waves, which the silent
// glyph leaves out of its palette and so shows transparent.
const std::vector<std::string> SpeakerRows = {
    ".........................", ".ssss....................", ".ssss....................",
    ".ssss...............w....", ".ssss........k.......w...", "............kk........w..",
    "...........kgk....w....w.", "..........kggk.....w...w.", ".........kgggk......w..w.",
    "...kkkkkkggggk.w....w..w.", "...kgggkgggggk..w...w..w.", "...kgggkgggggk..w...w..w.",
    "...kgggkgggggk..w...w..w.", "...kgggkgggggk..w...w..w.", "...kgggkgggggk..w...w..w.",
    "...kkkkkkggggk.w....w..w.", ".........kgggk......w..w.", "..........kggk.....w...w.",
    "...........kgk....w....w.", "............kk........w..", ".............k.......w...",
    "....................w....", ".........................", ".........................",
    ".........................",
};

const platform::TPixelArt::Ink Outline{'k', clBlack};
const platform::TPixelArt::Ink Body{'g', clSilver};

}  // namespace

const platform::TPixelArt& SpeakerOffGlyph() {
  static const platform::TPixelArt glyph{SpeakerRows, {Outline, Body, {'s', clBlue}}};
  return glyph;
}

const platform::TPixelArt& SpeakerOnGlyph() {
  static const platform::TPixelArt glyph{SpeakerRows,
                                         {Outline, Body, {'s', clRed}, {'w', clGreen}}};
  return glyph;
}
