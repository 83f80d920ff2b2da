/*
 * Fixed platform texts for the start-up lines, a blank-aware search-and-replace that the io
 * helpers build on, file deletion with error lines on standard error, and the elapsed-time line.
 * strrep is strrep_limited with a limit of twice the text's length; showduration without an end
 * time reads the steady clock and formats through duration_line.
 */
#include "io/platform.h"

#include "util/console.h"
#include "util/fortran_format.h"
#include "util/text_trim.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace velkor {
namespace {

// Length of a text without its trailing blanks, or its full length when it is all blanks.
std::size_t significant_length(std::string_view s) {
    const std::size_t n = trim_right(s).size();
    return n == 0 ? s.size() : n;
}

}  // namespace

int get_operating_system() { return 2; }

std::string get_compiler_name() {
#if defined(__GNUC__) && !defined(__clang__)
    static const FortranLayout version_layout = fmt_parse("(I0)");
    // GCC 12.2.0 gives 12*10000 + 2*100 + 0 = 120200.
    const int version = __GNUC__ * 10000 + __GNUC_MINOR__ * 100 + __GNUC_PATCHLEVEL__;
    return "GNU C++, version " + fmt_str(version_layout, version);
#else
    return "Unknown";
#endif
}

std::string get_platform() { return "64 bit"; }

std::string get_configuration() { return "Release"; }

std::string platform_lines() {
    static const FortranLayout platform_line = fmt_parse("(A,' (',A,TR1,A,')')");
    static const FortranLayout compiler_line = fmt_parse("(A,/)");
    std::string text = fmt_str(platform_line, get_operating_system() == 1 ? "Windows version" : "Linux version",
                               get_platform(), get_configuration());
    text += '\n';
    text += fmt_str(compiler_line, "Compiler: " + get_compiler_name());
    text += '\n';
    return text;
}

std::string strrep_limited(std::string_view text, std::string_view old_text, std::string_view new_text,
                           std::size_t limit) {
    const std::size_t used = trim_right(text).size();
    // A blank or empty text gives an empty result before old_text is looked at.
    if (used == 0) return std::string();
    if (old_text.empty()) {
        std::string out(trim_right(text.substr(0, std::min(text.size(), limit))));
        return out;
    }
    // The search uses old_text at full length, but the read position advances only past its
    // significant part: old "ab  " found at 3 moves i to 5, so the blanks matched in text are kept
    // for the next search.
    const std::size_t lo = significant_length(old_text);
    const std::string_view replacement = new_text.substr(0, significant_length(new_text));
    std::string out;
    out.reserve(std::min(limit, text.size() + 16));
    std::size_t i = 0;
    while (i < used) {
        // Searching only the used prefix keeps trailing blanks of text from matching; they are
        // appended when no hit remains and dropped by the final trim.
        const std::size_t hit = text.substr(0, used).find(old_text, i);
        if (hit == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, hit - i));
        out.append(replacement);
        i = hit + lo;
        // The loop stops once the limit is reached, and the cut below trims any overshoot of the
        // last replacement.
        if (out.size() >= limit) break;
    }
    if (out.size() > limit) out.resize(limit);
    return std::string(trim_right(out));
}

std::string strrep(std::string_view text, std::string_view old_text, std::string_view new_text) {
    // For an empty text the limit is 0, but the empty-text return in strrep_limited comes first.
    return strrep_limited(text, old_text, new_text, 2 * text.size());
}

void filedelete(std::string_view name) {
    const std::string path(trim_right(name));
    // Opened for writing as an existing file (no create, no truncate): a file that may not be written is
    // not deleted either.
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) {
        // errno is saved at once, before any other call.
        const int code = errno;
        err_free("Error: cannot open file " + path + " for deletion");
        err_free("       error code ", code);
        return;
    }
    ::close(fd);
    if (::unlink(path.c_str()) != 0) {
        const int code = errno;
        err_free("Error: cannot delete file " + path);
        err_free("       error code ", code);
    }
}

std::string duration_line(double seconds) {
    static const FortranLayout hours = fmt_parse("('Analysis took ',F5.2,' hours')");
    static const FortranLayout minutes = fmt_parse("('Analysis took ',F5.2,' minutes')");
    static const FortranLayout secs = fmt_parse("('Analysis took ',F5.2,' seconds')");
    // The comparisons are strict: exactly 60 s prints as 60.00 seconds, 90 s as 1.50 minutes.
    if (seconds > 3600.0) return fmt_str(hours, seconds / 3600.0);
    if (seconds > 60.0) return fmt_str(minutes, seconds / 60.0);
    return fmt_str(secs, seconds);
}

void showduration(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - start).count();
    out_line(duration_line(seconds));
}

void showduration(std::chrono::steady_clock::time_point start) {
    showduration(start, std::chrono::steady_clock::now());
}

}  // namespace velkor
