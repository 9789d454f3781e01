#pragma once
// A fixture for scenario tests on bare table: the table room of a returning player with the
// fresh pack cleared away, zoomed in so that one table unit is two pixels (a card is 100 x
// 140 pixels), on a fresh device.

#include <gtest/gtest.h>

#include "tests/support/TestDevice.h"

class ZoomedEmptyTable : public ::testing::Test {
  protected:
    ZoomedEmptyTable() {
        d.GoToEmptyTable();
        d.ViewTable(g().TableW / 2, g().TableH / 2, g().WinW / 2.0);
        d.Frames(1);
    }
    Game& g() { return d.G(); }
    // The table point at the centre of the window.
    double Cx() { return g().TableView.CentreX(); }
    double Cy() { return g().TableView.CentreY(); }

    TestDevice d;
};
