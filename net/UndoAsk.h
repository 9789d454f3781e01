#pragma once
// A client's undo and redo go to its host, which decides them by the rule of table/Undo.h
// and applies the result as ordinary moves that every device receives. The request is not
// numbered (a host whose app predates it drops it as an unknown code, and nothing else of the
// game waits on it), so the client asks again every second until the host answers; the
// answer is a numbered message to the asker alone: done, or refused with what changed since.

#include <cstdint>
#include <string>

#include "game/Game.h"
#include "net/Messages.h"

// How often and how long a client asks before it tells its player that the host does not
// answer (an app of the host's that cannot undo, or a lost host).
constexpr double UndoAskEverySeconds = 1;
constexpr int UndoAskMostTries = 8;

inline constexpr const char* UndoNoAnswer = "The host did not answer.#Nothing was undone.";
inline constexpr const char* UndoWaiting = "Waiting for the host...";

// Client: asks the host to undo (Redo false) or redo this device's last entry. False, with
// the notice's words, when there is nothing to ask for or an answer is still awaited.
bool ScrAskUndo(Game& g, bool Redo, std::string& Notice);
// Client, every frame: asks again while no answer has come; once the tries are spent, gives
// up and returns the notice's words (else "").
std::string ScrUndoAskStep(Game& g);

// The notice that tells the player what came of an undo (nothing for an empty text).
void ScrUndoNotice(Game& g, const std::string& Text);

// Host: a client's request, read whole (net/Transport.cpp dispatches it).
void ScrRcvUndoAsk(Game& g, const NetMsg& m, const std::string& addr, int port);

// Registers the client's taker of the host's answer.
void ScrUndoTakersSetup(Game& g);
