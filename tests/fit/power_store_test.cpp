#include "fit/power_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace velkor {
namespace {

using Vec = std::vector<double>;

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Every value of a row has the bits of pow on its base.
void expect_row(const double* row, const Vec& bases, double q) {
    for (std::size_t i = 0; i < bases.size(); ++i)
        EXPECT_EQ(bits(row[i]), bits(std::pow(bases[i], q))) << "base " << bases[i] << " exponent " << q;
}

TEST(PowerStore, RowsHoldTheBitsOfPow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A base of 1 (no call), repeated bases (one call), and bases where pow has special values.
    const std::vector<Vec> series = {
        {1.0, 1.5, 2.25, 3.375, 5.0625},
        {1.0, 2.0, 4.0, 1.0, 2.0, 4.0, 1.0, 2.0, 4.0},
        {0.3, 0.3, 7.0, 0.0, 1e-310, 1e300},
        {1.0, -2.0, nan, inf, 1.0},
    };
    const Vec exponents = {0.01, 1.7, -0.01, -8.0, 0.0, -0.0, 1.0, 2.0, 0.5 + 1e-13, 16.0, nan, inf, -inf};
    for (const Vec& bases : series) {
        PowerStore store(bases);
        std::vector<const double*> rows;
        Vec scratch(bases.size());
        for (double q : exponents) rows.push_back(store.row(q, scratch.data()));
        EXPECT_EQ(store.rows_kept(), exponents.size());  // 0.0 and -0.0 are two exponents
        for (std::size_t k = 0; k < exponents.size(); ++k) {
            expect_row(rows[k], bases, exponents[k]);
            // Asked again, the kept row itself.
            EXPECT_EQ(store.row(exponents[k], scratch.data()), rows[k]);
        }
        EXPECT_EQ(store.rows_kept(), exponents.size());
    }
}

TEST(PowerStore, ScanIndexIsTheRowOfItsExponent) {
    // The order scan asks for h^q at q = k·0.01 (k·(−0.01) in the negative scan) and for h^(2q), which is
    // the row of index 2k: doubling is exact, so 2.0·(k·0.01) and (2k)·0.01 are the same double.
    for (int k = 1; k <= 800; ++k) {
        EXPECT_EQ(bits(PowerStore::scan_exponent(k)), bits(static_cast<double>(k) * 0.01));
        EXPECT_EQ(bits(PowerStore::scan_exponent(-k)), bits(static_cast<double>(k) * -0.01));
        EXPECT_EQ(bits(PowerStore::scan_exponent(2 * k)), bits(2.0 * PowerStore::scan_exponent(k)));
        EXPECT_EQ(bits(PowerStore::scan_exponent(-2 * k)), bits(2.0 * PowerStore::scan_exponent(-k)));
    }
    const Vec bases{1.0, 1.25, 1.6, 2.0, 2.5};
    PowerStore store(bases);
    Vec scratch(bases.size());
    // A row made by exponent is the scan row of that exponent, and the other way round.
    const double* by_exponent = store.row(1.0, scratch.data());
    EXPECT_EQ(store.scan_row_if_made(100), nullptr);
    EXPECT_EQ(store.scan_row(100, scratch.data()), by_exponent);
    EXPECT_EQ(store.scan_row_if_made(100), by_exponent);
    const double* by_index = store.scan_row(-37, scratch.data());
    expect_row(by_index, bases, -0.37);
    EXPECT_EQ(store.row(37 * -0.01, scratch.data()), by_index);
    EXPECT_EQ(store.rows_kept(), 2u);
    for (int k : {1, 2, 799, 800, 1600, -1, -1600})
        expect_row(store.scan_row(k, scratch.data()), bases, PowerStore::scan_exponent(k));
}

TEST(PowerStore, PlacesHoldTheirLastTwoExponents) {
    const Vec bases{1.0, 3.0, 9.0};
    PowerStore store(bases);
    Vec scratch(bases.size());
    // A new exponent at a place: a row of the place's own, not kept in the store.
    const double* a = store.row_at_place(0.7, 0, scratch.data());
    expect_row(a, bases, 0.7);
    EXPECT_NE(a, scratch.data());
    EXPECT_EQ(store.rows_kept(), 0u);
    EXPECT_EQ(store.row_at_place(0.7, 0, scratch.data()), a);
    // A second exponent there leaves the first one; a third replaces the older of the two.
    const double* b = store.row_at_place(0.8, 0, scratch.data());
    expect_row(b, bases, 0.8);
    EXPECT_EQ(store.row_at_place(0.7, 0, scratch.data()), a);
    EXPECT_EQ(store.row_at_place(0.8, 0, scratch.data()), b);
    expect_row(store.row_at_place(0.9, 0, scratch.data()), bases, 0.9);
    EXPECT_EQ(store.row_at_place(0.8, 0, scratch.data()), b);
    expect_row(store.row_at_place(0.7, 0, scratch.data()), bases, 0.7);
    EXPECT_EQ(store.rows_kept(), 0u);
    // The own row just made serves row() too (the last bisection point, where the next pass forms its
    // weights), without being made again.
    const double* last = store.row_at_place(0.95, 1, scratch.data());
    EXPECT_EQ(store.row(0.95, scratch.data()), last);
    EXPECT_EQ(store.rows_kept(), 0u);
    // An exponent kept in the store is taken from there, at any place; places beyond the last take row().
    const double* kept = store.row(1.5, scratch.data());
    EXPECT_EQ(store.rows_kept(), 1u);
    EXPECT_EQ(store.row_at_place(1.5, 7, scratch.data()), kept);
    const double* beyond = store.row_at_place(2.5, PowerStore::sequence_places, scratch.data());
    expect_row(beyond, bases, 2.5);
    EXPECT_EQ(store.row(2.5, scratch.data()), beyond);
    EXPECT_EQ(store.rows_kept(), 2u);
}

TEST(PowerStore, FullStoreMakesRowsInScratchAndKeepsItsRows) {
    // Seven bases: max_values / 7 rows fit. Every row keeps its values while the store fills.
    const Vec bases{1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7};
    const std::size_t fit = PowerStore::max_values / bases.size();
    ASSERT_LT(fit, PowerStore::max_rows);
    PowerStore store(bases);
    Vec scratch(bases.size());
    const double* first = store.row(0.5, scratch.data());
    for (std::size_t k = 1; k < fit; ++k) ASSERT_NE(store.row(0.5 + 1e-6 * k, scratch.data()), scratch.data());
    EXPECT_EQ(store.rows_kept(), fit);
    const double* beyond = store.row(42.0, scratch.data());
    EXPECT_EQ(beyond, scratch.data());
    expect_row(beyond, bases, 42.0);
    EXPECT_EQ(store.rows_kept(), fit);
    EXPECT_EQ(store.row(0.5, scratch.data()), first);
    expect_row(first, bases, 0.5);
    expect_row(store.row(0.5 + 1e-6 * (fit - 1), scratch.data()), bases, 0.5 + 1e-6 * (fit - 1));
    // Rows not kept by request stay out of the store.
    expect_row(store.row_if_kept(43.0, scratch.data()), bases, 43.0);
    EXPECT_EQ(store.rows_kept(), fit);
}

TEST(PowerStore, RowIfKeptDoesNotKeep) {
    const Vec bases{2.0, 3.0};
    PowerStore store(bases);
    Vec scratch(bases.size());
    const double* passing = store.row_if_kept(1.5, scratch.data());
    EXPECT_EQ(passing, scratch.data());
    expect_row(passing, bases, 1.5);
    EXPECT_EQ(store.rows_kept(), 0u);
    const double* kept = store.row(1.5, scratch.data());
    EXPECT_EQ(store.row_if_kept(1.5, scratch.data()), kept);
}

TEST(PowerStore, StoreForTheCallersBasesOrAnOwnOne) {
    const Vec x{1.0, 2.0, 4.0};
    const Vec same_values{1.0, 2.0, 4.0};
    const Vec other{1.0, 2.0, 4.5};
    PowerStore given(x);
    Vec scratch(3);
    given.row(0.3, scratch.data());
    PowerStore own;
    // The same values in another array are the same bases.
    EXPECT_EQ(&power_store_for(&given, same_values, own), &given);
    EXPECT_EQ(&power_store_for(&given, Vec{1.0, 2.0}, own), &own);
    EXPECT_EQ(&power_store_for(&given, other, own), &own);
    EXPECT_TRUE(own.holds(other));
    EXPECT_EQ(own.rows_kept(), 0u);
    EXPECT_EQ(&power_store_for(nullptr, x, own), &own);
    EXPECT_TRUE(own.holds(x));
    // Binding again drops the rows.
    EXPECT_EQ(given.rows_kept(), 1u);
    given.bind(other);
    EXPECT_EQ(given.rows_kept(), 0u);
    expect_row(given.row(0.3, scratch.data()), other, 0.3);

    const Vec t{1.0, 1.0, 3.0};
    SpaceTimePowers call(x, t);
    SpaceTimePowers mine;
    EXPECT_EQ(&space_time_powers_for(&call, same_values, t, mine), &call);
    EXPECT_EQ(&space_time_powers_for(&call, t, x, mine), &mine);
    EXPECT_TRUE(mine.holds(t, x));
}

TEST(PowerStore, MovedStoreKeepsItsRows) {
    const Vec bases{1.0, 1.5, 2.25};
    PowerStore a(bases);
    Vec scratch(3);
    const double* r = a.row(0.9, scratch.data());
    const double* s = a.scan_row(170, scratch.data());
    PowerStore b(std::move(a));
    EXPECT_EQ(b.row(0.9, scratch.data()), r);
    EXPECT_EQ(b.scan_row_if_made(170), s);
    PowerStore c;
    c = std::move(b);
    EXPECT_EQ(c.row(0.9, scratch.data()), r);
    expect_row(c.scan_row(170, scratch.data()), bases, 1.7);
}

}  // namespace
}  // namespace velkor
