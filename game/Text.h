#pragma once
// The app's text: one line at a time, centred on a point, shrunk to a width, drawn with the
// app's font (DejaVu Sans Bold, which covers Latin, Greek and Cyrillic). A character the
// font has no glyph for shows the replacement glyph, never nothing.

#include <string>
#include <vector>

#include "game/Game.h"

// The glyph height at which ScrTextWidth measures.
constexpr double TextSheetH = 64;
// The font's line box (ascent and descent) fills this share of the glyph height.
constexpr double TextLineBox = 0.92;
// Every text is drawn in this ink; all the app's texts stand on light surfaces.
constexpr rt::Colour TextInk{28, 40, 54};
// The font file in the asset folder.
inline constexpr const char* TextFontFile = "DejaVuSans-Bold.ttf";

// Loads the font from the asset folder; false, with the reason, when it cannot.
bool ScrTextSetup(Game& g, std::string* error);
// The width of a line drawn at glyph height TextSheetH, in pixels.
double ScrTextWidth(const Game& g, const std::string& Str);
void ScrTextDraw(Game& g, const std::string& Str, double Height, double MaxW, double Angle,
                 double CentreX, double CentreY, double Alpha = 1);
std::vector<std::string> ScrTextSplitLines(const std::string& Text);
// Exactly StringNewLen bytes: TempString cut to fit at a whole character, with PadChar in
// front as often as needed.
std::string ScrPadString(const std::string& TempString, int StringNewLen,
                         const std::string& PadChar);
std::string ScrRemoveSpaces(const std::string& Str);
