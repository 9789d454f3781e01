// Values, maps, lists, grids and the random generator of the runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/DsList.h"
#include "runtime/DsMap.h"
#include "runtime/Grid.h"
#include "runtime/Rng.h"
#include "runtime/Value.h"

namespace rt {
namespace {

// ---------------------------------------------------------------- Value

TEST(ValueTest, TextOfNumbersIsShortestDecimal) {
    // Whole numbers up to 2^53 are written with all their digits and without a point, so ids stay
    // readable and can be compared as text. Negative zero loses its sign, because "-0" and "0"
    // would otherwise be different texts for equal numbers.
    struct Case {
        double n;
        const char* text;
    };
    const Case cases[] = {
        {5, "5"},
        {0, "0"},
        {-0.0, "0"},
        {-3, "-3"},
        {0.5, "0.5"},
        {-0.25, "-0.25"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {4294967295.0, "4294967295"},
        {4026531840.0, "4026531840"},
        {-4294967295.0, "-4294967295"},
        {9007199254740992.0, "9007199254740992"},  // 2^53, still whole digits
        {1e300, "1e+300"},
        {123.456, "123.456"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Value(c.n).Text(), c.text) << c.n;
    }
}

// Numbers are written without std::to_chars (not every standard library has it for
// doubles), yet must read exactly as it writes them: files and dumps stay the same.
TEST(ValueTest, TextOfNumbersIsTheStandardShortestForm) {
    // `to_chars` writes no terminating zero, so the string is built from the start of the buffer
    // and the returned end.
    auto standard = [](double n) {
        char buf[64];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
    };
    // The fixed values cover the switch between plain and exponent form, the smallest subnormal
    // and normal doubles, the largest double, whole numbers above 2^53, the infinities and NaN.
    std::vector<double> numbers = {1e-7,
                                   1.5e-7,
                                   0.0001,
                                   0.001234,
                                   1e15 + 0.5,
                                   9007199254740994.0,
                                   1152921504606846976.0,
                                   1e21,
                                   1.2345678901234567e22,
                                   123456789012345680000.0,
                                   1e23,
                                   5e-324,
                                   2.2250738585072014e-308,
                                   std::numeric_limits<double>::max(),
                                   -1e-5,
                                   0.3,
                                   2.675,
                                   100.125,
                                   -7.0e-10,
                                   1e16 / 3,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN()};
    // The output of this engine is laid down by the standard, so the fixed seed gives the same
    // numbers with every library and a failure can be repeated.
    std::mt19937_64 bits(7);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t b = bits();
        double n;
        // Copying random bits into a double spreads the values over all exponents, which a uniform
        // range of numbers would not do.
        std::memcpy(&n, &b, sizeof n);
        numbers.push_back(n);
        // The remainder runs from 0 to 2000000, which gives values from -1000 to 1000 in steps of
        // a thousandth.
        numbers.push_back(static_cast<double>(b % 2000001) / 1000 - 1000);  // table coordinates
    }
    for (const double n : numbers) {
        // Whole numbers up to 2^53 are left out because the two forms differ there on purpose:
        // `to_chars` writes 100000 as "1e+05" since that is shorter, while `NumberText` keeps the
        // digits. Zero is left out for the sign of -0.
        if (n == 0 || (std::trunc(n) == n && std::fabs(n) <= 9007199254740992.0)) continue;
        // The first mismatch ends the test instead of printing thousands, and the hexadecimal form
        // shows the exact value of the number that failed.
        ASSERT_EQ(NumberText(n), standard(n)) << std::hexfloat << n;
    }
}

TEST(ValueTest, KindsAndAccessors) {
    // This is above the largest 32-bit signed integer, so a conversion through `int` on the way in
    // would show up as a negative number.
    Value n = 4294967295u;
    Value t = "Ring of Cards";
    Value l = std::vector<double>{1, 2.5, -3};
    Value def;

    EXPECT_TRUE(n.IsNumber());
    EXPECT_EQ(n.Number(), 4294967295.0);
    EXPECT_TRUE(t.IsText());
    // The argument of `Number` is the fallback for a value of another kind. Even the text "5"
    // gives the fallback, so a caller has to convert texts itself.
    EXPECT_EQ(t.Number(7), 7) << "a text is not parsed as a number";
    EXPECT_EQ(Value("5").Number(-1), -1);
    EXPECT_TRUE(l.IsList());
    EXPECT_EQ(l.Text(), "1,2.5,-3");
    EXPECT_EQ(l.Number(9), 9);
    EXPECT_TRUE(n.List().empty());
    EXPECT_TRUE(def.IsNumber());
    // A default value is the number 0 and not an absent one, so the fallback of 3 is not used.
    EXPECT_EQ(def.Number(3), 0);
    EXPECT_EQ(Value(true).Number(), 1);
}

TEST(ValueTest, EqualityNeedsSameKindAndContent) {
    struct Case {
        Value a, b;
        bool equal;
    };
    // Kinds are never converted for a comparison: 1 and "1" differ, and an empty list equals
    // neither the empty text nor 0. An integer and a double of the same value are one kind, so 1
    // equals 1.0.
    const Case cases[] = {
        {1, 1.0, true},
        {1, "1", false},
        {"", 0, false},
        {"a", "a", true},
        {"a", "A", false},
        {std::vector<double>{1, 2}, std::vector<double>{1, 2}, true},
        {std::vector<double>{1, 2}, std::vector<double>{2, 1}, false},
        {std::vector<double>{}, "", false},
        {std::vector<double>{}, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.Text() << " vs " << c.b.Text();
    }
}

TEST(ValueTest, SortOrderPutsNumbersBeforeTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Value a, b;
        int sign;
    };
    // The kinds are ordered numbers, texts, lists. "9" comes after "10" because texts are compared
    // byte by byte, and "a" comes after "B" because capitals have the smaller codes.
    const Case cases[] = {
        {9, 10, -1},     // as numbers
        {"9", "10", 1},  // as texts
        {-1, 4294967295.0, -1},
        {1e9, "", -1},  // any number before any text
        {"a", "B", 1},  // byte-wise
        {"ab", "a", 1},
        {3, 3.0, 0},
        {nan, 1e308, 1},  // NaN last among numbers, so sorts stay well defined
        {nan, nan, 0},
        {nan, "a", -1},
        {"z", std::vector<double>{}, -1},
    };
    for (const Case& c : cases) {
        int got = CompareValues(c.a, c.b);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before
        // comparing.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a.Text() << " vs " << c.b.Text();
        // Swapping the arguments has to flip the sign. The standard sorts have undefined behaviour
        // with an order that contradicts itself, which a plain `<` on NaN would easily produce.
        int back = CompareValues(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << "not antisymmetric";
    }
}

// ---------------------------------------------------------------- DsMap

std::vector<std::string> Keys(const DsMap& m) {
    // The keys are taken by iterating, so the result shows the map's own order and not an
    // alphabetical one.
    std::vector<std::string> k;
    for (const auto& e : m) k.push_back(e.first);
    return k;
}

TEST(DsMapTest, KeepsFirstInsertionOrderThroughReplaceAndErase) {
    // The map keeps its entries in the order of insertion and also finds them by key, so an erase
    // has to keep both views in agreement.
    DsMap m;
    m.Set("MyName", "Ann");
    m.Set("TempId", 4026531840u);
    m.Set("Jokers", 0);
    m.Set("MyName", "Bob");  // replaced in place
    EXPECT_EQ(Keys(m), (std::vector<std::string>{"MyName", "TempId", "Jokers"}));
    EXPECT_EQ(m.Text("MyName"), "Bob");

    // The result tells whether the key was there, so the second call returns false.
    EXPECT_TRUE(m.Erase("MyName"));
    EXPECT_FALSE(m.Erase("MyName"));
    // The entries after the erased one must still be found by key.
    EXPECT_EQ(m.Real("TempId"), 4026531840.0);
    // The stored 0 is returned and not the fallback of 5: a key that holds 0 is present.
    EXPECT_EQ(m.Real("Jokers", 5), 0);
    // The key was erased before, so this is a new insertion at the end, while the next line
    // replaces "Jokers" where it stands.
    m.Set("MyName", "Cy");  // set again: goes to the end
    m.Set("Jokers", 1);
    EXPECT_EQ(Keys(m), (std::vector<std::string>{"TempId", "Jokers", "MyName"}));
    EXPECT_EQ(m.Real("Jokers"), 1);
    EXPECT_EQ(m.Size(), 3u);

    // After clearing, lookups by key have to fail too, not only the size has to be zero.
    m.Clear();
    EXPECT_TRUE(m.Empty());
    EXPECT_FALSE(m.Has("TempId"));
}

TEST(DsMapTest, ReadsGiveDefaultsForAbsentOrOtherKinds) {
    DsMap m;
    m.Set("N", 4294967295.0);
    m.Set("T", "a#b");
    m.Set("L", std::vector<double>{3, 1});
    // `Get` returns a pointer, so an absent key can be told apart from one that holds an empty or
    // zero value. The other readers hide that difference behind their fallback.
    EXPECT_EQ(m.Get("none"), nullptr);
    ASSERT_NE(m.Get("T"), nullptr);
    EXPECT_EQ(*m.Get("T"), Value("a#b"));
    EXPECT_EQ(m.Real("none", -4), -4);
    EXPECT_EQ(m.Real("T", -4), -4);
    // The conversion goes one way: a number can be read as text, but a text read with `Real` gives
    // the fallback.
    EXPECT_EQ(m.Text("N"), "4294967295");
    EXPECT_EQ(m.Text("none", "NoNameEntered"), "NoNameEntered");
    EXPECT_EQ(m.List("L"), (std::vector<double>{3, 1}));
    EXPECT_TRUE(m.List("N").empty());
}

TEST(DsMapTest, ManyErasesKeepIndexConsistent) {
    DsMap m;
    for (int i = 0; i < 200; ++i) m.Set("k" + std::to_string(i), i);
    // Every third key goes, and each erase moves the later entries forward: without k0, the entry
    // of k1 moves from place 1 to place 0. A position that was not updated would then return a
    // neighbour's number, which the loop below notices because each key holds its own index.
    for (int i = 0; i < 200; i += 3) m.Erase("k" + std::to_string(i));
    for (int i = 0; i < 200; ++i) {
        std::string k = "k" + std::to_string(i);
        if (i % 3 == 0) {
            EXPECT_FALSE(m.Has(k));
        } else {
            EXPECT_EQ(m.Real(k, -1), i) << k;
        }
    }
}

// ---------------------------------------------------------------- DsList

TEST(DsListTest, EditsAndGuards) {
    // Positions outside the list are ignored by the editing calls and not clamped, so a wrong
    // index neither adds at the ends nor removes a neighbour.
    DsList l;
    l.Add(10);
    l.Add("x");
    l.Insert(0, 5);   // front
    l.Insert(3, 20);  // == Size(): append
    l.Insert(9, 99);  // ignored
    l.Insert(-1, 99);
    EXPECT_EQ(l.Items(), (std::vector<Value>{5, 10, "x", 20}));
    EXPECT_EQ(l.FindIndex("x"), 2);
    EXPECT_EQ(l.FindIndex(99), -1);
    EXPECT_EQ(l.FindIndex(Value("10")), -1) << "a text never matches a number";
    l.Delete(1);
    l.Delete(7);
    l.Delete(-1);
    EXPECT_EQ(l.Items(), (std::vector<Value>{5, "x", 20}));
    // `Get` answers a bad position with the fallback, and `At` answers it with a null pointer.
    EXPECT_EQ(l.Get(5, -4), Value(-4));
    EXPECT_EQ(l.At(3), nullptr);
    l.Set(0, 6);
    // Position 3 is one past the end. `Insert` accepts it as an append, but `Set` does not make
    // the list longer.
    l.Set(3, 7);  // ignored
    EXPECT_EQ(l.Get(0), Value(6));
    EXPECT_EQ(l.Size(), 3);
    l.Clear();
    EXPECT_TRUE(l.Empty());
}

TEST(DsListTest, SortMixedBothWays) {
    // The number 10 and the text "10" are both in the list to show that they stay separate:
    // numbers are ordered by value and come before the texts.
    DsList l(std::vector<Value>{"b", 10, "a", 9, "10", -1});
    l.Sort(true);
    EXPECT_EQ(l.Items(), (std::vector<Value>{-1, 9, 10, "10", "a", "b"}));
    l.Sort(false);
    EXPECT_EQ(l.Items(), (std::vector<Value>{"b", "a", "10", 10, 9, -1}));
}

TEST(DsListTest, SortIsStableForEqualKeys) {
    // 0 and -0 compare equal but are told apart by their sign, which shows the order.
    std::vector<double> items;
    // This builds 0, 1, -0, 1 and so on, 128 items in all. The zeros at even `i` are positive and
    // those at odd `i` negative.
    for (int i = 0; i < 64; ++i) {
        items.push_back(i % 2 ? -0.0 : 0.0);
        items.push_back(1);
    }
    DsNumList l(items);
    // Descending order is the harder case: sorting upwards and then reversing the list would also
    // reverse the equal items.
    l.Sort(false);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(l.Get(i), 1);
    // The 64 ones come first, so the zeros start at 64 and their signs have to alternate as they
    // did in the input.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(std::signbit(l.Get(64 + i)), i % 2 == 1) << i;
}

TEST(DsListTest, ShuffleUsesThePickFunctionFromTheTop) {
    // `Shuffle` walks from the last slot down to slot 1 and asks for a partner between 0 and the
    // current slot, both included.
    DsNumList l(std::vector<double>{0, 1, 2, 3});
    // Always picking the lowest index swaps every slot from the top with slot 0.
    l.Shuffle([](int64_t lo, int64_t) { return lo; });
    // Slot 3 swaps with 0 to give 3, 1, 2, 0, slot 2 gives 2, 1, 3, 0, and slot 1 gives 1, 2, 3,
    // 0.
    EXPECT_EQ(l.Items(), (std::vector<double>{1, 2, 3, 0}));
    // Always picking the slot itself leaves the list as it was.
    l.Shuffle([](int64_t, int64_t hi) { return hi; });
    EXPECT_EQ(l.Items(), (std::vector<double>{1, 2, 3, 0}));
    // A pick out of range must not write outside the list.
    l.Shuffle([](int64_t, int64_t hi) { return hi + 5; });
    EXPECT_EQ(l.Size(), 4);
}

TEST(DsListTest, ShuffleGivesEveryOrderEquallyOften) {
    // A shuffle that never keeps an item in place, or favours some orders, shows up here.
    Rng rng(42);
    // Counts how often each order of the three items comes up.
    std::map<std::vector<double>, int> seen;
    const int kRuns = 60000;
    for (int r = 0; r < kRuns; ++r) {
        // Each run starts from the same order; shuffling the previous result again would hide a
        // bias.
        DsNumList l(std::vector<double>{0, 1, 2});
        l.Shuffle(rng);
        ++seen[l.Items()];
    }
    // Three items have 3! = 6 orders. The map has to hold all of them, since the loop below would
    // not notice an order that never came up.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) {
        // Each order is expected 10000 times and may be off by 500. That is more than five
        // standard deviations, about 91 each, so a fair shuffle passes easily while a common bias
        // does not.
        EXPECT_NEAR(count, kRuns / 6, kRuns / 6 / 20) << order[0] << order[1] << order[2];
    }
}

TEST(DsListTest, SeededShuffleReplays) {
    std::vector<double> pack;
    for (int i = 0; i < 52; ++i) pack.push_back(i);
    DsNumList a(pack), b(pack);
    // Two generators with the same seed stand for two runs of the program: equal lists mean that a
    // shuffle depends on nothing but the list and its generator.
    Rng ra(7), rb(7);
    a.Shuffle(ra);
    b.Shuffle(rb);
    EXPECT_EQ(a, b);
    // Without this check a shuffle that did nothing would pass the rest of the test.
    EXPECT_NE(a.Items(), pack);
    std::vector<double> sorted = a.Items();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, pack) << "a shuffle must be a permutation";
}

// ---------------------------------------------------------------- Rng

TEST(RngTest, SameSeedSameStreamAndReseedRestarts) {
    // The third seed differs by only one, so neighbouring seeds have to give different streams.
    Rng a(12345), b(12345), c(12346);
    std::vector<uint64_t> sa, sc;
    for (int i = 0; i < 8; ++i) {
        sa.push_back(a.Next());
        EXPECT_EQ(sa.back(), b.Next());
        sc.push_back(c.Next());
    }
    EXPECT_NE(sa, sc);
    // Eight numbers have been drawn by now, so getting the first one again shows that seeding
    // replaces the whole state.
    a.Seed(12345);
    EXPECT_EQ(a.Next(), sa[0]);
}

TEST(RngTest, StreamIsPinned) {
    // Replays recorded with a fixed seed depend on this exact stream; a change of the
    // generator must be deliberate.
    Rng r(0);
    // The third call continues the same stream, so it also pins how a raw number is mapped into a
    // range. Changing that mapping alone would break old replays as well.
    EXPECT_EQ(r.Next(), 0x99EC5F36CB75F2B4ull);
    EXPECT_EQ(r.Next(), 0xBF6E1F784956452Aull);
    EXPECT_EQ(r.Int(4026531840, 4294967295), 4180928224);
}

TEST(RngTest, IntCoversBothEndsAndNothingElse) {
    struct Case {
        int64_t lo, hi;
    };
    // The ranges are small enough for 2000 draws to hit every value. The first two lie above the
    // 32-bit signed limit, and the last gives its ends in reverse.
    const Case cases[] = {
        {4026531840, 4026531843},  // the top of the player-id range, 4 values
        {4294967292, 4294967295}, {-2, 2}, {0, 0}, {5, 3},  // ends in either order
    };
    Rng rng(99);
    for (const Case& c : cases) {
        const int64_t lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
        std::set<int64_t> seen;
        for (int i = 0; i < 2000; ++i) {
            int64_t v = rng.Int(c.lo, c.hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seen.insert(v);
        }
        // The draws are known to lie within the bounds, so the number of different values is
        // enough to show that none was missed, including both ends.
        EXPECT_EQ(static_cast<int64_t>(seen.size()), hi - lo + 1) << lo << ".." << hi;
    }
}

TEST(RngTest, WideRangesStayInBounds) {
    Rng rng(3);
    const int64_t kMin = std::numeric_limits<int64_t>::min();
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    bool high = false, low = false;
    for (int i = 0; i < 10000; ++i) {
        int64_t id = rng.Int(4026531840, 4294967295);
        ASSERT_GE(id, 4026531840);
        ASSERT_LE(id, 4294967295);
        // The range holds 2^28 ids, so its lower half ends at 4026531840 + 134217728 - 1 =
        // 4160749567. Seeing both halves rules out a generator that cuts off the top bit.
        high |= id > 4160749567;  // upper half of the range
        low |= id <= 4160749567;
        // The number of values in this range is 2^64, which wraps to 0 in 64 bits. A remainder by
        // that count would stop the program, so the full range needs its own path.
        rng.Int(kMin, kMax);  // the whole range must not divide by zero
    }
    EXPECT_TRUE(high && low);
}

TEST(RngTest, RealStaysInHalfOpenRange) {
    Rng rng(5);
    // Both start at the wrong end, so the first draw replaces them.
    double lowest = 1, highest = 0;
    for (int i = 0; i < 100000; ++i) {
        double r = rng.Real(1);
        ASSERT_GE(r, 0);
        // The upper bound itself is excluded. Code that scales the result to an index or an angle
        // relies on this, since 360 would be a second name for 0.
        ASSERT_LT(r, 1);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        double s = rng.Real(360);
        ASSERT_GE(s, 0);
        ASSERT_LT(s, 360);
    }
    // With 100000 draws about 100 are expected in each outer thousandth, so an empty one means
    // that the range is not filled.
    EXPECT_LT(lowest, 0.001);
    EXPECT_GT(highest, 0.999);
    // An empty range gives 0, although 0 is then not below the bound.
    EXPECT_EQ(rng.Real(0), 0);
}

// ---------------------------------------------------------------- Grid

TEST(GridTest, ResizeKeepsCellsAndZeroesNewOnes) {
    Grid g(2, 2);
    g.Set(0, 0, "a");
    g.Set(1, 1, 7);
    // Growing changes the width, so cells have to be kept by column and row and not by their place
    // in one flat run of storage.
    g.Resize(3, 3);
    EXPECT_EQ(g.Get(0, 0), Value("a"));
    EXPECT_EQ(g.Get(1, 1), Value(7));
    EXPECT_EQ(g.Get(2, 2), Value(0));
    EXPECT_EQ(g.Get(2, 0), Value(0));
    g.Resize(1, 2);  // narrower: column 1 goes, row 1 stays
    EXPECT_EQ(g.Width(), 1);
    EXPECT_EQ(g.Get(0, 0), Value("a"));
    EXPECT_EQ(g.Get(1, 1), Value(0)) << "outside the grid reads 0";
    // Shrinking really drops the cells: a 7 that reappeared here would be old data in a column
    // that should be new.
    g.Resize(3, 2);  // wider again: the dropped cell does not come back
    EXPECT_EQ(g.Get(1, 1), Value(0));
    // A negative size counts as 0, and the height is still taken as given.
    g.Resize(-1, 5);
    EXPECT_EQ(g.Width(), 0);
    EXPECT_EQ(g.Height(), 5);
}

TEST(GridTest, OutOfRangeIsHarmless) {
    Grid g(9, 1);
    // Writes outside the grid are dropped. Reading the whole row afterwards shows that none of
    // them ended up in a neighbouring cell.
    g.Set(9, 0, 1);
    g.Set(0, 1, 1);
    g.Set(-1, 0, 1);
    for (int x = 0; x < 9; ++x) EXPECT_EQ(g.Get(x, 0), Value(0));
    EXPECT_EQ(g.Get(-1, -1), Value(0));
    EXPECT_TRUE(g.Row(1).empty());
}

TEST(GridTest, RowHelpers) {
    Grid g(3, 2);
    g.SetRow(0, {1, "Ann", 2});
    // A short row replaces the whole row, so cells left over from earlier contents cannot survive.
    g.SetRow(1, {"short"});  // missing cells become 0
    EXPECT_EQ(g.Row(1), (std::vector<Value>{"short", 0, 0}));
    g.CopyRow(0, 1);
    EXPECT_EQ(g.Row(1), (std::vector<Value>{1, "Ann", 2}));
    // `AddRow` returns the index of the new row, which is filled with zeros at the bottom.
    int y = g.AddRow();
    EXPECT_EQ(y, 2);
    EXPECT_EQ(g.Row(2), (std::vector<Value>{0, 0, 0}));
    g.Set(0, 2, 3);
    // The rows below move up by one, so an index held from before the deletion now names the next
    // row.
    g.DeleteRow(0);
    EXPECT_EQ(g.Height(), 2);
    EXPECT_EQ(g.Row(0), (std::vector<Value>{1, "Ann", 2}));
    EXPECT_EQ(g.Row(1), (std::vector<Value>{3, 0, 0}));
}

// Sorts a 2-column grid whose column 0 holds keys and column 1 the original row number;
// returns the original row numbers in their new order.
std::vector<int> SortedOrder(const std::vector<Value>& keys, int column, bool ascending) {
    Grid g(2, static_cast<int>(keys.size()));
    for (int y = 0; y < g.Height(); ++y) {
        g.Set(0, y, keys[y]);
        g.Set(1, y, y);
    }
    // The sort may use any column, and whole rows have to move with their keys. The row numbers in
    // column 1 make the new order visible even among equal keys.
    g.SortByColumn(column, ascending);
    std::vector<int> order;
    for (int y = 0; y < g.Height(); ++y) {
        order.push_back(static_cast<int>(g.Get(1, y).Number()));
        // The row number leads back to the key it started with; a different key here means that
        // only one column was moved.
        EXPECT_EQ(g.Get(0, y), keys[order.back()]) << "a row was torn apart";
    }
    return order;
}

TEST(GridTest, SortByColumnIsStable) {
    struct Case {
        const char* name;
        std::vector<Value> keys;
        bool ascending;
        std::vector<int> order;
        // It comes last and has a default, so only the case with a column out of range has to name
        // it.
        int column = 0;
    };
    // In the first case the 0 of row 4 comes first, then the ones of rows 1 and 3, then the twos
    // of rows 0 and 2. Descending order gives 0, 2, 1, 3, 4, which is not the reverse, because
    // ties keep their order both ways. A column that does not exist leaves the rows as they are.
    const Case cases[] = {
        {"ties keep order", {2, 1, 2, 1, 0}, true, {4, 1, 3, 0, 2}},
        {"descending ties keep order", {2, 1, 2, 1, 0}, false, {0, 2, 1, 3, 4}},
        {"numbers as numbers", {10, 9, 100, -1}, true, {3, 1, 0, 2}},
        {"texts as texts", {"10", "9", "100", "a"}, true, {0, 2, 1, 3}},
        {"numbers before texts", {"b", 5, "a", -3}, true, {3, 1, 2, 0}},
        {"texts first when descending", {"b", 5, "a", -3}, false, {0, 2, 1, 3}},
        // A removed player's key is raised to 4294967295 so the row sorts last; the
        // device's own row (-1) stays first and the zeros keep their order.
        {"delete line", {-1, 0, 4294967295.0, 0, 3}, true, {0, 1, 3, 4, 2}},
        {"delete line after restore", {0, 0, 0, 4294967295.0, 0}, true, {0, 1, 2, 4, 3}},
        {"single row", {7}, true, {0}},
        {"empty", {}, true, {}},
        {"column out of range", {3, 1, 2}, true, {0, 1, 2}, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SortedOrder(c.keys, c.column, c.ascending), c.order) << c.name;
    }
}

TEST(GridTest, SortByColumnIsStableOnLargeGrids) {
    // Small inputs are often sorted by insertion, which is stable by accident; a few
    // hundred rows with many ties are not.
    std::vector<Value> keys;
    // The keys run through 0, 2, 4, 1, 3 again and again, so each of the five keys has 60 rows
    // spread over the grid.
    for (int i = 0; i < 300; ++i) keys.push_back((i * 7) % 5);
    for (bool ascending : {true, false}) {
        std::vector<int> expected;
        for (int k = 0; k < 5; ++k) {
            // The expected order is built without sorting: the keys are taken in the wanted
            // direction, and the rows of each key are always collected from top to bottom.
            int key = ascending ? k : 4 - k;
            for (int i = 0; i < 300; ++i) {
                if ((i * 7) % 5 == key) expected.push_back(i);
            }
        }
        EXPECT_EQ(SortedOrder(keys, 0, ascending), expected) << "ascending " << ascending;
    }
}

}  // namespace
}  // namespace rt
