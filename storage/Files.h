#pragma once
// Files of the app's storage that the scripts name.

#include <string>

#include "game/Game.h"

// Deletes every file in a storage folder ("TempBuff/", "SaveFiles/").
void ScrDeleteAllFiles(Game& g, const std::string& Folder);
