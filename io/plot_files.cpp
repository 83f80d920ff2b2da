#include "io/plot_files.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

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
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return PlotFileState::missing;
    if (st.st_size == 0) return PlotFileState::empty;
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, Closer> file(std::fopen(name.c_str(), "rb"));
    if (!file) return PlotFileState::missing;
    // The file's size now, not at the stat: what is read is what the file holds.
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return PlotFileState::cut_short;
    const long size = std::ftell(file.get());
    if (size <= 0) return size == 0 ? PlotFileState::empty : PlotFileState::cut_short;
    const long most = static_cast<long>(plot_file_tail_size);
    const long start = size > most ? size - most : 0;
    if (std::fseek(file.get(), start, SEEK_SET) != 0) return PlotFileState::cut_short;
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    const std::size_t read = std::fread(tail.data(), 1, tail.size(), file.get());
    tail.resize(read);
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
