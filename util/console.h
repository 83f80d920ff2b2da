// Lines on standard output and standard error, each written whole under one process-wide lock.
//
// Every message, table row and progress line of the programs goes through here, so lines written by the
// threads of the parallel loops never interleave: a line is formatted completely first and then written as
// one unit. Numbers in a line are formatted by the caller with the project's formatter.
#pragma once

#include <string_view>

#include "util/fortran_format.h"

namespace velkor {

// Writes the text and a line feed to standard output (out_line) or standard error (err_line).
void out_line(std::string_view text);
void err_line(std::string_view text);

// Writes text that holds its own line feeds (several lines, or a layout with "/") as one unit.
void out_text(std::string_view text);

// One free-format line of the items (a leading blank, integers I12, doubles G24.15E3, texts unchanged).
template <class... A>
void out_free(const A&... items) {
    out_line(fmt_free(items...));
}
template <class... A>
void err_free(const A&... items) {
    err_line(fmt_free(items...));
}

// One line in a layout.
template <class... A>
void out_fmt(const FortranLayout& layout, const A&... items) {
    out_line(fmt_str(layout, items...));
}

// Flushes standard output and standard error (before an external program starts, or a stop).
void console_flush();

}  // namespace velkor
