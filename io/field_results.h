// Result files of FIELD input, written back in the field's shape: the fit of every point per field quantity,
// and the uncertainty of every quantity at every point per solution, absolute and in percent.
//
// Variable j of quantity v at point k is j = k·nVariables + v (0-based); the coordinates written in every file
// are those of stored solution 0, the finest.
#pragma once

#include <string>

namespace velkor {

struct ua_type;

// The fit file of quantity v (0 … nVariables−1): fit_data_<case>_<quantity>.dat, cleaned by fixfilename.
std::string fielddata_fit_file_name(const ua_type& ua, int v);

// The uncertainty file of stored solution i (0 … nphi−1): u_<case>_file_<source>, or with percent
// u_Percentage_<case>_file_<source>, <source> the solution's point-file name with "/" written as "_" (no
// cleaning, no extension). Two point-file names can give one source ("a/b_c.dat" and "a_b/c.dat", or one
// file named by two rows): the later solution's files then replace the earlier one's.
std::string fielddata_uncertainty_file_name(const ua_type& ua, int i, bool percent);

// Nothing unless the input is FIELD. Otherwise, per quantity v, fit_data_<case>_<quantity>.dat (the name
// cleaned by fixfilename): x, y, z, phi0, the error constants and the orders of every point; then per
// solution i, with the line "Writing file i of nphi" on standard output, u_<case>_file_<source> and
// u_Percentage_<case>_file_<source> (<source> the solution's point-file name with "/" written as "_"; no
// cleaning, no extension): x, y, z and uloc or uloc_pct of every quantity at every point, under a Tecplot
// header for TEC output and a comment header otherwise. A file that cannot be written is reported and ends
// the call; the files written before it stay. Returns 0, or the error code of that file.
int io_w_fielddata_files(const ua_type& ua);

}  // namespace velkor
