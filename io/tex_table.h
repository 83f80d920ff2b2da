// The TeX table table_<case>.tex: a LaTeX tabular environment summarising the results, one block of rows per
// variable (velkor) or one row per variable (drevane's iterative errors).
//
// It is the one output that stays open across calls: the header writer opens it into a TexTable handle, the
// row writers append to it, and io_w_table_end writes the closing lines and closes it. After a failed open
// (reported once, by the header writer) and with SuppressTables every later call is a no-op. The output phase
// calls tex_table_flush before any external program runs and before any stop, so no written row is lost.
#pragma once

#include <string>
#include <string_view>

namespace velkor {

struct ua_type;

// The open table's file channel; move-only. A handle that still holds an open table when it ends closes it
// without closing lines. `error` keeps the first failure of the table's file (its open, a write, the flush
// or the close), so that a run can tell that its table is missing or incomplete.
struct TexTable {
    int unit = -1;      // file channel, -1 when no table is open
    int error = 0;      // 0, or the error code of the first failed open, write or close
    std::string name;   // the table's file name, once an open was tried

    TexTable() = default;
    TexTable(const TexTable&) = delete;
    TexTable& operator=(const TexTable&) = delete;
    TexTable(TexTable&& other) noexcept;
    TexTable& operator=(TexTable&& other) noexcept;
    ~TexTable();
};

bool tex_table_is_open(const TexTable& table);
// Writes the rows written so far to the file now; 0, or the error code of the write (kept in the handle).
// 0 when no table is open.
int tex_table_flush(TexTable& table);
// True when an open of the table failed, or a write, flush or close of it: the table is missing or
// incomplete. False with SuppressTables and for a table written whole.
bool tex_table_failed(const TexTable& table);

// velkor: unless SuppressTables, creates table_<CaseName>.tex and writes its opening lines: the columns
// of the tabular (item, phi0, phi1, U; h and t with all uncertainties; p and q with Showp) and the heading.
// A failed open is reported ("Error opening output file <name>", "Error code = <code>") and leaves the
// handle closed.
void io_w_table_header(const ua_type& ua, TexTable& table);

// velkor: the rows of variable ivar: the reported solution, or with all uncertainties every solution
// (unsteady) or the fitted solutions from the reported one on (steady; the reported one alone when it lies
// outside the fit; all solutions from the reported one on for a variable left out of the analysis); each
// with phi0, the solution, its uncertainty in percent and, with Showp, the observed orders (the marker
// $^{*~1, 2}$ for two-term fits). A variable without an acceptable fit (negative status) or left out of the
// analysis (steady, count 0) shows "--" for phi0, the uncertainty and the orders.
void io_w_table(const ua_type& ua, TexTable& table, int ivar);

// velkor: a rule between the blocks of two variables when all uncertainties are shown (not after the last).
void io_w_table_separator(const ua_type& ua, TexTable& table, int ivar);

// Both programs: unless SuppressTables, the closing rule, with two_term the footnote for the marker, the end
// of the environment; then closes the table. drevane passes a run object that was never initialised. A
// table whose rows could not all be written, or whose close failed, is reported as a failed open is.
void io_w_table_end(const ua_type& ua, TexTable& table, bool two_term);

// drevane: creates table_<name>.tex and writes the opening lines of the iterative-error table (item, error,
// percentage); with changes the error is that of the change per iteration (\Delta\phi_{i}).
void io_w_table_header_iterr(std::string_view name, bool changes, TexTable& table);

// drevane: the row of one variable: its name, the error as nicetex, the percentage text.
void io_w_table_iterr(std::string_view name, double value, std::string_view percentage, TexTable& table);

}  // namespace velkor
