// Output files named after variables. Two variables whose names give the same file name (the same name twice
// in a header, or names that the file-name clean-up makes equal) write the same files, the later variable's
// replacing the earlier's; the programs say so before any output is written. So does velkor for two FIELD
// solutions whose point-file names give the same uncertainty files.
#pragma once

#include <span>
#include <string>

namespace velkor {

struct ua_type;

// One WARNING line on standard output for every variable whose file name an earlier variable already has:
// file_names[i] is the output file of variable i (0-based), names[i] its name as shown to the user. Each
// such variable is paired with the first variable of that file name.
void io_w_shared_name_warnings(std::span<const std::string> file_names, std::span<const std::string> names);

// velkor's run: the per-variable files are the Tecplot data file (INTEGRAL input; the plot and macro files
// are named alike) unless the output format is FILES, and the fit file of every FIELD quantity. With FIELD
// input also one WARNING line for every solution whose uncertainty files an earlier solution (in storage
// order, the order of writing) already has, naming both by point file and row of the master file.
void io_w_shared_name_warnings(const ua_type& ua);

}  // namespace velkor
