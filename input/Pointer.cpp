#include "input/Pointer.h"

void ScrMouseEvent(Game& g, int Code) {
    g.MouseEventCode = Code;
}
