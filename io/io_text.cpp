#include "io/io_text.h"

#include "io/io.h"
#include "io/platform.h"
#include "util/console.h"
#include "util/file_channels.h"
#include "util/fileio.h"
#include "util/fortran_format.h"
#include "util/text_trim.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace velkor {
namespace {

constexpr std::size_t name_limit = 256;

}  // namespace

std::string clean_line(std::string_view raw, bool keephash) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // The line ends at the earliest comment marker; tabs and leading blanks do not move the markers.
    std::size_t cut = raw.find('!');
    if (!keephash) cut = std::min(cut, raw.find('#'));
    cut = std::min(cut, raw.find("//"));
    if (cut != std::string_view::npos) raw = raw.substr(0, cut);
    // One pass: tabs become blanks, leading blanks go, every run of blanks becomes one, a trailing blank goes.
    std::string out(raw.size(), ' ');
    std::size_t n = 0;
    bool after_blank = true;
    for (const char c : raw) {
        if (c == ' ' || c == '\t') {
            if (!after_blank) out[n++] = ' ';
            after_blank = true;
        } else {
            out[n++] = c;
            after_blank = false;
        }
    }
    if (n > 0 && out[n - 1] == ' ') --n;
    out.resize(n);
    return out;
}

std::string readfileline(int unit, int& status, bool keephash) {
    std::string raw;
    for (;;) {
        status = io_read_text_line(unit, raw);
        if (status != 0) return std::string();
        std::string line = clean_line(raw, keephash);
        if (!line.empty()) return line;
    }
}

bool io_text_file(const std::string& name) {
    static const FortranLayout layout = fmt_parse("(I0)");
    const int line = io_nul_line(name);
    if (line == 0) return true;
    out_free("Error in " + name + ", line " + fmt_str(layout, line) +
             ": NUL byte in a text file");
    return false;
}

void io_w_extra_values_warning(std::string_view file, std::string_view line_kind, int line, std::size_t columns,
                               std::size_t extra) {
    static const FortranLayout layout =
        fmt_parse("(1X,'WARNING: ',A,', ',A,1X,I0,': ',I0,' values for ',I0,A,', the extra values are ignored "
                  "(a decimal comma splits a number; write a decimal point)')");
    // The counts are held within the integers the layout writes; no line of a readable file comes near.
    const auto count = [](std::size_t n) { return static_cast<std::int32_t>(std::min<std::size_t>(n, INT_MAX / 2)); };
    out_fmt(layout, file, line_kind, line, count(columns + extra), count(columns), columns == 1 ? " column" : " columns");
}

std::string extractfirstword(std::string& line) {
    const std::string_view used = trim_right(line);
    std::size_t p = used.find(' ');
    if (p == std::string_view::npos) p = used.size();
    std::string word(trim_right(trim_left(used.substr(0, p))));
    // The line keeps what follows the first blank, left-adjusted.
    const std::string_view rest = p < used.size() ? used.substr(p + 1) : std::string_view{};
    line = std::string(trim_left(rest));
    return word;
}

int countwords(std::string_view line) {
    int n = 0;
    bool in_word = false;
    for (char c : line) {
        if (c == ' ') {
            in_word = false;
        } else if (!in_word) {
            in_word = true;
            ++n;
        }
    }
    return n;
}

std::string removedoublespc(std::string_view text) {
    const std::string_view used = trim_right(text);
    std::string out;
    out.reserve(used.size());
    for (char c : used) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    return out;
}

std::string tabtospc(std::string_view text) {
    std::string out(text.substr(0, std::min<std::size_t>(text.size(), 1024)));
    for (char& c : out) {
        if (c == '\t') c = ' ';
    }
    return std::string(trim_right(out));
}

std::string portfilename(std::string_view name) { return strrep(name, "\\", "/"); }

std::string fixfilename(std::string_view name) {
    std::string r(trim_right(name.substr(0, std::min(name.size(), name_limit))));
    // The backslash goes first, so "<su\b>" becomes "<sub>" and is then removed; "</sub>" goes before the
    // slash, so its slash never becomes "div".
    r = strrep_limited(r, "\\", "", name_limit);
    r = strrep_limited(r, "<sub>", "", name_limit);
    r = strrep_limited(r, "</sub>", "", name_limit);
    r = strrep_limited(r, "'", "prime", name_limit);
    r = strrep_limited(r, "/", "div", name_limit);
    return r;
}

std::string outfilename(const ua_type& ua, int ivar, std::string_view extension) {
    std::string name(trim_right(ua.CaseName));
    name += "_";
    name += trim_right(ua.VARNAME[static_cast<std::size_t>(ivar)]);
    name += trim_right(extension);
    return fixfilename(name.substr(0, std::min(name.size(), name_limit)));
}

}  // namespace velkor
