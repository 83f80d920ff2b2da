#include "fit/report_unit.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace velkor {

namespace {
// Serialises every append to every report file of the process.
std::mutex report_mutex;
}  // namespace

ReportSink::ReportSink(std::string_view file_name, bool on) {
    if (on) file.assign(file_name);
}

ReportSink::ReportSink(ReportSink&& other) noexcept
    : file(std::move(other.file)), text(std::move(other.text)) {
    other.file.clear();
    other.text.clear();
}

ReportSink::~ReportSink() { report_flush(*this); }

void ReportSink::line(std::string_view s) {
    if (!on()) return;
    text.append(s);
    text.push_back('\n');
}

void report_flush(ReportSink& sink) {
    if (!sink.on()) return;
    std::lock_guard<std::mutex> lock(report_mutex);
    // Opening creates the file even when the call wrote no line yet, as opening the channel does.
    if (std::FILE* f = std::fopen(sink.file.c_str(), "ab")) {
        if (!sink.text.empty()) std::fwrite(sink.text.data(), 1, sink.text.size(), f);
        std::fclose(f);
    }
    sink.text.clear();
}

}  // namespace velkor
