#include "io/plot_files.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor {
namespace {

std::string_view extension_of(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return {};
    return name.substr(dot);
}

// The text without the line ends after its last line.
std::string_view without_final_line_ends(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Splits off the last line of `text` (which has no final line end): returns it, and leaves in `text` what
// stands before it, without the line end between them. An empty result with `text` empty: no more lines.
std::string_view pop_last_line(std::string_view& text) {
    const std::size_t end = text.find_last_of('\n');
    if (end == std::string_view::npos) {
        const std::string_view line = text;
        text = {};
        return line;
    }
    std::string_view line = text.substr(end + 1);
    text = text.substr(0, end);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool digits_only(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    }
    return true;
}

bool png_ends_whole(std::string_view tail) {
    // The IEND chunk: data length 0, type "IEND", and the CRC of the type.
    static constexpr std::string_view iend("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return tail.ends_with(iend);
}

// Walks back from the end of `text` over "%%" comment lines to the line "%%Trailer"; true when it is found,
// `text` then holding what stands before it.
bool trailer_found(std::string_view& text) {
    while (!text.empty()) {
        const std::string_view line = pop_last_line(text);
        if (line == "%%Trailer") return true;
        if (!line.starts_with("%%")) return false;
    }
    return false;
}

bool postscript_ends_whole(std::string_view tail) {
    std::string_view text = without_final_line_ends(tail);
    const std::string_view last = pop_last_line(text);
    // "%%Pages: (atend)" in the header is no end: only the trailer gives the count.
    if (!last.starts_with("%%Pages: ") || !digits_only(last.substr(9))) return false;
    return trailer_found(text);
}

bool eps_ends_whole(std::string_view tail) {
    std::string_view text = without_final_line_ends(tail);
    return trailer_found(text) && pop_last_line(text) == "showpage";
}

bool last_line_is(std::string_view tail, std::string_view line) {
    std::string_view text = without_final_line_ends(tail);
    return pop_last_line(text) == line;
}

}  // namespace

bool plot_file_ends_whole(std::string_view name, std::string_view tail) {
    if (tail.empty()) return false;
    const std::string_view extension = extension_of(name);
    if (extension == ".png") return png_ends_whole(tail);
    if (extension == ".ps") return postscript_ends_whole(tail);
    if (extension == ".eps") return eps_ends_whole(tail);
    if (extension == ".tex") return last_line_is(tail, "\\endgroup");
    if (extension == ".pdf") return last_line_is(tail, "%%EOF");
    return true;
}

PlotFileState plot_file_state(const std::string& name) {
    // Opened first and then asked what it is, without blocking: a FIFO or a device put in the plot's place
    // must not hold the run, and what is looked at is the file that is read.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return PlotFileState::missing;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return PlotFileState::missing;
    if (st.st_size == 0) return PlotFileState::empty;
    const off_t most = static_cast<off_t>(plot_file_tail_size);
    const off_t start = st.st_size > most ? st.st_size - most : 0;
    std::string tail(static_cast<std::size_t>(st.st_size - start), '\0');
    std::size_t got = 0;
    while (got < tail.size()) {
        const ssize_t n = ::pread(fd, tail.data() + got, tail.size() - got, start + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // A file that shrank since fstat, or could not be read to its end, does not end whole.
    if (got < tail.size()) return PlotFileState::cut_short;
    return plot_file_ends_whole(name, tail) ? PlotFileState::whole : PlotFileState::cut_short;
}

std::string_view plot_file_fault(PlotFileState state) {
    switch (state) {
        case PlotFileState::missing: return "did not write it";
        case PlotFileState::empty: return "left it empty";
        case PlotFileState::cut_short: return "left it cut short";
        case PlotFileState::whole: break;
    }
    return "";
}

}  // namespace velkor
