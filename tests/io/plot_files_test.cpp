#include "io/plot_files.h"

#include "io/gnuplot.h"
#include "io/gnuplot_run.h"
#include "io/io.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using testing_support::run_in_child;
using testing_support::ScratchDir;
using testing_support::slurp;
using testing_support::write_text;

using namespace std::string_literals;

const std::string iend = "\0\0\0\0IEND\xae\x42\x60\x82"s;

// The endings of each kind, and the near misses that a cut or another file leaves.
TEST(PlotFileEnds, EndingsOfEachKind) {
    struct Case {
        std::string name;
        std::string tail;
        bool whole;
    };
    const std::vector<Case> cases = {
        {"a.png", "\x89PNG\r\n\x1a\n"s + iend, true},
        {"a.png", iend, true},
        {"a.png", "\x89PNG\r\n\x1a\n"s + iend.substr(0, 11), false},
        {"a.png", "\x89PNG\r\n\x1a\n"s + iend + "\n", false},
        {"a.png", "\x89PNG\r\n\x1a\n", false},
        {"a.ps", "showpage\n%%Trailer\n%%DocumentFonts: Times-Roman\n%%Pages: 1\n", true},
        {"a.ps", "showpage\n%%Trailer\n%%Pages: 12", true},
        {"a.ps", "showpage\r\n%%Trailer\r\n%%DocumentFonts: Times-Roman\r\n%%Pages: 1\r\n", true},
        {"a.ps", "%%Trailer\n%%Pages: 1\n", true},
        {"a.ps", "showpage\n%%Trailer\n%%DocumentFonts: Times-Roman\n%%Pages: \n", false},
        {"a.ps", "showpage\n%%Trailer\n%%DocumentFonts: Times-Roman\n", false},
        {"a.ps", "showpage\n%%Trailer\n", false},
        {"a.ps", "%!PS-Adobe-2.0\n%%Pages: (atend)\n", false},
        {"a.ps", "%!PS-Adobe-2.0\n%%Pages: 1\n", false},  // a count without the trailer
        {"a.ps", "%%Trailer\nshowpage\n%%Pages: 1\n", false},
        {"a.eps", "grestore\nend\nshowpage\n%%Trailer\n", true},
        {"a.eps", "showpage\n%%Trailer", true},
        {"a.eps", "showpage\n%%Trailer\n%%DocumentFonts: Times-Roman\n%%EOF\n", true},
        {"a.eps", "showpage\n%%Trailer\n%%DocumentFonts: Times-Roman\nend\n", false},
        {"a.eps", "grestore\nend\nshowpage\n", false},
        {"a.eps", "%%Trailer\n", false},
        {"a.tex", "  \\end{picture}%\n\\endgroup\n", true},
        {"a.tex", "\\endgroup", true},
        {"a.tex", "  \\end{picture}%\n", false},
        {"a.tex", "  \\end{picture}%\n\\endgrou", false},
        {"a.tex", "\\endgroup \n", false},
        {"a.pdf", "startxref\n4429\n%%EOF\n", true},
        {"a.pdf", "startxref\n4429\n%%EOF", true},
        {"a.pdf", "startxref\n4429\n%%EOF\r\n", true},
        {"a.pdf", "startxref\n4429\n%%EO", false},
        {"a.pdf", "startxref\n4429\n", false},
        {"a.pdf", "%PDF-1.4\n", false},
        // The kind is the extension of the file name, not of a folder in it.
        {"plots.png/a", "any text", true},
        {"a", "any text", true},
        {"a.png", "", false},
        {"a", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plot_file_ends_whole(c.name, c.tail), c.whole) << c.name << " [" << c.tail << "]";
    }
}

// On disk: a missing name (also a folder or a FIFO of it), an empty file, a file cut short and a whole one,
// also one longer than the tail that is read. The file is opened before it is asked what it is, without
// blocking: a FIFO without a writer, opened for reading in the ordinary way, would hold the run for good.
TEST(PlotFileEnds, FilesOnDisk) {
    const ScratchDir dir("plot_files");
    const std::string pdf_end = "startxref\n4429\n%%EOF\n";
    write_text(dir / "whole.pdf", "%PDF-1.4\n" + std::string(3 * plot_file_tail_size, 'x') + "\n" + pdf_end);
    write_text(dir / "cut.pdf", "%PDF-1.4\n" + std::string(3 * plot_file_tail_size, 'x') + "\n%%EO");
    write_text(dir / "empty.png", "");
    write_text(dir / "whole.png", "\x89PNG\r\n\x1a\n"s + iend);
    fs::create_directory(dir / "folder.png");
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    struct Case {
        std::string name;
        PlotFileState state;
        std::string_view fault;
    };
    const std::vector<Case> cases = {
        {"whole.pdf", PlotFileState::whole, ""},
        {"cut.pdf", PlotFileState::cut_short, "left it cut short"},
        {"empty.png", PlotFileState::empty, "left it empty"},
        {"whole.png", PlotFileState::whole, ""},
        {"folder.png", PlotFileState::missing, "did not write it"},
        {"fifo.png", PlotFileState::missing, "did not write it"},
        {"none.png", PlotFileState::missing, "did not write it"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plot_file_state((dir / c.name).string()), c.state) << c.name;
        EXPECT_EQ(plot_file_fault(c.state), c.fault) << c.name;
    }
}

#ifdef VELKOR_GNUPLOT
const fs::path gnuplot_program = VELKOR_GNUPLOT;
#else
const fs::path gnuplot_program;
#endif
#ifdef VELKOR_EPSTOPDF
const fs::path epstopdf_program = VELKOR_EPSTOPDF;
#else
const fs::path epstopdf_program;
#endif

// The plots of the real programs in every plot format, made with the project's own script header: each is
// whole, and each first part of it, from the empty file to the file without its last byte, is cut short
// (line ends after the last line aside, which a reader does not miss).
TEST(PlotFileEnds, RealPlotsAreWholeAndEveryCutIsFound) {
    if (gnuplot_program.empty()) GTEST_SKIP() << "gnuplot is not installed";
    const ScratchDir dir("plot_files");
    std::string path = gnuplot_program.parent_path().string();
    if (!epstopdf_program.empty()) {
        path += ':';
        path += epstopdf_program.parent_path().string();
    }
    path += ":/usr/bin:/bin";
    std::vector<std::string> plots;
    const int status = run_in_child(dir.path(), path, dir / "out.txt", dir / "err.txt", [&] {
        struct Format {
            int code;
            std::string extension;
        };
        for (const Format& f : {Format{io_output_ps, ".ps"}, Format{io_output_png, ".png"},
                                Format{io_output_tex, ".tex"}}) {
            GnuplotScript script;
            if (io_w_gnuplot_header(f.code, script) != 0) std::exit(3);
            // Two plots a script, as the programs make them: one closes when the next output is set.
            std::string blocks;
            for (const char* name : {"gnu_a", "gnu_b"}) {
                blocks += "set output \"" + std::string(name) + f.extension + "\"\nset xrange [0:*]\n"
                          "plot [0:2] x**2 title 'p=2.0', 1.5 - x title 'U=2.5%'\n";
            }
            write_text(std::string(gnuplot_script_name), slurp(std::string(gnuplot_script_name)) + blocks);
            if (run_command(gnuplot_command(f.code)) != 0) std::exit(4);
            if (f.code == io_output_ps && !epstopdf_program.empty()) {
                if (run_command(epstopdf_command(io_output_pdf, "gnu_a.ps")) != 0) std::exit(5);
            }
            if (f.code == io_output_tex && !epstopdf_program.empty()) {
                if (run_command(epstopdf_command(io_output_tex, "gnu_b.eps")) != 0) std::exit(6);
            }
        }
    });
    ASSERT_EQ(status, 0) << slurp(dir / "err.txt");
    std::vector<std::string> names = {"gnu_a.ps", "gnu_b.ps", "gnu_a.png", "gnu_b.png",
                                      "gnu_a.tex", "gnu_a.eps", "gnu_b.tex", "gnu_b.eps"};
    if (!epstopdf_program.empty()) {
        names.push_back("gnu_a.pdf");
        names.push_back("gnu_b.pdf");
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string bytes = slurp(dir / name);
        ASSERT_GT(bytes.size(), 100u);
        EXPECT_EQ(plot_file_state((dir / name).string()), PlotFileState::whole);
        std::size_t kept = bytes.size();
        while (kept > 0 && (bytes[kept - 1] == '\n' || bytes[kept - 1] == '\r')) --kept;
        for (std::size_t size = 0; size < kept; ++size) {
            const std::size_t start = size > plot_file_tail_size ? size - plot_file_tail_size : 0;
            if (plot_file_ends_whole(name, std::string_view(bytes).substr(start, size - start))) {
                ADD_FAILURE() << "the first " << size << " of " << bytes.size() << " bytes end as a whole file";
                break;
            }
        }
    }
}

}  // namespace
}  // namespace velkor
