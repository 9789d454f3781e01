#include "table/Hands.h"

void ScrHandsArrange(Game& g) {
    (void)g;
}

void ScrDrawHandsIntoTable(Game& g) {
    (void)g;
}

void ScrCarriedToPickUpPose(Game& g) {
    (void)g;
}
