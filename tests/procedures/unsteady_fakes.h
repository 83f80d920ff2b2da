// Scripted fake kernels for the unsteady procedures: every call is recorded with the coefficients and the
// status (weight kind or start flag) it received, and answers with the outcome scripted for its kind and
// weight kind (by default: status 1, sd 1e30, coefficients left as received).
#pragma once

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fit/unsteady_kernels.h"

namespace velkor::testing_unsteady {

using Coef = std::array<double, 5>;

struct FakeCall {
    int ifit;
    int wm;       // 0, 1 plain kernel; 2, 3 robust wrapper
    int ier_in;   // status argument as received: the weight kind, or the wrapper's start flag
    Coef cin;     // coefficients as received
};

struct FakeOutcome {
    int status = 1;
    double sd = 1e30;
    bool write = false;  // write c into the coefficients (also on a failure, to scribble)
    Coef c{};
};

inline FakeOutcome ok(double sd, Coef c) { return {0, sd, true, c}; }
inline FakeOutcome fail(int status) { return {status, 1e30, false, {}}; }

struct FakeKernels {
    std::map<std::pair<int, int>, FakeOutcome> script;  // (ifit, wm) -> outcome
    std::vector<FakeCall> calls;
    // The power stores each call received, and whether they held the step sizes of that call.
    std::vector<const SpaceTimePowers*> stores;
    std::vector<bool> stores_hold_xt;

    void note_store(const SpaceTimePowers* powers, std::span<const double> x, std::span<const double> t, int n) {
        stores.push_back(powers);
        const auto m = static_cast<std::size_t>(n > 0 ? n : 0);
        stores_hold_xt.push_back(powers && powers->holds(x.first(m), t.first(m)));
    }

    void set(int ifit, int wm, FakeOutcome o) { script[{ifit, wm}] = o; }

    FakeOutcome answer(int ifit, int wm, int ier_in, std::span<double, 5> coef, double& sd, int& ier) {
        calls.push_back({ifit, wm, ier_in, {coef[0], coef[1], coef[2], coef[3], coef[4]}});
        FakeOutcome o;
        if (auto it = script.find({ifit, wm}); it != script.end()) o = it->second;
        if (o.write)
            for (int k = 0; k < 5; ++k) coef[k] = o.c[k];
        sd = o.sd;
        ier = o.status;
        return o;
    }

    UnsteadyKernelSet kernel_set() {
        UnsteadyKernelSet ks{tarsel_2023_limits, {}, {}};
        for (int k = 0; k < 16; ++k) {
            ks.fit[k] = [this, k](std::span<const double>, std::span<const double> x, std::span<const double> t,
                                  std::span<double>, std::span<double, 5> coef, double& sd, int n, int& ier,
                                  SpaceTimePowers* powers) {
                note_store(powers, x, t, n);
                answer(k, ier, ier, coef, sd, ier);
            };
            ks.rob[k] = [this, k](std::span<const double>, std::span<const double> x, std::span<const double> t,
                                  std::span<double, 5> coef, double& sd, int n, int& ier, int wm,
                                  SpaceTimePowers* powers) {
                note_store(powers, x, t, n);
                answer(k, wm, ier, coef, sd, ier);
            };
        }
        return ks;
    }

    // The kinds called, in order, one entry per kind section (consecutive calls of a kind collapsed).
    std::vector<int> kinds_called() const {
        std::vector<int> out;
        for (const auto& c : calls)
            if (out.empty() || out.back() != c.ifit || c.wm == 0) out.push_back(c.ifit);
        return out;
    }
};

// A fresh temporary working directory for the duration of a test.
struct TempCwd {
    std::filesystem::path old, dir;
    TempCwd() {
        old = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& ch : name)
            if (ch == '/') ch = '_';
        dir = std::filesystem::temp_directory_path() / ("velkor_unstd_" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~TempCwd() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string l;
    while (std::getline(ss, l)) out.push_back(l);
    return out;
}

}  // namespace velkor::testing_unsteady
