#pragma once
// A player working the menus of a test device: opening the main menu, tapping its buttons
// where they show, reading what the menu offers and what the text input asks, and typing.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "game/Game.h"
#include "tests/support/TestDevice.h"
#include "ui/Menus.h"

class MenuDriver {
  public:
    explicit MenuDriver(TestDevice& d) : d_(d) {}

    // The menu key, then long enough for every button to slide in.
    void OpenMenu();
    // A tap on the open menu's first button of kind T; false (and a test failure) when the
    // menu has none.
    template <class T>
    bool Tap() {
        T* b = d_.G().First<T>();
        EXPECT_NE(b, nullptr) << typeid(T).name() << " is not in the menu";
        if (!b) return false;
        TapButton(*b);
        return true;
    }
    // A tap on the button labelled `label` (the name a hand or player button shows).
    bool TapLabelled(const std::string& label);
    void TapButton(const ObjMenuParent& b);
    // What each button of the open menu shows: its label (lines joined by "#"), else its
    // image.
    std::vector<std::string> Labels();
    // What the text input asks, "" when none is open.
    std::string Asked();
    // Types `text` into the open input and presses Return.
    void Type(const std::string& text);
    // The text of the pop-up on the screen, lines joined by "#"; "" when none.
    std::string Shown();

  private:
    TestDevice& d_;
};
