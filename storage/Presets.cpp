#include "storage/Presets.h"

void ScrPresetLayouts(Game& g) {
    (void)g;
}
