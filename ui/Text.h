#pragma once
// The app's bitmap text: one line at a time, centred on a point, shrunk to a width.

#include <string>
#include <vector>

#include "game/Game.h"

// The glyph sheet frame of a character: digits 0-9, letters A-Z 10-35 and a-z 36-61,
// "." 62, "?" 63, apostrophe 64, anything else the blank 65.
int ScrTextFrame(unsigned char c);
// Builds the advance widths of the glyph sheet, in sheet pixels.
void ScrTextSetup(Game& g);
// The width of a line in sheet pixels.
double ScrTextWidth(const Game& g, const std::string& Str);
void ScrTextDraw(Game& g, const std::string& Str, double Height, double MaxW, double Angle,
                 double CentreX, double CentreY, double Alpha = 1);
std::vector<std::string> ScrTextSplitLines(const std::string& Text);
std::string ScrPadString(const std::string& TempString, int StringNewLen,
                         const std::string& PadChar);
std::string ScrRemoveSpaces(const std::string& Str);
