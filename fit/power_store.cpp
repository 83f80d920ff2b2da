#include "fit/power_store.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace velkor {

namespace {

constexpr std::size_t first_table_size = 1024;  // slots; the table doubles at half load
constexpr std::size_t chunk_min_values = 4096;  // rows are kept in chunks of at least this many values
constexpr std::size_t dedupe_max_points = 64;   // longer series are not searched for equal bases
constexpr std::size_t place_max_points = 64;    // longer series have no rows of the places' own
constexpr int spares_per_thread = 4;

std::size_t slot_of(std::uint64_t key, std::size_t table_size) {
    // Fibonacci hashing of the exponent's bits: the top bits of the product index the table.
    const int shift = 64 - std::countr_zero(table_size);
    return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ULL) >> shift);
}

}  // namespace

// The rows of a store: their values in chunks that never move, the table that finds a row by the bits of
// its exponent, the scan index and the places of row_at_place.
struct PowerStore::Memory {
    struct Slot {
        std::uint64_t key;
        const double* values;  // nullptr: empty slot
    };
    std::vector<std::unique_ptr<double[]>> chunks;
    std::size_t chunk_values = 0;  // values per chunk, the same for every chunk
    std::size_t chunk = 0;         // the chunk rows are being added to
    std::size_t chunk_used = 0;    // values used in it
    std::size_t rows = 0;          // rows kept
    std::vector<Slot> table;       // open addressing, a power of two long, at most half full
    std::vector<Slot> old_table;   // the table before it last doubled
    std::vector<const double*> scan;  // the row of the scan index k at k + max_scan_index, or nullptr
    std::vector<Placed> places;       // the rows of row_at_place
    std::vector<double> place_values;  // the rows of the places' own, two rows of n values a place

    // Empty, for bases of n points: the chunks (and the capacity of the vectors) are kept.
    void reset(std::size_t n) {
        if (n > chunk_values) {
            chunks.clear();
            chunk_values = std::max(chunk_min_values, n);
        }
        chunk = 0;
        chunk_used = 0;
        rows = 0;
        table.assign(first_table_size, Slot{0, nullptr});
        scan.clear();
        places.clear();
    }

    double* new_row(std::size_t n) {
        if (chunk_used + n > chunk_values) {
            if (!chunks.empty()) ++chunk;
            chunk_used = 0;
        }
        if (chunk == chunks.size()) chunks.push_back(std::make_unique_for_overwrite<double[]>(chunk_values));
        double* values = chunks[chunk].get() + chunk_used;
        chunk_used += n;
        return values;
    }

    // The slot of the row with this key, or the empty slot where it would go.
    std::size_t probe(std::uint64_t key) const {
        const std::size_t mask = table.size() - 1;
        std::size_t k = slot_of(key, table.size());
        while (table[k].values && table[k].key != key) k = (k + 1) & mask;
        return k;
    }

    const double* find(std::uint64_t key) const { return table[probe(key)].values; }

    // Enters a new row, `slot` being the empty slot probe gave for its key.
    void insert(std::size_t slot, std::uint64_t key, const double* values) {
        if (2 * (rows + 1) > table.size()) {
            // Double the table and enter every row again.
            old_table.swap(table);
            table.assign(2 * old_table.size(), Slot{0, nullptr});
            for (const Slot& s : old_table)
                if (s.values) place(s);
            place(Slot{key, values});
        } else {
            table[slot] = Slot{key, values};
        }
        ++rows;
    }

    void place(const Slot& s) {
        const std::size_t mask = table.size() - 1;
        std::size_t k = slot_of(s.key, table.size());
        while (table[k].values) k = (k + 1) & mask;
        table[k] = s;
    }
};

namespace {

// The emptied memory of stores that ended on this thread, for the next stores. Only memory waits here,
// never a row: a store starts empty whatever memory it gets.
struct Spares {
    std::unique_ptr<PowerStore::Memory> memory[spares_per_thread];
};
thread_local Spares spares;

std::unique_ptr<PowerStore::Memory> take_memory() {
    for (auto& m : spares.memory)
        if (m) return std::move(m);
    return std::make_unique<PowerStore::Memory>();
}

void return_memory(std::unique_ptr<PowerStore::Memory> m) {
    for (auto& s : spares.memory) {
        if (!s) {
            s = std::move(m);
            return;
        }
    }
}

}  // namespace

PowerStore::PowerStore() = default;

PowerStore::PowerStore(std::span<const double> bases) { bind(bases); }

PowerStore::PowerStore(PowerStore&& other) noexcept
    : bases_(std::move(other.bases_)),
      source_(std::move(other.source_)),
      powered_(std::move(other.powered_)),
      memory_(std::move(other.memory_)),
      scan_(std::exchange(other.scan_, nullptr)),
      places_(std::exchange(other.places_, nullptr)),
      recent_{std::exchange(other.recent_[0], Recent{}), std::exchange(other.recent_[1], Recent{})} {}

PowerStore& PowerStore::operator=(PowerStore&& other) noexcept {
    if (this != &other) {
        if (memory_) return_memory(std::move(memory_));
        bases_ = std::move(other.bases_);
        source_ = std::move(other.source_);
        powered_ = std::move(other.powered_);
        memory_ = std::move(other.memory_);
        scan_ = std::exchange(other.scan_, nullptr);
        places_ = std::exchange(other.places_, nullptr);
        recent_[0] = std::exchange(other.recent_[0], Recent{});
        recent_[1] = std::exchange(other.recent_[1], Recent{});
    }
    return *this;
}

PowerStore::~PowerStore() {
    if (memory_) return_memory(std::move(memory_));
}

void PowerStore::bind(std::span<const double> bases) {
    const std::size_t n = bases.size();
    bases_.assign(bases.begin(), bases.end());
    source_.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        source_[i] = static_cast<int>(i);
        if (bases_[i] == 1.0) {
            source_[i] = -1;
            continue;
        }
        if (n > dedupe_max_points) continue;
        for (std::size_t j = 0; j < i; ++j) {
            // Equal bits, so equal powers: pow is a function of its arguments alone.
            if (std::memcmp(&bases_[j], &bases_[i], sizeof(double)) == 0) {
                source_[i] = source_[j];
                break;
            }
        }
    }
    powered_.clear();
    for (std::size_t i = 0; i < n; ++i)
        if (source_[i] == static_cast<int>(i)) powered_.push_back(static_cast<int>(i));
    if (memory_) memory_->reset(n);
    scan_ = nullptr;
    places_ = nullptr;
    recent_[0] = recent_[1] = Recent{};
}

bool PowerStore::holds(std::span<const double> bases) const {
    return bases.size() == bases_.size() &&
           (bases.empty() || std::memcmp(bases.data(), bases_.data(), bases.size() * sizeof(double)) == 0);
}

std::size_t PowerStore::rows_kept() const { return memory_ ? memory_->rows : 0; }

void PowerStore::fill(double q, double* out) const {
    for (const int i : powered_) out[i] = std::pow(bases_[i], q);
    const std::size_t n = bases_.size();
    if (powered_.size() == n) return;
    for (std::size_t i = 0; i < n; ++i) {
        const int s = source_[i];
        if (s < 0)
            out[i] = 1.0;
        else if (static_cast<std::size_t>(s) != i)
            out[i] = out[s];
    }
}

const double* PowerStore::find(std::uint64_t key) const { return memory_ ? memory_->find(key) : nullptr; }

const double* PowerStore::keep(double q) {
    const std::size_t n = bases_.size();
    if (!memory_) {
        memory_ = take_memory();
        memory_->reset(n);
    }
    Memory& m = *memory_;
    const auto key = std::bit_cast<std::uint64_t>(q);
    const std::size_t slot = m.probe(key);
    if (m.table[slot].values) return m.table[slot].values;
    if (n == 0 || m.rows >= max_rows || (m.rows + 1) * n > max_values) return nullptr;
    double* values = m.new_row(n);
    fill(q, values);
    m.insert(slot, key, values);
    return values;
}

const double* PowerStore::row(double q, double* scratch) {
    // The last rows a place made of its own: the last bisection point of a fit, which the next pass of a
    // robust fit forms its weights at.
    const auto key = std::bit_cast<std::uint64_t>(q);
    for (const Recent& r : recent_) {
        if (r.place < 0 || r.key != key) continue;
        const Placed& p = places_[r.place];
        if (p.key[r.way] == key && p.row[r.way]) return p.row[r.way];  // not replaced since
    }
    if (const double* kept = keep(q)) return kept;
    fill(q, scratch);
    return scratch;
}

const double* PowerStore::row_if_kept(double q, double* scratch) {
    if (const double* kept = find(std::bit_cast<std::uint64_t>(q))) return kept;
    fill(q, scratch);
    return scratch;
}

const double* PowerStore::scan_row_kept(int k, double* scratch) {
    const double q = scan_exponent(k);
    const double* kept = keep(q);
    if (!kept) {
        fill(q, scratch);
        return scratch;
    }
    // Entered under its scan index, so that the next scans find the row without the table.
    if (!scan_) {
        memory_->scan.assign(2 * max_scan_index + 1, nullptr);
        scan_ = memory_->scan.data();
    }
    scan_[k + max_scan_index] = kept;
    return kept;
}

const double* PowerStore::row_placed(double q, int place, double* scratch) {
    const std::size_t n = bases_.size();
    if (static_cast<unsigned>(place) >= sequence_places || n == 0 || n > place_max_points) return row(q, scratch);
    if (!memory_) {
        memory_ = take_memory();
        memory_->reset(n);
    }
    Memory& m = *memory_;
    if (!places_) {
        m.places.assign(sequence_places, Placed{{0, 0}, {nullptr, nullptr}, 0});
        m.place_values.resize(2 * sequence_places * n);
        places_ = m.places.data();
    }
    const auto key = std::bit_cast<std::uint64_t>(q);
    Placed& p = places_[place];
    const int way = p.older;
    p.older = 1 - way;
    p.key[way] = key;
    if (const double* kept = m.find(key)) {
        p.row[way] = kept;
        return kept;
    }
    double* own = m.place_values.data() + (2 * static_cast<std::size_t>(place) + way) * n;
    fill(q, own);
    p.row[way] = own;
    recent_[1] = recent_[0];
    recent_[0] = Recent{key, place, way};
    return own;
}

PowerStore& power_store_for(PowerStore* given, std::span<const double> bases, PowerStore& own) {
    if (given && given->holds(bases)) return *given;
    own.bind(bases);
    return own;
}

SpaceTimePowers& space_time_powers_for(SpaceTimePowers* given, std::span<const double> x, std::span<const double> t,
                                       SpaceTimePowers& own) {
    if (given && given->holds(x, t)) return *given;
    own.x.bind(x);
    own.t.bind(t);
    return own;
}

}  // namespace velkor
