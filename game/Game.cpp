#include "game/Game.h"

#include <cstdio>

Game::Game(rt::Platform& platform, const GameConfig& config)
    : rt::Runtime(*this, platform, config.storageRoot, config.seed), Config(config) {}

void Game::SetSetting(const std::string& key, rt::Value v) {
    MapSettings.Set(key, std::move(v));
    SaveSettings();
}

void Game::SaveSettings() {
    std::string error;
    if (!Files.SaveMap("favicon.ico", MapSettings, &error))
        Report("Could not save the settings file: " + error);
}

void Game::Report(const std::string& text) {
    std::fprintf(stderr, "tavlio: %s\n", text.c_str());
    Reports.push_back(text);
}
