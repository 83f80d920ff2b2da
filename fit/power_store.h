// The powers b_i^q of the step sizes of one procedure call, made once per exponent and kept for the call.
//
// Inside one procedure call every kernel and every reweighting pass raises the same step sizes to the
// same exponents again and again: the order scans at k·0.01 (and h^(2q), which at q = k·0.01 is the scan
// power at 2k), bisection points that repeat across passes, the fixed orders, the exponents the robust
// weights are formed at, the restart exponents of the Newton fits. A PowerStore is bound to the n step
// sizes of one call and keeps, for every exponent asked for, the row b_0^q … b_{n−1}^q: the first request
// fills it with pow, every later one reads it. A row holds the very values pow returns, so reading a row
// instead of calling pow changes no bit of any result.
//
// Rows are found by the bit pattern of the exponent: one lookup serves all n points. Within a row, a base
// of exactly 1 gives 1 without a call (pow(1, q) is 1 for every q, a NaN included) and a base equal to an
// earlier one takes that one's power, so a row costs one pow per distinct base other than 1. The order
// scan has a direct index besides (scan_row), and the bisection points places by their step
// (row_at_place).
//
// A store belongs to one call on one thread (it is never shared, and nothing of it outlives the call but
// its empty memory) and is bounded: it keeps at most max_values powers in at most max_rows rows, and two
// rows at each of its sequence_places places. Beyond that it keeps no new rows and makes each requested
// row in the caller's scratch row instead, with the same values. Kept rows never move: a row pointer
// stays valid as long as the store lives and is not bound again.
//
// The memory of a store that ends, emptied, waits on its thread for the next store (a few are kept per
// thread), so that the many procedure calls of a study do not map and unmap it again call after call.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velkor {

class PowerStore {
public:
    // At most this many powers (1 MiB), in at most max_rows rows, are kept.
    static constexpr std::size_t max_values = std::size_t{1} << 17;
    static constexpr std::size_t max_rows = std::size_t{1} << 15;
    // scan_row serves the scan indices 1 ≤ |k| ≤ max_scan_index.
    static constexpr int max_scan_index = 1600;

    PowerStore();
    explicit PowerStore(std::span<const double> bases);
    PowerStore(PowerStore&&) noexcept;
    PowerStore& operator=(PowerStore&&) noexcept;
    PowerStore(const PowerStore&) = delete;
    PowerStore& operator=(const PowerStore&) = delete;
    ~PowerStore();

    // Binds the store to these bases (copied), dropping every row kept before.
    void bind(std::span<const double> bases);

    // True when the store is bound to bases with exactly these values (bit for bit).
    bool holds(std::span<const double> bases) const;

    std::size_t size() const { return bases_.size(); }

    // The powers b_i^q, i < n: the kept row (made now if it is new), or, when the store is full, `scratch`
    // (n values) filled. (Or the own row of a place that has just made it: valid until that place has
    // taken two other exponents.)
    const double* row(double q, double* scratch);

    // The kept row of q if there is one, else `scratch` filled without keeping it: for exponents that are
    // not expected again (the points of a Newton iteration), so that they do not take up the store.
    const double* row_if_kept(double q, double* scratch);

    // The row of the scan exponent of index k: k·0.01 for k > 0, |k|·(−0.01) for k < 0 (each written as
    // that product), so that scan_row(k) is row(k * 0.01) and, since doubling is exact, scan_row(2k) is
    // row(2.0 * (k * 0.01)). 1 ≤ |k| ≤ max_scan_index.
    const double* scan_row(int k, double* scratch) {
        if (scan_)
            if (const double* r = scan_[k + max_scan_index]) return r;
        return scan_row_kept(k, scratch);
    }

    // row(q) for a caller that asks for the same exponents in the same order again and again (the bisection
    // points of the passes of a robust fit): `place` is the request's place in that order, 0 ≤ place <
    // sequence_places, and a request finds the row at its place without the table when the exponent is one
    // of the last two at that place. A place holds these rows: kept rows, or, for exponents the store does
    // not keep, copies of its own, the older of which the next new exponent at that place replaces (such
    // points rarely come again at another place, so they do not take up the table). Other places take
    // row(q).
    static constexpr int sequence_places = 512;
    const double* row_at_place(double q, int place, double* scratch) {
        const auto key = std::bit_cast<std::uint64_t>(q);
        if (places_ && static_cast<unsigned>(place) < sequence_places) {
            const Placed& p = places_[place];
            if (p.row[0] && p.key[0] == key) return p.row[0];
            if (p.row[1] && p.key[1] == key) return p.row[1];
        }
        return row_placed(q, place, scratch);
    }

    // The row of scan index k if scan_row has made it, else nullptr.
    const double* scan_row_if_made(int k) const { return scan_ ? scan_[k + max_scan_index] : nullptr; }

    // The scan exponent of index k, as scan_row takes it.
    static double scan_exponent(int k) {
        return k > 0 ? static_cast<double>(k) * 0.01 : static_cast<double>(-k) * -0.01;
    }

    // Rows kept so far.
    std::size_t rows_kept() const;

    // Where the rows are kept (defined in power_store.cpp).
    struct Memory;

private:
    void fill(double q, double* out) const;
    // The kept row of the exponent with these bits, or nullptr.
    const double* find(std::uint64_t key) const;
    // The kept row of q, made now if it is new; nullptr when the store is full.
    const double* keep(double q);
    // scan_row for an index not in the scan index yet.
    const double* scan_row_kept(int k, double* scratch);
    // row_at_place for a place that does not hold the row.
    const double* row_placed(double q, int place, double* scratch);

    std::vector<double> bases_;
    std::vector<int> source_;   // per point: −1 for a base of 1, else the first point with an equal base
    std::vector<int> powered_;  // the points whose base is neither 1 nor an earlier one's: pow is called there
    std::unique_ptr<Memory> memory_;  // taken on the first row kept
    const double** scan_ = nullptr;   // the scan index in memory_: the row of scan index k at k + max_scan_index
    struct Placed {
        std::uint64_t key[2];
        const double* row[2];  // nullptr: none
        int older;             // the one a new exponent replaces
    };
    Placed* places_ = nullptr;  // the rows of each place (row_at_place), in memory_
    // The own rows a place made last: exponent, place and which of its two.
    struct Recent {
        std::uint64_t key;
        int place = -1;
        int way = 0;
    };
    Recent recent_[2];
};

// The store to read the powers of `bases` from: `given` when it is bound to exactly these values, else
// `own`, bound to them here. Kernels take their caller's store this way and fall back on a store of
// their own when called alone or on other step sizes.
PowerStore& power_store_for(PowerStore* given, std::span<const double> bases, PowerStore& own);

// The stores of a space-and-time call: the powers of the grid steps x and of the time steps t.
struct SpaceTimePowers {
    PowerStore x, t;

    SpaceTimePowers() = default;
    SpaceTimePowers(std::span<const double> xs, std::span<const double> ts) : x(xs), t(ts) {}
    bool holds(std::span<const double> xs, std::span<const double> ts) const { return x.holds(xs) && t.holds(ts); }
};

// As power_store_for, for both step sizes of a space-and-time call.
SpaceTimePowers& space_time_powers_for(SpaceTimePowers* given, std::span<const double> x, std::span<const double> t,
                                       SpaceTimePowers& own);

}  // namespace velkor
