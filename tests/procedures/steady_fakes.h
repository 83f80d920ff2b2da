// Scripted fake steady kernels: each call looks up its result by trial key, records what it was called
// with, and otherwise fails the way the real kernels fail. Keys: "lw0", "lw1" (pfitlw by weight mode),
// "rob2", "rob3" (pfitrob), "pw0@1", "pw1@2" (pfitpw by weight mode and order), "prob2@1" (pfitprob),
// "12w0", "12w1", "12rob2", "12rob3". A key followed by "#k" scripts only the k-th call (1-based) of that
// key; the plain key scripts every call.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "fit/steady_kernels.h"

namespace velkor::testing {

struct FakeFit {
    int status = 0;
    double p = 0.0;      // order (pfitlw, pfitrob); ignored by the fixed-order kernels
    double alfa = 0.0;   // alfa, or alfa_1 of a two-term fit
    double phi0 = 0.0;
    double sd = 0.0;
    double alfa2 = 0.0;  // alfa_2 of a two-term fit
    bool write_on_failure = false;  // a failed call still writes its coefficients (pfitlw does)
};

struct FakeCall {
    std::string key;
    int ier_in;        // status argument on entry (start flag of pfitrob)
    double p_in, a_in, phi0_in, a2_in;
    double h0;         // first abscissa handed over (1 for x, exp(-1) for the transformed abscissa)
};

struct FakeScript {
    std::map<std::string, FakeFit> fits;
    std::vector<FakeCall> calls;
    std::map<std::string, int> counts;
    // The power store each call received, and whether it held the step sizes of that call.
    std::vector<const PowerStore*> stores;
    std::vector<bool> stores_hold_h;

    void note_store(const PowerStore* powers, std::span<const double> h, int n) {
        stores.push_back(powers);
        stores_hold_h.push_back(powers && n >= 0 && powers->holds(h.first(static_cast<std::size_t>(n))));
    }

    const FakeFit* lookup(const std::string& key) {
        const int k = ++counts[key];
        if (auto it = fits.find(key + "#" + std::to_string(k)); it != fits.end()) return &it->second;
        if (auto it = fits.find(key); it != fits.end()) return &it->second;
        return nullptr;
    }

    bool called(const std::string& key) const {
        for (const auto& c : calls)
            if (c.key == key) return true;
        return false;
    }
    const FakeCall* first(const std::string& key) const {
        for (const auto& c : calls)
            if (c.key == key) return &c;
        return nullptr;
    }

    static std::string order_tag(double p) {
        if (p == 1.0) return "@1";
        if (p == 2.0) return "@2";
        std::string tag("@");
        tag += std::to_string(p);
        return tag;
    }

    SteadyKernelSet set() {
        SteadyKernelSet k{};
        k.pfitlw = [this](std::span<const double> h, std::span<const double>, std::span<double>, double& p,
                          double& alfa, double& phi0, double& sd, int, int n, int& ier, PowerStore* powers) {
            note_store(powers, h, n);
            const std::string key = "lw" + std::to_string(ier);
            calls.push_back({key, ier, p, alfa, phi0, 0.0, h[0]});
            const FakeFit* f = lookup(key);
            if (!f) {
                ier = 1;
                sd = 1e10;
                p = -8.0;
                return;
            }
            ier = f->status;
            sd = f->sd;
            if (f->status == 0 || f->write_on_failure) {
                p = f->p;
                alfa = f->alfa;
                phi0 = f->phi0;
            }
        };
        k.pfitpw = [this](std::span<const double> h, std::span<const double>, std::span<double>, double& p,
                          double& alfa, double& phi0, double& sd, int, int n, int& ier, PowerStore* powers) {
            note_store(powers, h, n);
            const std::string key = "pw" + std::to_string(ier) + order_tag(p);
            calls.push_back({key, ier, p, alfa, phi0, 0.0, h[0]});
            const FakeFit* f = lookup(key);
            if (!f) {
                ier = 1;
                sd = 1e30;
                return;
            }
            ier = f->status;
            sd = f->sd;
            if (f->status == 0 || f->write_on_failure) {
                alfa = f->alfa;
                phi0 = f->phi0;
            }
        };
        k.pfit12w = [this](std::span<const double> h, std::span<const double>, std::span<double>, double& s12,
                           double& sd, double& phi0, double& a1, double& a2, int, int n, int& ier,
                           PowerStore* powers) {
            note_store(powers, h, n);
            const std::string key = "12w" + std::to_string(ier);
            calls.push_back({key, ier, 0.0, a1, phi0, a2, h[0]});
            const FakeFit* f = lookup(key);
            if (!f) {
                ier = 1;
                sd = 1e30;
                return;
            }
            ier = f->status;
            sd = f->sd;
            if (f->status == 0 || f->write_on_failure) {
                phi0 = f->phi0;
                a1 = f->alfa;
                a2 = f->alfa2;
                s12 = a1 + a2;
            }
        };
        auto robust = [this](const std::string& key, int ier_in, double& p, double& alfa, double& phi0,
                             double& sd, int& ier, bool free_order, double h0) {
            calls.push_back({key, ier_in, p, alfa, phi0, 0.0, h0});
            const FakeFit* f = lookup(key);
            if (!f) {
                ier = 1;
                sd = 1e30;
                return;
            }
            ier = f->status;
            sd = f->sd;
            if (f->status == 0 || f->write_on_failure) {
                if (free_order) p = f->p;
                alfa = f->alfa;
                phi0 = f->phi0;
            }
        };
        k.pfitrob = [this, robust](std::span<const double> h, std::span<const double>, double& p, double& alfa,
                                   double& phi0, double& sd, int, int n, int& ier, int mode, PowerStore* powers) {
            note_store(powers, h, n);
            robust("rob" + std::to_string(mode), ier, p, alfa, phi0, sd, ier, true, h[0]);
        };
        k.pfitprob = [this, robust](std::span<const double> h, std::span<const double>, double& p, double& alfa,
                                    double& phi0, double& sd, int, int n, int& ier, int mode, PowerStore* powers) {
            note_store(powers, h, n);
            robust("prob" + std::to_string(mode) + order_tag(p), ier, p, alfa, phi0, sd, ier, false, h[0]);
        };
        k.pfit12rob = [this](std::span<const double> h, std::span<const double>, double& s12, double& sd,
                             double& phi0, double& a1, double& a2, int, int n, int& ier, int mode,
                             PowerStore* powers) {
            note_store(powers, h, n);
            const std::string key = "12rob" + std::to_string(mode);
            calls.push_back({key, ier, 0.0, a1, phi0, a2, h[0]});
            const FakeFit* f = lookup(key);
            if (!f) {
                ier = 1;
                sd = 1e30;
                return;
            }
            ier = f->status;
            sd = f->sd;
            if (f->status == 0 || f->write_on_failure) {
                phi0 = f->phi0;
                a1 = f->alfa;
                a2 = f->alfa2;
                s12 = a1 + a2;
            }
        };
        return k;
    }
};

// A fresh working directory for the report files of one test; the previous one is restored at the end.
struct ScratchDir {
    std::filesystem::path old_dir;
    std::filesystem::path dir;
    ScratchDir() {
        old_dir = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() / ("velkor_proc_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~ScratchDir() {
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace velkor::testing
