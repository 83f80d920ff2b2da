#include "io/gnuplot_run.h"

#include "io/gnuplot.h"
#include "io/io_text.h"
#include "scratch_dir.h"
#include "util/file_channels.h"
#include "util/fortran_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using testing_support::run_in_child;
using testing_support::ScopedWorkdir;
using testing_support::ScratchDir;
using testing_support::slurp;
using testing_support::write_text;

// The argument vectors carry no empty option; the texts are the command lines as a shell would read them.
TEST(GnuplotCommands, ArgumentVectorsAndTexts) {
    struct Case {
        ExternalCommand command;
        std::vector<std::string> argv;
        std::string text;
    };
    const std::vector<Case> cases = {
        {gnuplot_command(io_output_ps), {"gnuplot", "plot_kvr.gplot"}, "gnuplot  plot_kvr.gplot"},
        {gnuplot_command(io_output_png), {"gnuplot", "plot_kvr.gplot"}, "gnuplot  plot_kvr.gplot"},
        {gnuplot_command(io_output_tex), {"gnuplot", "plot_kvr.gplot"}, "gnuplot  plot_kvr.gplot"},
        {gnuplot_command(io_output_win), {"gnuplot", "-persist", "plot_kvr.gplot"}, "gnuplot -persist plot_kvr.gplot"},
        {gnuplot_command(io_output_png, "/usr/share/fonts/msttcorefonts"),
         {"gnuplot", "plot_kvr.gplot"},
         "export GDFONTPATH=/usr/share/fonts/msttcorefonts;gnuplot  plot_kvr.gplot"},
        {epstopdf_command(io_output_tex, "gnu_case_pprime.eps"),
         {"epstopdf", "gnu_case_pprime.eps"},
         "epstopdf gnu_case_pprime.eps"},
        {epstopdf_command(io_output_pdf, "gnu_a; rm -rf x.ps"),
         {"epstopdf", "--autorotate=PageByPage", "gnu_a; rm -rf x.ps"},
         "epstopdf --autorotate=PageByPage gnu_a; rm -rf x.ps"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.command.argv, c.argv) << c.text;
        EXPECT_EQ(c.command.text, c.text);
    }
    EXPECT_EQ(gnuplot_command(io_output_png, "/fonts").fontpath, "/fonts");
    EXPECT_EQ(gnuplot_command(io_output_png).fontpath, "");
}

// The first directory that exists, its name taken literally: a file of that name is no directory, and a
// name with a wildcard matches nothing but itself.
TEST(GnuplotFontpath, FirstExistingDirectory) {
    const ScratchDir dir("gnuplot_run");
    fs::create_directory(dir / "fonts2");
    fs::create_directory(dir / "fontsX");
    write_text(dir / "fonts1", "a file\n");
    const std::string f1 = (dir / "fonts1").string();
    const std::string f2 = (dir / "fonts2").string();
    const std::string wild = (dir / "fonts?").string();
    const std::string missing = (dir / "missing").string();
    struct Case {
        std::vector<std::string_view> dirs;
        std::string result;
    };
    const std::vector<Case> cases = {
        {{f1, f2}, f2},
        {{f2, f1}, f2},
        {{wild, missing}, ""},
        {{missing, f1}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(gnuplot_fontpath(c.dirs), c.result) << c.result;
}

// One steady variable for the runs: name, number of solutions used.
struct Variable {
    std::string name;
    int nresults = 4;
};

ua_type steady_study(int outformat, const std::vector<Variable>& vars) {
    ua_type ua;
    initialize(ua, "2024.11.0");
    ua.CaseName = "case";
    ua.io_option_output = outformat;
    ua.nvar = static_cast<int>(vars.size());
    ua.nphi = 4;
    io_construct(ua);
    for (std::size_t i = 0; i < vars.size(); ++i) {
        ua.VARNAME[i] = vars[i].name;
        ua.nresults[i] = vars[i].nresults;
    }
    return ua;
}

// Runs with stand-in gnuplot and epstopdf programs on a private PATH. The stand-ins log their arguments,
// each in brackets (an empty argument shows as []), and the GDFONTPATH they see. The body runs in a child
// process working in work/; its standard output and error are kept.
class GnuplotRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(work());
        fs::create_directory(bin());
    }

    fs::path work() const { return base_ / "work"; }
    fs::path bin() const { return base_ / "bin"; }

    // A stand-in program that logs its call and then runs `tail` (shell commands without external programs).
    void stub(const std::string& program, const std::string& tail = "") const {
        const fs::path file = bin() / program;
        write_text(file, "#!/bin/sh\n{ printf '%s' " + program +
                             "; for a in \"$@\"; do printf ' [%s]' \"$a\"; done;"
                             " printf ' GDFONTPATH=%s\\n' \"${GDFONTPATH-unset}\"; } >> '" +
                             calls_file().string() + "'\n" + tail);
        fs::permissions(file, fs::perms::owner_all);
    }
    // epstopdf that writes a whole pdf (as short as one can end) beside its input file (the last argument),
    // except for names holding "*", and ends with status 0.
    static constexpr std::string_view converting =
        "for a in \"$@\"; do last=$a; done\n"
        "case \"$last\" in *'*'*) ;; *) printf '%%PDF-1.4\\n%%%%EOF\\n' > \"${last%.*}.pdf\" ;; esac\n";
    void converting_epstopdf() const { stub("epstopdf", std::string(converting)); }

    template <class F>
    int run(F&& body, const std::string& path) const {
        return run_in_child(work(), path, base_ / "out.txt", base_ / "err.txt", [&] {
            ::unsetenv("GDFONTPATH");
            body();
        });
    }
    template <class F>
    int run(F&& body) const {
        return run(body, bin().string());
    }

    fs::path calls_file() const { return base_ / "calls.log"; }
    std::string calls() const { return slurp(calls_file()); }
    std::string out() const { return slurp(base_ / "out.txt"); }
    std::string err() const { return slurp(base_ / "err.txt"); }
    bool exists(const std::string& name) const { return fs::exists(work() / name); }

private:
    ScratchDir base_{"gnuplot_run"};
};

// PS and PNG: one gnuplot call without options; WIN: -persist. No conversion.
TEST_F(GnuplotRun, OneGnuplotCall) {
    stub("gnuplot");
    converting_epstopdf();
    struct Case {
        int outformat;
        std::string calls;
    };
    const std::vector<Case> cases = {
        {io_output_ps, "gnuplot [plot_kvr.gplot] GDFONTPATH=unset\n"},
        {io_output_png, "gnuplot [plot_kvr.gplot] GDFONTPATH=unset\n"},
        {io_output_win, "gnuplot [-persist] [plot_kvr.gplot] GDFONTPATH=unset\n"},
    };
    for (const Case& c : cases) {
        fs::remove(calls_file());
        EXPECT_EQ(run([&] { io_do_gnuplot(steady_study(c.outformat, {{"CD"}, {"CL"}}), GnuplotScript{}); }), 0);
        EXPECT_EQ(calls(), c.calls) << c.outformat;
        EXPECT_EQ(out(), " Running gnuplot...\n");
        EXPECT_EQ(err(), "");
    }
}

// TEX with three variables, one of them left out of the analysis (count 0): every plot is converted, the
// left-out variable's too (its plot shows its data), the label p' as "prime" in the file names. The pdf is
// deleted before each conversion (on a first run it is missing, which filedelete reports) and the eps
// afterwards, once the pdf is there.
TEST_F(GnuplotRun, TexConvertsEveryVariable) {
    stub("gnuplot");
    converting_epstopdf();
    for (const char* f : {"gnu_case_CD.eps", "gnu_case_pprime.eps", "gnu_case_CM.eps"}) write_text(work() / f, "eps");
    EXPECT_EQ(run([] { io_do_gnuplot(steady_study(io_output_tex, {{"CD"}, {"CM", 0}, {"p'"}}), GnuplotScript{}); }), 0);
    EXPECT_EQ(calls(),
              "gnuplot [plot_kvr.gplot] GDFONTPATH=unset\n"
              "epstopdf [gnu_case_CD.eps] GDFONTPATH=unset\n"
              "epstopdf [gnu_case_CM.eps] GDFONTPATH=unset\n"
              "epstopdf [gnu_case_pprime.eps] GDFONTPATH=unset\n");
    EXPECT_EQ(out(),
              " Running gnuplot...\n"
              " Converting eps to pdf for variable CD...\n"
              " Converting eps to pdf for variable CM...\n"
              " Converting eps to pdf for variable p'...\n");
    EXPECT_EQ(err(),
              " Error: cannot open file gnu_case_CD.pdf for deletion\n"
              "        error code            2\n"
              " Error: cannot open file gnu_case_CM.pdf for deletion\n"
              "        error code            2\n"
              " Error: cannot open file gnu_case_pprime.pdf for deletion\n"
              "        error code            2\n");
    for (const char* f : {"gnu_case_CD", "gnu_case_CM", "gnu_case_pprime"}) {
        EXPECT_TRUE(exists(std::string(f) + ".pdf")) << f;
        EXPECT_FALSE(exists(std::string(f) + ".eps")) << f;
    }
}

// PDF: the ps plots with the page-rotation option. A conversion that leaves no pdf keeps its ps, also when
// an old pdf of the variable was there before (it is deleted first) and when another file matches the
// name read as a wildcard pattern (gnu_case_C*.pdf matches gnu_case_CD.pdf); epstopdf ended with status 0,
// so the missing pdf is named and the run is told that an output is missing.
TEST_F(GnuplotRun, PdfKeepsThePsWhenNoPdfAppears) {
    stub("gnuplot");
    converting_epstopdf();
    write_text(work() / "gnu_case_CD.ps", "ps");
    write_text(work() / "gnu_case_C*.ps", "ps");
    write_text(work() / "gnu_case_C*.pdf", "old pdf");
    EXPECT_EQ(run([] {
                  if (io_do_gnuplot(steady_study(io_output_pdf, {{"CD"}, {"C*"}}), GnuplotScript{})) return;
                  console_flush();
                  ::_exit(7);
              }),
              7);
    EXPECT_EQ(calls(),
              "gnuplot [plot_kvr.gplot] GDFONTPATH=unset\n"
              "epstopdf [--autorotate=PageByPage] [gnu_case_CD.ps] GDFONTPATH=unset\n"
              "epstopdf [--autorotate=PageByPage] [gnu_case_C*.ps] GDFONTPATH=unset\n");
    EXPECT_EQ(out(),
              " Running gnuplot...\n"
              " Converting ps to pdf for variable CD...\n"
              " Converting ps to pdf for variable C*...\n"
              " WARNING: plot gnu_case_C*.pdf not made: epstopdf did not write it\n");
    EXPECT_TRUE(exists("gnu_case_CD.pdf"));
    EXPECT_FALSE(exists("gnu_case_CD.ps"));
    EXPECT_FALSE(exists("gnu_case_C*.pdf"));
    EXPECT_TRUE(exists("gnu_case_C*.ps"));
}

// The runs report whether every program ended with status 0 (the child exits with 7 when not); an error
// status does not stop the later runs. Variables whose plots are left out of the script get no conversion.
TEST_F(GnuplotRun, ErrorStatusesAndPlotsLeftOut) {
    struct Case {
        std::string what;
        std::string gnuplot_tail;
        std::string epstopdf_tail;
        int outformat;
        std::vector<int> left_out;
        int status;
        std::string calls;
    };
    const std::string gnuplot_call = "gnuplot [plot_kvr.gplot] GDFONTPATH=unset\n";
    const std::string cd = "epstopdf [gnu_case_CD.eps] GDFONTPATH=unset\n";
    const std::string cl = "epstopdf [gnu_case_CL.eps] GDFONTPATH=unset\n";
    const std::string convert(converting);
    const std::vector<Case> cases = {
        {"all clean", "", convert, io_output_tex, {}, 0, gnuplot_call + cd + cl},
        {"gnuplot status 1", "exit 1\n", convert, io_output_png, {}, 7, gnuplot_call},
        {"gnuplot ended by a signal", "kill -9 $$\n", convert, io_output_png, {}, 7, gnuplot_call},
        {"epstopdf status 1", "", convert + "exit 1\n", io_output_tex, {}, 7, gnuplot_call + cd + cl},
        {"first plot left out", "", convert, io_output_tex, {0}, 0, gnuplot_call + cl},
        {"both plots left out", "", convert, io_output_tex, {0, 1}, 0, gnuplot_call},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(calls_file());
        stub("gnuplot", c.gnuplot_tail);
        stub("epstopdf", c.epstopdf_tail);
        const ua_type ua = steady_study(c.outformat, {{"CD"}, {"CL"}});
        EXPECT_EQ(run([&] {
                      if (io_do_gnuplot(ua, GnuplotScript{}, c.left_out)) return;
                      console_flush();
                      ::_exit(7);
                  }),
                  c.status);
        EXPECT_EQ(calls(), c.calls);
    }
}

// After every gnuplot run, whatever its exit status, each plot file of the script is looked at once (two
// blocks with one file name ask for it twice), for TEX with the eps beside it; one that is not whole gets its
// WARNING line and the run is told that an output is missing, as it is after an error status alone. Plots
// without a block in the script (a variable left out) are not looked for. A picture that is not whole is not
// converted and stays; velkor deletes an earlier run's pdf of it (without a message: it exists), drevane
// deletes nothing. After every epstopdf run, whatever its status, the pdf is looked at; only a run with status
// 0 that left its pdf whole costs the picture (velkor).
TEST_F(GnuplotRun, PlotFilesAreLookedAtAfterEveryRun) {
    // gnuplot's plots: gnu_case_CL.png whole, gnu_case_CD.png empty, gnu_case_CM.png never written; the TeX
    // texts whole, the picture of CD cut short after its showpage, that of CL whole.
    const std::string plots =
        "printf '\\211PNG\\r\\n\\032\\n\\0\\0\\0\\0IEND\\256B`\\202' > gnu_case_CL.png\n"
        ": > gnu_case_CD.png\n"
        "printf '\\\\begingroup\\n\\\\endgroup\\n' > gnu_case_CD.tex\n"
        "printf '\\\\begingroup\\n\\\\endgroup\\n' > gnu_case_CL.tex\n"
        "printf '%%!PS-Adobe-2.0 EPSF-2.0\\nshowpage\\n' > gnu_case_CD.eps\n"
        "printf '%%!PS-Adobe-2.0 EPSF-2.0\\nshowpage\\n%%%%Trailer\\n' > gnu_case_CL.eps\n";
    const std::string convert(converting);
    // epstopdf that leaves an empty pdf, or a pdf cut short.
    const std::string empty_pdf = "for a in \"$@\"; do last=$a; done\n: > \"${last%.*}.pdf\"\n";
    const std::string cut_pdf = "for a in \"$@\"; do last=$a; done\nprintf '%%PDF-1.4\\n' > \"${last%.*}.pdf\"\n";
    const std::vector<IterrPlot> iterr_plots = {{"CD", "case_CD"}, {"CL", "case_CL"}};
    auto velkor = [](int outformat, std::vector<std::string> files, std::vector<Variable> vars) {
        return [=] {
            GnuplotScript script;
            script.plot_files = files;
            return io_do_gnuplot(steady_study(outformat, vars), script);
        };
    };
    struct Case {
        std::string what;
        std::string gnuplot_tail;
        std::string epstopdf_tail;
        std::function<bool()> runs;
        std::string out;
        bool missing;                      // an output is missing: the run ends with status 2
        std::vector<std::string> present;  // files after the run (besides the plots gnuplot made)
        std::vector<std::string> absent;
    };
    const std::string running = " Running gnuplot...\n";
    const std::vector<Case> cases = {
        {"PNG, one file named twice", plots, convert,
         velkor(io_output_png, {"gnu_case_CD.png", "gnu_case_CL.png", "gnu_case_CD.png"}, {{"CD"}}),
         running + " WARNING: plot gnu_case_CD.png not made: gnuplot left it empty\n", true, {}, {}},
        {"PNG, the empty plot left out", plots, convert, velkor(io_output_png, {"gnu_case_CL.png"}, {{"CD"}}), running,
         false, {"gnu_case_CD.pdf"}, {}},
        {"PNG, gnuplot status 1, its plot whole", plots + "exit 1\n", convert,
         velkor(io_output_png, {"gnu_case_CL.png"}, {{"CD"}}), running, true, {}, {}},
        {"PNG, gnuplot status 1, plots empty and missing", plots + "exit 1\n", convert,
         velkor(io_output_png, {"gnu_case_CD.png", "gnu_case_CL.png", "gnu_case_CM.png"}, {{"CD"}}),
         running +
             " WARNING: plot gnu_case_CD.png not made: gnuplot left it empty\n"
             " WARNING: plot gnu_case_CM.png not made: gnuplot did not write it\n",
         true, {}, {}},
        {"PNG, gnuplot ended by a signal, a plot missing", plots + "kill -9 $$\n", convert,
         velkor(io_output_png, {"gnu_case_CM.png"}, {{"CD"}}),
         running + " WARNING: plot gnu_case_CM.png not made: gnuplot did not write it\n", true, {}, {}},
        // The picture cut short is not converted, after status 0 as after status 1; the whole one is.
        {"TEX, a picture cut short", plots, convert, velkor(io_output_tex, {"gnu_case_CD.tex"}, {{"CD"}}),
         running + " WARNING: plot gnu_case_CD.eps not made: gnuplot left it cut short\n", true, {"gnu_case_CD.eps"},
         {"gnu_case_CD.pdf"}},
        {"TEX, gnuplot status 1, a picture cut short", plots + "exit 1\n", convert,
         velkor(io_output_tex, {"gnu_case_CD.tex", "gnu_case_CL.tex"}, {{"CD"}, {"CL"}}),
         running +
             " WARNING: plot gnu_case_CD.eps not made: gnuplot left it cut short\n"
             " Converting eps to pdf for variable CL...\n",
         true, {"gnu_case_CD.eps", "gnu_case_CL.pdf"}, {"gnu_case_CD.pdf", "gnu_case_CL.eps"}},
        // A conversion that ends with an error status costs no picture, though its pdf looks whole.
        {"TEX, epstopdf status 1, its pdf whole", plots, convert + "exit 1\n",
         velkor(io_output_tex, {"gnu_case_CL.tex"}, {{"CL"}}), running + " Converting eps to pdf for variable CL...\n",
         true, {"gnu_case_CL.eps", "gnu_case_CL.pdf"}, {}},
        {"TEX, epstopdf status 1, its pdf empty", plots, empty_pdf + "exit 1\n",
         velkor(io_output_tex, {"gnu_case_CL.tex"}, {{"CL"}}),
         running +
             " Converting eps to pdf for variable CL...\n"
             " WARNING: plot gnu_case_CL.pdf not made: epstopdf left it empty\n",
         true, {"gnu_case_CL.eps"}, {}},
        {"PDF, epstopdf status 0, its pdf cut short",
         "printf '%%!PS-Adobe-2.0\\nshowpage\\n%%%%Trailer\\n%%%%Pages: 1\\n' > gnu_case_CL.ps\n", cut_pdf,
         velkor(io_output_pdf, {"gnu_case_CL.ps"}, {{"CL"}}),
         running +
             " Converting ps to pdf for variable CL...\n"
             " WARNING: plot gnu_case_CL.pdf not made: epstopdf left it cut short\n",
         true, {"gnu_case_CL.ps"}, {}},
        // drevane's conversions: the picture cut short is passed over (no line), the pdf of the other looked at;
        // nothing is deleted.
        {"drevane TEX", plots, cut_pdf,
         [&] {
             GnuplotScript script;
             script.plot_files = {"gnu_case_CD.tex", "gnu_case_CL.tex"};
             return io_do_gnuplot_iterr(io_output_tex, script, iterr_plots);
         },
         running +
             " WARNING: plot gnu_case_CD.eps not made: gnuplot left it cut short\n"
             " Converting eps to pdf for variable CL...\n"
             " WARNING: plot gnu_case_CL.pdf not made: epstopdf left it cut short\n",
         true, {"gnu_case_CD.eps", "gnu_case_CD.pdf", "gnu_case_CL.eps"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(work())) fs::remove_all(e.path());
        fs::remove(calls_file());
        stub("gnuplot", c.gnuplot_tail);
        stub("epstopdf", c.epstopdf_tail);
        write_text(work() / "gnu_case_CD.pdf", "an earlier run's pdf");
        write_text(work() / "gnu_case_CL.pdf", "an earlier run's pdf");
        EXPECT_EQ(run([&] {
                      if (c.runs()) return;
                      console_flush();
                      ::_exit(7);
                  }),
                  c.missing ? 7 : 0);
        EXPECT_EQ(out(), c.out);
        EXPECT_EQ(err(), "");
        for (const std::string& file : c.present) EXPECT_TRUE(exists(file)) << file;
        for (const std::string& file : c.absent) EXPECT_FALSE(exists(file)) << file;
        // A picture that a WARNING line names is not converted.
        if (c.out.find("gnu_case_CD.eps not made") != std::string::npos) {
            EXPECT_EQ(calls().find("[gnu_case_CD.eps]"), std::string::npos) << calls();
        }
    }
}

// TEC, FILES and FIELD input run nothing and print nothing.
TEST_F(GnuplotRun, NothingForFormatsWithoutPlots) {
    stub("gnuplot");
    converting_epstopdf();
    EXPECT_EQ(run([] {
                  io_do_gnuplot(steady_study(io_output_tec, {{"CD"}}), GnuplotScript{});
                  io_do_gnuplot(steady_study(io_output_files, {{"CD"}}), GnuplotScript{});
                  ua_type field = steady_study(io_output_tex, {{"u"}});
                  field.io_option_input = io_input_field;
                  io_do_gnuplot(field, GnuplotScript{});
                  const std::vector<IterrPlot> plots = {{"CD", "hist_CD"}};
                  io_do_gnuplot_iterr(io_output_tec, GnuplotScript{}, plots);
                  io_do_gnuplot_iterr(io_output_files, GnuplotScript{}, plots);
              }),
              0);
    EXPECT_FALSE(fs::exists(calls_file()));
    EXPECT_EQ(out(), "");
}

// A script that could not be written whole starts no program: not gnuplot (which would plot what the script
// holds), and for TEX and PDF no step of the conversion (no line, no deletion of an old pdf). One line says
// so, and the run is told that outputs are missing.
TEST_F(GnuplotRun, NothingRunsOnAScriptThatFailed) {
    stub("gnuplot");
    converting_epstopdf();
    write_text(work() / "gnu_case_CD.pdf", "old pdf");
    const std::string warning = " WARNING: plots not made: the gnuplot script plot_kvr.gplot could not be written\n";
    GnuplotScript failed;
    failed.error = 28;
    const std::vector<IterrPlot> plots = {{"CD", "hist_CD"}};
    struct Case {
        std::string what;
        std::function<bool()> runs;
    };
    const std::vector<Case> cases = {
        {"velkor PNG", [&] { return io_do_gnuplot(steady_study(io_output_png, {{"CD"}}), failed); }},
        {"velkor TEX", [&] { return io_do_gnuplot(steady_study(io_output_tex, {{"CD"}}), failed); }},
        {"velkor PDF", [&] { return io_do_gnuplot(steady_study(io_output_pdf, {{"CD"}}), failed); }},
        {"velkor WIN", [&] { return io_do_gnuplot(steady_study(io_output_win, {{"CD"}}), failed); }},
        {"drevane PNG", [&] { return io_do_gnuplot_iterr(io_output_png, failed, plots); }},
        {"drevane TEX", [&] { return io_do_gnuplot_iterr(io_output_tex, failed, plots); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run([&] {
                      if (c.runs()) return;
                      console_flush();
                      ::_exit(7);
                  }),
                  7);
        EXPECT_EQ(out(), warning);
        EXPECT_EQ(err(), "");
        EXPECT_FALSE(fs::exists(calls_file()));
        EXPECT_EQ(slurp(work() / "gnu_case_CD.pdf"), "old pdf");
    }
}

// A program that runs and fails does not stop the run: the conversions go on (the failure is returned, see
// ErrorStatusesAndPlotsLeftOut). One whose child reports it as not found (exit status 127) ends the run with
// status 124 and a message on standard error.
TEST_F(GnuplotRun, ExitStatusesOfThePrograms) {
    converting_epstopdf();
    stub("gnuplot", "exit 3\n");
    EXPECT_EQ(run([] { io_do_gnuplot(steady_study(io_output_tex, {{"CD"}}), GnuplotScript{}); }), 0);
    EXPECT_EQ(calls(),
              "gnuplot [plot_kvr.gplot] GDFONTPATH=unset\n"
              "epstopdf [gnu_case_CD.eps] GDFONTPATH=unset\n");

    fs::remove(calls_file());
    stub("gnuplot", "exit 127\n");
    EXPECT_EQ(run([] { io_do_gnuplot(steady_study(io_output_tex, {{"CD"}}), GnuplotScript{}); }), 124);
    EXPECT_EQ(calls(), "gnuplot [plot_kvr.gplot] GDFONTPATH=unset\n");
    EXPECT_EQ(out(), " Running gnuplot...\n");
    EXPECT_EQ(err(), " Error: cannot run the command gnuplot  plot_kvr.gplot (exit status 127: not found)\n");
}

// gnuplot that cannot be started (an empty PATH): exit status 124 with the message on standard error, and
// the rows written to the open TeX table before are on disk although the table was never closed.
TEST_F(GnuplotRun, CannotRunKeepsTheTableRows) {
    const std::string rows = "\\begin{tabular}{l}\nCD & 2.5 \\\\\n";
    const int status = run(
        [&] {
            int unit = 0;
            if (channel_open_new("table_case.tex", ChannelMode::write, unit) != 0) std::abort();
            channel_write(unit, rows);
            io_do_gnuplot(steady_study(io_output_png, {{"CD"}}), GnuplotScript{});
        },
        "");
    EXPECT_EQ(status, 124);
    EXPECT_EQ(out(), " Running gnuplot...\n");
    EXPECT_EQ(err(), " Error: cannot run the command gnuplot  plot_kvr.gplot (No such file or directory)\n");
    EXPECT_EQ(slurp(work() / "table_case.tex"), rows);
}

// drevane: gnuplot gets GDFONTPATH from the first font directory that exists, or keeps the inherited one;
// TEX converts gnu_<file root>.eps for every plot without deleting or testing anything, and names the
// variable as it stands on the screen (a/b, whose file root the caller wrote without the "/"). A given font
// path replaces an inherited GDFONTPATH.
TEST_F(GnuplotRun, IterrFontPathAndConversions) {
    stub("gnuplot");
    converting_epstopdf();
    write_text(work() / "gnu_hist_CD.eps", "eps");
    const std::string fontpath = gnuplot_fontpath(gnuplot_font_dirs);
    const std::string seen = fontpath.empty() ? "inherited" : fontpath;
    EXPECT_EQ(run([] {
                  ::setenv("GDFONTPATH", "inherited", 1);
                  const std::vector<IterrPlot> plots = {{"CD", "hist_CD"}, {"p'", "hist_p'"}, {"a/b", "hist_adivb"}};
                  io_do_gnuplot_iterr(io_output_tex, GnuplotScript{}, plots);
              }),
              0);
    EXPECT_EQ(calls(), "gnuplot [plot_kvr.gplot] GDFONTPATH=" + seen +
                           "\n"
                           "epstopdf [gnu_hist_CD.eps] GDFONTPATH=inherited\n"
                           "epstopdf [gnu_hist_p'.eps] GDFONTPATH=inherited\n"
                           "epstopdf [gnu_hist_adivb.eps] GDFONTPATH=inherited\n");
    EXPECT_EQ(out(),
              " Running gnuplot...\n"
              " Converting eps to pdf for variable CD...\n"
              " Converting eps to pdf for variable p'...\n"
              " Converting eps to pdf for variable a/b...\n");
    EXPECT_TRUE(exists("gnu_hist_CD.eps"));
    EXPECT_TRUE(exists("gnu_hist_CD.pdf"));

    fs::remove(calls_file());
    const std::string fonts = (work() / "fonts").string();
    EXPECT_EQ(run([&] {
                  ::setenv("GDFONTPATH", "inherited", 1);
                  run_command(gnuplot_command(io_output_win, fonts));
              }),
              0);
    EXPECT_EQ(calls(), "gnuplot [-persist] [plot_kvr.gplot] GDFONTPATH=" + fonts + "\n");
}

// ---- The real gnuplot ----------------------------------------------------------------------------------

#ifdef VELKOR_GNUPLOT
const fs::path gnuplot_program = VELKOR_GNUPLOT;
#else
const fs::path gnuplot_program;
#endif

bool is_png(const fs::path& file) {
    const std::string bytes = slurp(file);
    return bytes.size() > 1000 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

// One steady variable of the study: its fit (kind 3: phi0 + a1·h + a2·h², else phi0 + a1·h^p), the number
// of solutions used, the reported uncertainty in percent and the reference value (0: none).
struct StudyVariable {
    std::string name;
    int nresults;
    int iconv;
    double phi0, a1, p_or_a2;
    double u_pct;
    double phi_exp;

    double fit(double x) const { return iconv == 3 ? phi0 + a1 * x + p_or_a2 * x * x : phi0 + a1 * std::pow(x, p_or_a2); }
};

// The Tecplot data file of a steady variable, written by hand in the zone order the plot blocks select:
// Data, Unused data (only with solutions left out), Fit (100 points from 0 to 1.1 times the largest step
// size), Error bar (the reported solution), Exp (only with a reference value); one empty line between zones.
void write_steady_tecplot(const ua_type& ua, int ivar, const StudyVariable& v) {
    static const FortranLayout row = fmt_parse("(3(1X,G23.15))");
    static const FortranLayout data_header = fmt_parse("('ZONE T=\"Data\" DATAPACKING=POINT, I=',I5)");
    static const FortranLayout unused_header = fmt_parse("('ZONE T=\"Unused data\" DATAPACKING=POINT, I=',I5)");
    static const FortranLayout bar_header = fmt_parse("(' ZONE T=\"Error bar\" DATAPACKING=POINT, I=',I3)");
    const int n = ua.nresults[static_cast<std::size_t>(ivar)];
    std::string text = "TITLE=\"Uncertainty Analysis, version 2024.11.0. Variable " + v.name + " \"\n";
    text += "VARIABLES= \"h<sub>i</sub>/h<sub>1</sub>\" \"" + v.name + "\" \"U\"\n";
    auto add_row = [&](auto x, double y, double u) {
        fmt_append(text, row, x, y, u);
        text += '\n';
    };
    fmt_append(text, data_header, n);
    text += '\n';
    for (int k = 0; k < n; ++k) add_row(ua.h[k], at(ua.phi, ua.nphi, k, ivar), 0.0);
    text += '\n';
    if (ua.nphi > n) {
        fmt_append(text, unused_header, ua.nphi - n);
        text += '\n';
        for (int k = n; k < ua.nphi; ++k) add_row(ua.h[k], at(ua.phi, ua.nphi, k, ivar), 0.0);
        text += '\n';
    }
    text += " ZONE T=\"Fit\" DATAPACKING=POINT, I= 100\n";
    for (int i = 0; i < 100; ++i) {
        const double x = i * (1.1 * ua.h[static_cast<std::size_t>(ua.nphi - 1)]) * (1.0 / 99.0);
        add_row(x, v.fit(x), 0.0);
    }
    text += '\n';
    fmt_append(text, bar_header, 1);
    text += '\n';
    const int r = ua.iref[static_cast<std::size_t>(ivar)];
    const double phi = at(ua.phi, ua.nphi, r, ivar);
    add_row(ua.h[static_cast<std::size_t>(r)], phi, at(ua.uloc, ua.nphi, r, ivar));
    if (v.phi_exp != 0.0) {
        text += "\n ZONE T=\"Exp\" DATAPACKING=POINT, I= 1\n";
        add_row(std::int32_t{0}, v.phi_exp, 0.0);
    }
    write_text("tec_" + outfilename(ua, ivar, ".dat"), text);
}

// A steady PNG study of the variables through the real gnuplot, run in a child process working in
// base/work: the Tecplot files, the script's header and blocks, and io_do_gnuplot. Returns the child's exit
// status; its standard output and error are in base/out.txt and base/err.txt.
int run_steady_study(const fs::path& base, const std::string& casename, const std::vector<StudyVariable>& vars) {
    const fs::path work = base / "work";
    fs::create_directory(work);
    ua_type ua;
    initialize(ua, "2024.11.0");
    ua.CaseName = casename;
    ua.io_option_output = io_output_png;
    ua.nvar = static_cast<int>(vars.size());
    ua.nphi = 4;
    io_construct(ua);
    ua.h = {1.0, 1.25, 1.6, 2.0};
    for (int i = 0; i < ua.nvar; ++i) {
        const StudyVariable& v = vars[static_cast<std::size_t>(i)];
        const std::size_t s = static_cast<std::size_t>(i);
        ua.VARNAME[s] = v.name;
        ua.nresults[s] = v.nresults;
        ua.iconv[s] = v.iconv;
        ua.phi_exp[s] = v.phi_exp;
        fitpar(ua, i, 0) = v.phi0;
        fitpar(ua, i, 1) = v.a1;
        fitpar(ua, i, 2) = v.p_or_a2;
        for (int k = 0; k < ua.nphi; ++k) {
            // The solutions scatter about the fit by 0.2 %.
            at(ua.phi, ua.nphi, k, i) = v.fit(ua.h[static_cast<std::size_t>(k)]) * (k % 2 == 0 ? 1.002 : 0.998);
        }
        at(ua.uloc_pct, ua.nphi, 0, i) = v.u_pct;
        at(ua.uloc, ua.nphi, 0, i) = std::min(v.u_pct, 10.0) * 0.01 * std::fabs(at(ua.phi, ua.nphi, 0, i));
    }
    const std::string path = gnuplot_program.parent_path().string();
    return run_in_child(work, path, base / "out.txt", base / "err.txt", [&] {
        for (int i = 0; i < ua.nvar; ++i) write_steady_tecplot(ua, i, vars[static_cast<std::size_t>(i)]);
        GnuplotScript script;
        io_w_gnuplot_header(io_output_png, script);
        for (int i = 0; i < ua.nvar; ++i) io_w_gnuplot(ua, script, i);
        io_do_gnuplot(ua, script);
    });
}

// A small steady study through the real gnuplot (PNG): names with a quote, a double quote, backquotes and
// backslashes in the case name and the labels, a variable with an unused solution and a reference value,
// and a two-term fit. gnuplot reports nothing, every plot is a PNG, and no backquoted text ran.
TEST(GnuplotReal, SteadyStudy) {
    if (gnuplot_program.empty()) GTEST_SKIP() << "gnuplot is not installed";
    const ScratchDir base("gnuplot_real");
    const fs::path work = base / "work";
    const std::vector<StudyVariable> vars = {
        {"C_D", 4, 0, 0.0200, 0.0010, 2.0, 2.5, 0.0},
        {"p'", 3, 0, 1.10, -0.05, 0.83, 12.345, 1.08},
        {"C\"L`touch pwned`", 4, 1, 0.50, 0.02, 1.0, 7.5, 0.0},
        {"\\Delta L_\\infty(u)", 4, 3, 2.0, 0.3, -0.1, 1.2e6, 1.9},
    };
    EXPECT_EQ(run_steady_study(base.path(), "case'1", vars), 0);
    EXPECT_EQ(slurp(base / "out.txt"), " Running gnuplot...\n");
    EXPECT_EQ(slurp(base / "err.txt"), "");
    for (const char* png : {"gnu_caseprime1_C_D.png", "gnu_caseprime1_pprime.png",
                            "gnu_caseprime1_C\"L`touch pwned`.png", "gnu_caseprime1_Delta L_infty(u).png"}) {
        EXPECT_TRUE(is_png(work / png)) << png;
    }
    EXPECT_FALSE(fs::exists(work / "pwned"));
}

// Names that begin with one, two and three quotes, one made of quotes only, and an ordinary name after
// them: a label beginning with a doubled quote in single quotes would stop gnuplot at its block, losing
// that plot and every later one. gnuplot reports nothing and makes every plot.
TEST(GnuplotReal, NamesBeginningWithQuotes) {
    if (gnuplot_program.empty()) GTEST_SKIP() << "gnuplot is not installed";
    const ScratchDir base("gnuplot_real");
    const fs::path work = base / "work";
    const std::vector<StudyVariable> vars = {
        {"'CD", 4, 0, 0.0200, 0.0010, 2.0, 2.5, 0.0},
        {"''CD", 3, 0, 1.10, -0.05, 0.83, 12.345, 1.08},
        {"'''C'D", 4, 1, 0.50, 0.02, 1.0, 7.5, 0.0},
        {"''", 4, 3, 2.0, 0.3, -0.1, 1.2e6, 1.9},
        {"CL", 4, 0, 0.50, 0.02, 1.5, 3.0, 0.0},
    };
    EXPECT_EQ(run_steady_study(base.path(), "case", vars), 0);
    EXPECT_EQ(slurp(base / "out.txt"), " Running gnuplot...\n");
    EXPECT_EQ(slurp(base / "err.txt"), "");
    for (const char* png : {"gnu_case_primeCD.png", "gnu_case_primeprimeCD.png",
                            "gnu_case_primeprimeprimeCprimeD.png", "gnu_case_primeprime.png", "gnu_case_CL.png"}) {
        EXPECT_TRUE(is_png(work / png)) << png;
    }
}

// drevane's plots through the real gnuplot: the iterative header and three variables whose labels hold
// "\Delta", "\phi", "L_\infty(u)" and a quote, in the roots of their file names as well.
TEST(GnuplotReal, IterativePlots) {
    if (gnuplot_program.empty()) GTEST_SKIP() << "gnuplot is not installed";
    const ScratchDir base("gnuplot_real");
    const fs::path work = base / "work";
    fs::create_directory(work);
    const std::vector<std::string> names = {"CD", "L_\\infty(u)", "p'"};
    const std::vector<std::string> labels = {"\\Delta\\phi_{CD}", "\\DeltaL_\\infty(u)", "\\Deltap'"};
    const std::vector<std::string> utexts = {" 0.125", "     -", ""};
    const std::string path = gnuplot_program.parent_path().string();
    const int status = run_in_child(work, path, base / "out.txt", base / "err.txt", [&] {
        GnuplotScript script;
        io_w_gnuplot_header(io_output_png, script, {.iterative = true, .ystart = 1e-6, .yend = 1.0});
        for (std::size_t j = 0; j < names.size(); ++j) {
            // The changes per iteration decay from 0.1 by a factor e^(−0.2) per iteration; the fit zone
            // follows the same decay.
            std::string text = fmt_free("variables= \"iteration\" \"" + labels[j] + "\"") + "\n";
            text += " ZONE T=\"Variable" + std::to_string(j + 1) + " \" F=POINT, I=50\n";
            for (int i = 1; i <= 50; ++i) text += fmt_free(i, 0.1 * std::exp(-0.2 * i) * (1.0 + 0.1 * (i % 3))) + "\n";
            text += "\n ZONE T=\"Fit p=-0.200, level 10<sup>-5</sup> \" F=POINT, I= 100\n";
            for (int k = 1; k <= 100; ++k) {
                const double x = 0.01 * (k * 50);
                text += fmt_free(x, 0.1 * std::exp(-0.2 * x)) + "\n";
            }
            write_text("tec_hist_" + names[j] + ".dat", text);
            io_w_gnuplot_iterr(io_output_png, labels[j], "hist_" + names[j], utexts[j], script);
        }
        std::vector<IterrPlot> plots;
        for (const std::string& name : names) plots.push_back({name, "hist_" + name});
        io_do_gnuplot_iterr(io_output_png, script, plots);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(base / "out.txt"), " Running gnuplot...\n");
    EXPECT_EQ(slurp(base / "err.txt"), "");
    for (const std::string& name : names) EXPECT_TRUE(is_png(work / ("gnu_hist_" + name + ".png"))) << name;
}

}  // namespace
}  // namespace velkor
