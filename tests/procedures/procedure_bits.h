// The bit record of the procedures: for a refinement series, every output of every procedure, of calc_ordp
// and of the kernels called alone, as one text line per routine with each double written as the 16 hex
// digits of its bit pattern. The recorder (tools/record_procedure_bits.cpp) writes the series and their
// lines into data/procedure_bits.txt; the test recomputes every line from the series read back and
// compares the text, so any changed bit shows as a changed line.
//
// File layout: '#' comment lines; a series line "S n h(1..n) phi(1..n)" (steady) or
// "U n x(1..n) t(1..n) phi(1..n)" (unsteady), then one line per routine: its record name followed by the
// outputs as record_line() writes them.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fit/kernel_limits.h"
#include "fit/steady_kernels.h"
#include "fit/unsteady_kernels.h"
#include "procedures/ucalc_iter.h"
#include "procedures/ucalc_std.h"
#include "procedures/ucalc_unstd.h"
#include "procedures/unsteady_kinds.h"

namespace velkor::procedure_bits {

struct Series {
    bool unsteady = false;
    int n = 0;
    std::vector<double> h;    // steady step sizes
    std::vector<double> x, t; // unsteady step sizes
    std::vector<double> phi;
};

inline std::string hex_bits(double v) {
    static constexpr char digits[] = "0123456789abcdef";
    const auto bits = std::bit_cast<std::uint64_t>(v);
    std::string s(16, '0');
    for (int k = 0; k < 16; ++k) s[static_cast<std::size_t>(15 - k)] = digits[(bits >> (4 * k)) & 0xf];
    return s;
}

inline double from_hex(const std::string& s) {
    if (s.size() != 16) throw std::runtime_error("not a 16-digit bit pattern: " + s);
    std::uint64_t bits = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            throw std::runtime_error("not a hex digit in " + s);
        bits = (bits << 4) | static_cast<std::uint64_t>(d);
    }
    return std::bit_cast<double>(bits);
}

// A record line under construction.
class Line {
public:
    explicit Line(const std::string& name) : text_(name) {}
    Line& i(int v) {
        text_ += ' ';
        text_ += std::to_string(v);
        return *this;
    }
    Line& d(double v) {
        text_ += ' ';
        text_ += hex_bits(v);
        return *this;
    }
    template <class Range>
    Line& all(const Range& values) {
        for (double v : values) d(v);
        return *this;
    }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

inline std::string series_line(const Series& s) {
    Line l(s.unsteady ? "U" : "S");
    l.i(s.n);
    if (s.unsteady)
        l.all(s.x).all(s.t);
    else
        l.all(s.h);
    l.all(s.phi);
    return l.str();
}

inline Series parse_series(const std::string& line) {
    std::istringstream in(line);
    std::string tag;
    Series s;
    in >> tag >> s.n;
    if ((tag != "S" && tag != "U") || !in || s.n < 0) throw std::runtime_error("bad series line: " + line);
    s.unsteady = tag == "U";
    auto read = [&](std::vector<double>& v) {
        for (int k = 0; k < s.n; ++k) {
            std::string word;
            if (!(in >> word)) throw std::runtime_error("short series line: " + line);
            v.push_back(from_hex(word));
        }
    };
    if (s.unsteady) {
        read(s.x);
        read(s.t);
    } else {
        read(s.h);
    }
    read(s.phi);
    return s;
}

// ---- Steady records.

using SteadyProcedure = void (*)(std::span<const double>, std::span<const double>, std::span<double>, double&,
                                 double&, double&, int, int, int&, bool);

struct NamedSteady {
    const char* name;
    SteadyProcedure run;
};

inline constexpr NamedSteady steady_procedures[] = {
    {"ucalc_std_2014", ucalc_std_2014},   {"ucalc_std_2016", ucalc_std_2016},
    {"ucalc_std_2023", ucalc_std_2023},   {"ucalc_iter_2014", ucalc_iter_2014},
    {"ucalc_iter_2023", ucalc_iter_2023},
};

struct NamedLimits {
    const char* name;
    KernelLimits limits;
};

// calc_ordp reads only the bisection steps, which the 2016 set shares with 2014.
inline constexpr NamedLimits kernel_sets[] = {{"2014", tarsel_2014_limits}, {"2023", tarsel_2023_limits}};

// Steady kernels called alone (2023 limits) on the step sizes scaled by 1/h_1, as the procedures pass them.
inline constexpr const char* steady_kernel_records[] = {
    "pfitlw_0", "pfitlw_1",  "pfitrob_2_search", "pfitrob_3_from_lw", "pfitpw_0_p1", "pfitpw_1_p2",
    "pfitprob_2_p1.5", "pfitprob_3_p2", "pfit12w_0", "pfit12w_1", "pfit12rob_2", "pfit12rob_3"};

inline std::vector<double> scaled(const Series& s) {
    std::vector<double> x(s.h.size());
    const double r = 1.0 / s.h[0];
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = s.h[i] * r;
    return x;
}

inline std::string steady_kernel_line(const std::string& name, const Series& s) {
    const KernelLimits& lim = tarsel_2023_limits;
    const int n = s.n;
    const std::vector<double> x = scaled(s);
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    double p = 0.0, alfa = 0.0, phi0 = 0.0, sd = 0.0;
    int ier = 0;
    Line l(name);
    if (name == "pfitlw_0" || name == "pfitlw_1") {
        ier = name == "pfitlw_0" ? 0 : 1;
        pfitlw(lim, x, s.phi, w, p, alfa, phi0, sd, n, n, ier);
        return l.i(ier).d(p).d(alfa).d(phi0).d(sd).all(w).str();
    }
    if (name == "pfitrob_2_search") {
        ier = -1;
        pfitrob(lim, x, s.phi, p, alfa, phi0, sd, n, n, ier, 2);
        return l.i(ier).d(p).d(alfa).d(phi0).d(sd).str();
    }
    if (name == "pfitrob_3_from_lw") {
        pfitlw(lim, x, s.phi, w, p, alfa, phi0, sd, n, n, ier);
        ier = 0;
        pfitrob(lim, x, s.phi, p, alfa, phi0, sd, n, n, ier, 3);
        return l.i(ier).d(p).d(alfa).d(phi0).d(sd).str();
    }
    if (name == "pfitpw_0_p1" || name == "pfitpw_1_p2") {
        const bool first = name == "pfitpw_0_p1";
        ier = first ? 0 : 1;
        pfitpw(lim, x, s.phi, w, first ? 1.0 : 2.0, alfa, phi0, sd, n, n, ier);
        return l.i(ier).d(alfa).d(phi0).d(sd).all(w).str();
    }
    if (name == "pfitprob_2_p1.5" || name == "pfitprob_3_p2") {
        const bool first = name == "pfitprob_2_p1.5";
        pfitprob(lim, x, s.phi, first ? 1.5 : 2.0, alfa, phi0, sd, n, n, ier, first ? 2 : 3);
        return l.i(ier).d(alfa).d(phi0).d(sd).str();
    }
    double s12 = 0.0, a2 = 0.0;
    if (name == "pfit12w_0" || name == "pfit12w_1") {
        ier = name == "pfit12w_0" ? 0 : 1;
        pfit12w(lim, x, s.phi, w, s12, sd, phi0, alfa, a2, n, n, ier);
        return l.i(ier).d(s12).d(sd).d(phi0).d(alfa).d(a2).all(w).str();
    }
    if (name == "pfit12rob_2" || name == "pfit12rob_3") {
        pfit12rob(lim, x, s.phi, s12, sd, phi0, alfa, a2, n, n, ier, name == "pfit12rob_2" ? 2 : 3);
        return l.i(ier).d(s12).d(sd).d(phi0).d(alfa).d(a2).str();
    }
    throw std::runtime_error("unknown steady kernel record " + name);
}

// ---- Unsteady records.

using UnsteadyProcedure = void (*)(std::span<const double>, std::span<const double>, std::span<const double>,
                                   std::span<double>, std::span<double, 5>, int, int&, bool);

struct NamedUnsteady {
    const char* name;
    UnsteadyProcedure run;
};

inline constexpr NamedUnsteady unsteady_procedures[] = {
    {"ucalc_unstd_2014", ucalc_unstd_2014},
    {"ucalc_unstd_2016", ucalc_unstd_2016},
    {"ucalc_unstd_2023", ucalc_unstd_2023},
};

// Unsteady kernels called alone (2023 limits): "fit<kind>" with step-size weights and "rob<kind>" with
// Huber (even kinds) or bisquare (odd kinds) weights and a start search, each from the procedures' start
// vector of the kind; and pfitxt5 on the first five points.
inline std::vector<std::string> unsteady_kernel_records() {
    std::vector<std::string> names;
    for (int k = 0; k < 16; ++k) names.push_back("fit" + std::to_string(k));
    for (int k = 0; k < 16; ++k) names.push_back("rob" + std::to_string(k));
    names.push_back("pfitxt5");
    return names;
}

inline std::string unsteady_kernel_line(const std::string& name, const Series& s) {
    static const UnsteadyKernelSet set = unsteady_kernel_set(tarsel_2023_limits);
    const int n = s.n;
    double lo = s.phi[0], hi = s.phi[0];
    for (double v : s.phi) {
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    double sd = 0.0;
    int ier = 0;
    Line l(name);
    if (name == "pfitxt5") {
        std::array<double, 5> coef{};
        pfitxt5(tarsel_2023_limits, s.phi, s.x, s.t, w, coef, ier);
        return l.i(ier).all(coef).str();
    }
    const bool robust = name.rfind("rob", 0) == 0;
    const int kind = std::stoi(name.substr(3));
    const UnsteadyKind& k = unsteady_kind(kind);
    std::array<double, 5> coef{(lo + hi) * 0.5, 0.0, 0.0, k.start4, k.start5};
    if (!robust) {
        ier = 1;
        set.fit[kind](s.phi, s.x, s.t, w, coef, sd, n, ier, nullptr);
        return l.i(ier).d(sd).all(coef).str();
    }
    ier = 1;  // start search where the wrapper makes one
    set.rob[kind](s.phi, s.x, s.t, coef, sd, n, ier, kind % 2 == 0 ? 2 : 3, nullptr);
    return l.i(ier).d(sd).all(coef).str();
}

// ---- The record of one routine on one series.

inline std::string record_line(const std::string& name, const Series& s) {
    const int n = s.n;
    if (!s.unsteady) {
        for (const NamedSteady& proc : steady_procedures) {
            if (name != proc.name) continue;
            std::vector<double> uloc(static_cast<std::size_t>(n), -7.0);
            double p = -7.0, alfa = -7.0, phi0 = -7.0;
            int ier = 99;
            proc.run(s.h, s.phi, uloc, p, alfa, phi0, n, n, ier, false);
            return Line(name).i(ier).d(p).d(alfa).d(phi0).all(uloc).str();
        }
        for (const NamedLimits& set : kernel_sets) {
            if (name != std::string("calc_ordp_") + set.name) continue;
            double p = -7.0, alfa = -7.0, phi0 = -7.0;
            int ier = 99;
            calc_ordp(set.limits, s.h, s.phi, p, alfa, phi0, n, n, ier, false);
            return Line(name).i(ier).d(p).d(alfa).d(phi0).str();
        }
        return steady_kernel_line(name, s);
    }
    for (const NamedUnsteady& proc : unsteady_procedures) {
        if (name != proc.name) continue;
        std::vector<double> uloc(static_cast<std::size_t>(n), -7.0);
        std::array<double, 5> coef{-7.0, -7.0, -7.0, -7.0, -7.0};
        int ier = 99;
        proc.run(s.x, s.t, s.phi, uloc, coef, n, ier, false);
        return Line(name).i(ier).all(coef).all(uloc).str();
    }
    return unsteady_kernel_line(name, s);
}

// The first word of a record line.
inline std::string record_name(const std::string& line) { return line.substr(0, line.find(' ')); }

// A series of the file with its record lines.
struct Entry {
    Series series;
    std::vector<std::string> lines;
};

inline std::vector<Entry> read_fixture(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<Entry> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == 'S' || line[0] == 'U') {
            if (line.size() > 1 && line[1] == ' ') {
                entries.push_back({parse_series(line), {}});
                continue;
            }
        }
        if (entries.empty()) throw std::runtime_error("record before the first series: " + line);
        entries.back().lines.push_back(line);
    }
    return entries;
}

}  // namespace velkor::procedure_bits
