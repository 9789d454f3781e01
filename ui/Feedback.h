#pragma once
// What the feedback menu opens: a mail to the maker's support address, the app's page in the
// store, a tweet about the app, and a share of it (through the platform's social login where
// there is one, else the web's share page). Every address goes to the platform's opener
// through ScrOpenAddress, which tells the user when the device cannot open it.

#include <string>

#include "game/Game.h"

// Percent-encodes a value for a query string: letters, digits and - . _ ~ stay.
std::string ScrUrlEncode(const std::string& text);

// Whether a support mail address can stand in a mailto: link as it is: name@domain of
// letters, digits and . _ % + -.
bool ScrMailAddressValid(const std::string& mail);
// Whether a page or picture address is an http: or https: address the opener takes.
bool ScrWebAddressValid(const std::string& url);

// A new mail to the support address, with its subject and first line.
std::string ScrSupportMailAddress(const GameConfig& c);
// The tweet intent: its text and the store page as its link.
std::string ScrTweetAddress(const GameConfig& c);
// The web's share page for the store page, where there is no social login.
std::string ScrWebShareAddress(const GameConfig& c);

// Asks the platform to open an address; when it cannot, a short notice says so. False then.
bool ScrOpenAddress(Game& g, const std::string& url);
// The share: the platform's social login with no permissions, after which the game
// controller opens the share dialog (Facebook := 1); without such a login, the web's share
// page at once.
void ScrShareStart(Game& g);
