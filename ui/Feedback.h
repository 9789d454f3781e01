#pragma once
// What the feedback menu opens: a mail to the maker's support address, the app's page in the
// store, a tweet about the app, and a share of it (through the platform's social login where
// there is one, else the web's share page). Every address goes to the platform's opener
// through ScrOpenAddress, which tells the user when the device cannot open it.

#include <string>

#include "game/Game.h"
#include "ui/Menus.h"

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

// ---- the feedback menu ----
// Four buttons in a fixed layout that does not scroll. Each acts on any release, also after a
// drag, and plays no button sound: it opens its address (the share starts its login), pops
// and closes the menu.

struct ObjButtonFeedbackParent : ObjMenuParent {
    bool ActsAfterScroll() const override { return true; }
    bool PlaysSound() const override { return false; }
};

// A mail to the support address: "Bugs and Suggestions".
struct ObjButtonBugs : ObjButtonFeedbackParent {
    const char* Image() const override { return "SprButtonBugs"; }
    void Action(Game& g) override;
};

// The share through the social login.
struct ObjButtonFacebook : ObjButtonFeedbackParent {
    const char* Image() const override { return "SprButtonFacebook"; }
    void Action(Game& g) override;
};

// The app's page in the store.
struct ObjButtonRate : ObjButtonFeedbackParent {
    const char* Image() const override { return "SprButtonRate"; }
    void Action(Game& g) override;
};

// A tweet about the app, with the store page as its link.
struct ObjButtonTweet : ObjButtonFeedbackParent {
    const char* Image() const override { return "SprButtonTweet"; }
    void Action(Game& g) override;
};

// Where the feedback menu's buttons stand on a window of w x h (landscape: w >= h), in the
// order they are made: bugs, share, rate, tweet.
struct FeedbackPlaces {
    MenuPlace Bugs, Facebook, Rate, Tweet;
};
FeedbackPlaces ScrFeedbackPlaces(int w, int h);
