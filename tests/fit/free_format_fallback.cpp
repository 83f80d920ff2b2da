// Temporary stand-in for the free-format writer while the formatter library is not in this branch:
// integers as I12 and texts unchanged, which is all the fit kernels' guard line needs. Weak, so the real
// writer takes over as soon as it is linked; removed once the formatter is merged.
#include <cstdio>
#include <cstdlib>

#include "util/fortran_format.h"

namespace velkor {

[[gnu::weak]] void fmt_write_free(std::string& out, std::span<const FmtItem> items) {
    out.push_back(' ');
    bool after_number = false;
    for (const auto& it : items) {
        if (it.kind == FmtItem::Kind::integer) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%12d", it.i);
            out += buf;
            after_number = true;
        } else if (it.kind == FmtItem::Kind::text) {
            if (after_number) out.push_back(' ');
            out.append(it.s);
            after_number = false;
        } else {
            std::abort();
        }
    }
}

}  // namespace velkor
