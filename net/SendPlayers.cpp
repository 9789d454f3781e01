#include "net/SendPlayers.h"

void ScrSendEverything(Game& g, int64_t ClientId) {
    (void)g, (void)ClientId;
}

void ScrSendHandCreate(Game& g, int Pin, const std::string& Name) {
    (void)g, (void)Pin, (void)Name;
}

void ScrSendMsg(Game& g, int64_t ClientId, const std::string& Text) {
    (void)g, (void)ClientId, (void)Text;
}
