/*
 * Holds the device's settings and its side of saving files. Snapshots go to the writer under a
 * file name, and outcomes are collected later: by ticket for saves that have an answer waiting, by
 * file name and label for failures to report.
 */
#include "game/Game.h"

#include <cstdio>

Game::Game(rt::Platform& platform, const GameConfig& config)
    : rt::Runtime(*this, platform, config.storageRoot, config.seed),
      Config(config),
      UdpOwned(platform.NewDatagramSocket()) {}

void Game::AfterSteps() {
    // Answers run first, so a setting that one of them changes is still saved in this same step.
    AnswerSaves();
    // A setting written without its save (one of several written together) is saved here.
    if (!(MapSettings == SavedSettings)) SaveSettings();
    if (KeepChanges) KeepChanges(*this);
}

void Game::SetSetting(const std::string& key, rt::Value v) {
    MapSettings.Set(key, std::move(v));
    SaveSettings();
}

void Game::SaveSettings() {
    // Marks the settings as handed over, not as written; without it every step's end would save
    // them again.
    SavedSettings = MapSettings;
    SaveLater("favicon.ico", "the settings file", MapSettings);
}

void Game::SaveLater(const std::string& name, const std::string& label, rt::DsMap map) {
    SaveLabels[name] = label;
    Saves.Write(name, std::move(map));
}

void Game::SaveLaterThen(const std::string& name, rt::DsMap map, SaveAnswer then) {
    SaveAnswers[Saves.WriteTold(name, std::move(map))] = std::move(then);
}

void Game::AnswerSaves() {
    for (const rt::FileWriter::Outcome& o : Saves.TakeOutcomes()) {
        const auto it = SaveAnswers.find(o.ticket);
        if (it == SaveAnswers.end()) continue;
        const SaveAnswer then = std::move(it->second);
        // Erased before the call, so an answer runs once and may itself start another save.
        SaveAnswers.erase(it);
        if (then) then(*this, o.written, o.why);
    }
}

void Game::FlushSaves() {
    Saves.Flush();
    ReportSaveFailures();
}

void Game::ReportSaveFailures() {
    for (const rt::FileWriter::Failure& f : Saves.TakeFailures()) {
        const auto label = SaveLabels.find(f.name);
        Report("Could not save " + (label == SaveLabels.end() ? f.name : label->second) + ": " +
               f.why);
    }
}

void Game::Report(const std::string& text) {
    std::fprintf(stderr, "tavlio: %s\n", text.c_str());
    Reports.push_back(text);
}
