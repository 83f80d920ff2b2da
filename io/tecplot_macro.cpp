// The Tecplot macro of an unsteady variable: loads the variable's data file and lays it out as a 3-D plot
// (solutions and reference point as symbols, the fitted surface as a translucent mesh, the error bars as green
// line segments), with the time and value axes scaled to the grid axis.
#include "io/tecplot.h"

#include "io/io.h"
#include "io/io_text.h"
#include "io/output_file.h"
#include "util/fortran_format.h"

#include <climits>
#include <cmath>
#include <limits>
#include <span>

namespace velkor {
namespace {

// The largest value; NaN counts only when every value is NaN. 0 for no values (steady data has no t).
double largest_value(std::span<const double> v) {
    if (v.empty()) return 0.0;
    double m = v[0];
    for (double x : v) m = std::fmax(m, x);
    return m;
}

constexpr const char* lines_1_3 =
    "#!MC 1200\n"
    "# Created by Tecplot 360 build 12.0.0.3116\n"
    "$!NEWLAYOUT \n";

constexpr const char* lines_5_63 =
    "  READDATAOPTION = NEW\n"
    "  RESETSTYLE = YES\n"
    "  INCLUDETEXT = NO\n"
    "  INCLUDEGEOM = NO\n"
    "  INCLUDECUSTOMLABELS = NO\n"
    "  VARLOADMODE = BYPOSITION\n"
    "  ASSIGNSTRANDIDS = YES\n"
    "  INITIALPLOTTYPE = CARTESIAN3D\n"
    "\n"
    "$!FRAMELAYOUT WIDTH = 9.6\n"
    "$!FRAMELAYOUT HEIGHT = 10.8\n"
    "$!FRAMELAYOUT SHOWBORDER = NO\n"
    "$!WORKSPACEVIEW FITALLFRAMES\n"
    "\n"
    "$!FIELDLAYERS SHOWMESH = YES\n"
    "$!FIELDLAYERS SHOWSCATTER = YES\n"
    "$!FIELDLAYERS USETRANSLUCENCY = YES\n"
    "$!FIELDMAP [1,4]  MESH{SHOW = NO}\n"
    "$!FIELDMAP [3]  MESH{COLOR = GREEN}\n"
    "$!FIELDMAP [3]  MESH{LINETHICKNESS = 0.4}\n"
    "$!FIELDMAP [2-3]  SCATTER{SHOW = NO}\n"
    "$!FIELDMAP SCATTER{SYMBOLSHAPE{GEOMSHAPE = SPHERE}}\n"
    "$!FIELDMAP SCATTER{COLOR = RED}\n"
    "$!FIELDMAP SCATTER{FRAMESIZE = 0.8}\n"
    "$!FIELDMAP [4] SCATTER{SYMBOLSHAPE{GEOMSHAPE = CUBE}}\n"
    "$!FIELDMAP [4] SCATTER{COLOR = CUSTOM6}\n"
    "$!FIELDMAP EFFECTS{USETRANSLUCENCY = NO}\n"
    "$!FIELDMAP [2] EFFECTS{USETRANSLUCENCY = YES}\n"
    "$!FIELDMAP [2] EFFECTS{SURFACETRANSLUCENCY = 30}\n"
    "\n"
    "$!THREEDAXIS XDETAIL{SHOWAXIS = YES}\n"
    "$!THREEDAXIS YDETAIL{SHOWAXIS = YES}\n"
    "$!THREEDAXIS ZDETAIL{SHOWAXIS = YES}\n"
    "$!THREEDAXIS XDETAIL{TITLE{OFFSET = 15}}\n"
    "$!THREEDAXIS YDETAIL{TITLE{OFFSET = 15}}\n"
    "$!THREEDAXIS ZDETAIL{TITLE{OFFSET = 25}}\n"
    "$!THREEDAXIS XDETAIL{TITLE{TEXTSHAPE{SIZEUNITS = FRAME}}}\n"
    "$!THREEDAXIS YDETAIL{TITLE{TEXTSHAPE{SIZEUNITS = FRAME}}}\n"
    "$!THREEDAXIS ZDETAIL{TITLE{TEXTSHAPE{SIZEUNITS = FRAME}}}\n"
    "$!THREEDAXIS XDETAIL{TITLE{TEXTSHAPE{HEIGHT = 2.5}}}\n"
    "$!THREEDAXIS YDETAIL{TITLE{TEXTSHAPE{HEIGHT = 2.5}}}\n"
    "$!THREEDAXIS ZDETAIL{TITLE{TEXTSHAPE{HEIGHT = 2.5}}}\n"
    "$!THREEDAXIS XDETAIL{TICKS{SHOWONOPPOSITEEDGE = YES}}\n"
    "$!THREEDAXIS YDETAIL{TICKS{SHOWONOPPOSITEEDGE = YES}}\n"
    "$!THREEDAXIS ZDETAIL{TICKS{SHOWONOPPOSITEEDGE = YES}}\n"
    "$!THREEDAXIS XDETAIL{TICKLABEL{TEXTSHAPE{SIZEUNITS = FRAME}}}\n"
    "$!THREEDAXIS YDETAIL{TICKLABEL{TEXTSHAPE{SIZEUNITS = FRAME}}}\n"
    "$!THREEDAXIS ZDETAIL{TICKLABEL{TEXTSHAPE{SIZEUNITS = FRAME}}}\n"
    "$!THREEDAXIS XDETAIL{TICKLABEL{TEXTSHAPE{HEIGHT = 2}}}\n"
    "$!THREEDAXIS YDETAIL{TICKLABEL{TEXTSHAPE{HEIGHT = 2}}}\n"
    "$!THREEDAXIS ZDETAIL{TICKLABEL{TEXTSHAPE{HEIGHT = 2}}}\n"
    "$!THREEDAXIS ZDETAIL{TITLE{PERCENTALONGLINE = 65}}\n"
    "$!THREEDAXIS FRAMEAXIS{SHOW = NO}\n"
    "\n"
    "$!THREEDAXIS XDETAIL{RANGEMIN = 0}\n"
    "$!THREEDAXIS YDETAIL{RANGEMIN = 0}\n"
    "\n"
    "$!THREEDAXIS AXISMODE = INDEPENDENT\n"
    "$!GLOBALTHREED AXISSCALEFACT{X = 1}\n";

constexpr const char* lines_66_70 =
    "\n"
    "$!VIEW FIT\n"
    "  CONSIDERBLANKING = YES\n"
    "$!VIEW SETMAGNIFICATION\n"
    "  MAGNIFICATION = 1.0\n";

}  // namespace

double macro_scale_factor(double ratio) {
    if (!std::isfinite(ratio) || !(ratio > 0.0)) return 1.0;
    const int e = static_cast<int>(std::floor(std::log10(ratio))) - 1;
    const double s = std::pow(10.0, e);
    const double q = std::ceil(ratio / s);
    if (!(q <= static_cast<double>(INT_MAX))) return 1.0;  // s underflowed to 0 or lost its digits
    const double factor = static_cast<double>(static_cast<int>(q)) * s;
    return std::isfinite(factor) ? factor : 1.0;
}

void io_w_tecplot_macro(const ua_type& ua, int ivar, int& ierr) {
    if (ua.io_option_output == io_output_files || ua.io_option_input == io_input_field) return;

    static const FortranLayout read_dataset = fmt_parse(R"(('$!READDATASET  ''"tec_',A,'" '''))");
    static const FortranLayout y_factor = fmt_parse("('$!GLOBALTHREED AXISSCALEFACT{Y = ',G12.2,'}')");
    static const FortranLayout z_factor = fmt_parse("('$!GLOBALTHREED AXISSCALEFACT{Z = ',G12.2,'}')");

    const int nphi = ua.nphi;
    // Value range of the solutions with their uncertainties; NaN values are passed over.
    double zlo = std::numeric_limits<double>::quiet_NaN();
    double zhi = zlo;
    for (int k = 0; k < nphi; ++k) {
        const double phi = at(ua.phi, nphi, k, ivar);
        const double u = at(ua.uloc, nphi, k, ivar);
        zlo = std::fmin(zlo, phi - u);
        zhi = std::fmax(zhi, phi + u);
    }
    const double hmax = largest_value(ua.h);
    const double tmax = largest_value(ua.t);
    const double T = 1.1 * tmax;

    // Time axis: the time range stretched to the grid range, all times 0 leave it unscaled.
    const double y = std::abs(T) < 1e-10 ? 1.0 : macro_scale_factor((1.1 * hmax) / T);

    // Every tenth grid and time point of the fitted surface (indices 0, 10, …, 90) widens the value range.
    if (has_fitted_form(ua, ivar)) {
        for (int i = 0; i < 100; i += 10) {
            for (int j = 0; j < 100; j += 10) {
                const double phifit = calcfitpoint(ua, ivar, i, j).phifit;
                zlo = std::fmin(zlo, phifit);
                zhi = std::fmax(zhi, phifit);
            }
        }
    }
    // Value axis: the value range stretched to 1.375 times the grid range; a constant value leaves it unscaled.
    const double d = zhi - zlo;
    const double z = std::abs(d) < 1e-10 ? 1.0 : macro_scale_factor((hmax * 1.375) / d);

    std::string out;
    out.reserve(4096);
    out += lines_1_3;
    fmt_append(out, read_dataset, outfilename(ua, ivar, ".dat"));
    out.push_back('\n');
    out += lines_5_63;
    fmt_append(out, y_factor, y);
    out.push_back('\n');
    fmt_append(out, z_factor, z);
    out.push_back('\n');
    out += lines_66_70;

    ierr = write_output_file(tecplot_macro_file_name(ua, ivar), out);
}

}  // namespace velkor
