// The screen report of one steady variable: its solutions, fit status, fitted form and parameters, and the
// uncertainty of the reported solution (or of every fitted solution from it on).
#pragma once

namespace velkor {

struct ua_type;

// Prints the block of variable ivar on standard output as one unit, ending with an empty line.
void io_w_screen(const ua_type& ua, int ivar);

}  // namespace velkor
