// The art of Tavlio: palette, suit pips, symbols and the makers of each family
// of sprites. Suit index: 0 spades, 1 hearts, 2 clubs, 3 diamonds (sorted hands
// alternate black and red); rank 0 = ace, 1..9 = two..ten, 10 jack, 11 queen, 12 king.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/output.h"
#include "tools/assetgen/raster.h"
#include "tools/assetgen/text.h"

namespace assetgen {

namespace pal {
const Color kInk = Rgb(28, 40, 54);       // text and symbols
const Color kRed = Rgb(200, 24, 44);      // hearts, diamonds
const Color kBlack = Rgb(22, 24, 32);     // spades, clubs
const Color kTable = Rgb(36, 93, 136);    // the colour around the table
const Color kSelect = Rgb(164, 120, 58);  // highlight colour
const Color kNavy = Rgb(24, 62, 96);      // borders of panels and buttons
const Color kWhite = Rgb(255, 255, 255);
const Color kCream = Rgb(255, 253, 246);
const Color kGold = Rgb(226, 178, 64);
}  // namespace pal

bool IsRedSuit(int suit);
Color SuitColour(int suit);

// A suit pip of height `size` centred on (cx, cy), turned by angle degrees.
void AddPip(Mask& m, int suit, double cx, double cy, double size, double angle = 0);
// A five-pointed star.
void AddStar(Mask& m, double cx, double cy, double rOuter, double rInner, double angle = 0);
// A straight round-capped line.
void AddLine(Mask& m, double x0, double y0, double x1, double y1, double width);
// An arc (degrees, counter-clockwise from +x on a y-down canvas) with an arrow
// head at its end.
void AddArcArrow(Mask& m, double cx, double cy, double r, double a0, double a1, double width);
// A straight arrow with a head at (x1, y1).
void AddArrow(Mask& m, double x0, double y0, double x1, double y1, double width);

// Named pictograms used by the icons, buttons and tutorial panels, drawn in `ink`
// (the red of the suit symbols is kept) and fitting a box of `size` units.
void DrawSymbol(Canvas& c, Fonts& f, const std::string& name, double cx, double cy, double size,
                Color ink);

// Paints a soft drop shadow of a rounded rectangle.
void PaintShadow(Canvas& c, double x0, double y0, double x1, double y1, double r, double blur,
                 float alpha);

// Renders one card (background and face, or back) into its own canvas; used by
// the title and the tutorial pictures.
// Both are 50 x 70 units at 4 pixels per unit.
Canvas RenderCardFace(Fonts& f, int imgNum);
Canvas RenderCardBack(Fonts& f, int design);

std::vector<Sprite> MakeCards(Fonts& f);
std::vector<Sprite> MakeTable(Fonts& f);
std::vector<Sprite> MakeGui(Fonts& f);
std::vector<Sprite> MakeButtons(Fonts& f);
std::vector<Sprite> MakeTutorials(Fonts& f);
std::vector<Sound> MakeSounds();

// The app's icon for the desktop, px x px, and the sizes the desktop's icon theme takes.
constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
Canvas MakeAppIcon(Fonts& f, int px);
// Writes tavlio-N.png for every size into dir; returns the number of failures.
int WriteAppIcons(Fonts& f, const std::string& dir);

}  // namespace assetgen
