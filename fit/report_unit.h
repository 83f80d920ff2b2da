// The one process-wide report channel.
//
// A reporting call opens a ReportSink on its report file after its argument check; the sink collects the
// call's lines and, when the call returns (the sink goes out of scope), appends them to the file in one
// piece under a process-wide mutex. Overlapping reporting calls from several threads or library users
// therefore never interleave. A sink that is off collects nothing and never touches the file system.
// A file that cannot be opened or written is skipped silently: results never depend on the report.
#pragma once

#include <string>
#include <string_view>

namespace velkor {

struct ReportSink {
    std::string file;  // empty: the report is off
    std::string text;  // the lines of this call, each ending in '\n'

    ReportSink() = default;
    ReportSink(std::string_view file_name, bool on);
    ReportSink(const ReportSink&) = delete;
    ReportSink& operator=(const ReportSink&) = delete;
    ReportSink(ReportSink&& other) noexcept;
    ReportSink& operator=(ReportSink&&) = delete;
    ~ReportSink();

    bool on() const { return !file.empty(); }
    // Appends one line (without its newline); an empty view writes an empty line.
    void line(std::string_view s);
};

// Appends the buffered lines to the file now and empties the buffer (the destructor does the same).
void report_flush(ReportSink& sink);

}  // namespace velkor
