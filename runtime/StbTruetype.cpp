// The rasteriser's implementation, compiled once (the header alone declares it).
#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"
