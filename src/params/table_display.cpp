/*
 * Holds the fixed texts and defaults of the console parameter tables, all built at compile time,
 * and writes the settable and computed tables through one layout each. pad fixes every header at
 * 40 characters and every description at 49, and the build fails when a text is longer. Each show
 * function builds a flat item list whose order must follow its layout group by group: the header,
 * the row number, then the row's values.
 */
#include "params/table_display.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace params {

namespace {

// A fixed-length text: the given characters, then blanks.
template <std::size_t N>
struct FixedText {
  std::array<char, N> chars{};
  // The view covers all N characters, trailing blanks included, so every entry prints at the same
  // width.
  constexpr std::string_view view() const { return {chars.data(), N}; }
};

template <std::size_t N>
consteval FixedText<N> pad(std::string_view text) {
  // Throwing inside a consteval function makes the initialiser fail to compile, so a text longer
  // than its field never reaches run time.
  if (text.size() > N) throw std::length_error("text longer than its field");
  FixedText<N> out;
  for (std::size_t i = 0; i < N; ++i) out.chars[i] = i < text.size() ? text[i] : ' ';
  return out;
}

// One header per table row, 0 to 15, indexed by the row number.
constexpr std::array<FixedText<40>, kRowCount> kRowHeaders = {
    pad<40>("Cassegrain: D,X_min,f,Xs_max,h2   [m]"),
    pad<40>("Subreflector: x,y,z,  tx, ty  [m,deg]"),
    pad<40>("Feed offsets: x,y,z, Dtx,Dty  [m,deg]"),
    pad<40>("Ray-tracing: N/R.NxNy,Nu,Nv,maxU,maxV"),
    pad<40>("Wavel,Taper,zAprt,pltD,pivot [m,dB,-]"),
    pad<40>("    Reserved for other param's/filenames"),
    pad<40>("Main dish: f/D,f/Dp, D2, G,coordG [m]"),
    pad<40>(" angles: t_V,t_H, t_0, t_1, t_2 [deg]"),
    pad<40>("Subreflector: Dc,Dm,Ds2,Gs,Xs_min [m]"),
    pad<40>(" feed angles: t_VH,t_c,_0,_1,_2 [deg]"),
    pad<40>("Cassegrain: f1, f2, fs, F,   M  [m,-]"),
    pad<40>("Hyperbola: a,c,b,e,  FSAmpRatio [m,-]"),
    pad<40>("Beam: t_u,t_v,     HPBW_u,_v,_0 [deg]"),
    pad<40>("  Squint, phi_X,Y, apert_X,Y  [deg,m]"),
    pad<40>("Loss: Aberr,Spill,A&S,IllDec,Totl [%]"),
    pad<40>("  pathR,ComaLow,-Hi,1stLob,Totl'[m,%]"),
};

// Descriptions in table index order (parameter 00 first, 154 last).
constexpr std::array<FixedText<49>, kParameterCount> kDescriptions = {
    pad<49>(" main dish diameter as projected onto aperture, m"),
    pad<49>(" smallest dish rim to paraboloid axis distance, m"),
    pad<49>(" paraboloid focal length, m"),
    pad<49>(" largest secondary rim to axis distance, m"),
    pad<49>(" height of secondary focus above dish vertex, m"),
    pad<49>(" lateral offset of subreflector along x-axis, m"),
    pad<49>(" lateral offset of subreflector along y-axis, m"),
    pad<49>(" offset of subreflector along z-axis, m"),
    pad<49>(" subreflector tilt toward +ve x direction, deg"),
    pad<49>(" subreflector tilt toward +ve y direction, deg"),
    pad<49>(" lateral offset of feed along x-axis, m"),
    pad<49>(" lateral offset of feed along y-axis, m"),
    pad<49>(" offset of feed along z-axis, m"),
    pad<49>(" feed pattern tilt toward +ve x direction, deg"),
    pad<49>(" feed pattern tilt toward +ve y direction, deg"),
    pad<49>(" No of rays/dish radius + No Feeds X/100+Y/10000"),
    pad<49>(" No of discrete spatial frequencies in u"),
    pad<49>(" No of discrete spatial frequencies in v"),
    pad<49>(" +/- range of patterns in u-spacial frequency"),
    pad<49>(" +/- range of patterns in v-spacial frequency"),
    pad<49>(" observing wavelength, m"),
    pad<49>(" signed feed illumination taper at dish edge, dB"),
    pad<49>(" z-coordinate of assumed aperture plane, m"),
    pad<49>(" reference pattern index; <0 for phaseless rays"),
    pad<49>(" rotation center: -1/0/1 = user/focus/vertex"),
    pad<49>(" x-coordinate of secondary rotation center, m"),
    pad<49>(" z-coordinate of secondary rotation center, m"),
    pad<49>(" main lobe shift in u wrt central ray"),
    pad<49>(" main lobe shift in v wrt central ray"),
    pad<49>(" main lobe shift in bins wrt central ray"),
    pad<49>(" dish focal ratio: f/D"),
    pad<49>(" F# of parent paraboloid: f/D_parent"),
    pad<49>(" elliptical dish longer diameter, m"),
    pad<49>(" dish largest depth, m"),
    pad<49>(" deepest point coordinate wrt dish x-edge, m"),
    pad<49>(" dish subtended angle in vertical plane, deg"),
    pad<49>(" dish lateral or horizontal subtended angle, deg"),
    pad<49>(" central ray prime-focal angle wrt \"-z\"-axis, deg"),
    pad<49>(" least x of dish focal angle wrt \"-z\"-axis, deg"),
    pad<49>(" greatest dish x focal angle wrt \"-z\"-axis, deg"),
    pad<49>(" subreflector size at mid of longest diameter, m"),
    pad<49>(" lateral secondary size where dish is widest, m"),
    pad<49>(" vertical subreflector size (longest diameter), m"),
    pad<49>(" depth of subreflector at its (longit.) center, m"),
    pad<49>(" subreflector rim to z-axis (least) distance, m"),
    pad<49>(" secondary opening cone (subtended) angle, deg"),
    pad<49>(" z-axis to subreflector opening cone axis, deg"),
    pad<49>(" z-axis to ray that reaches aperture center, deg"),
    pad<49>(" smallest inclination of rays to z-axis, deg"),
    pad<49>(" largest inclination of rays to z-axis, deg"),
    pad<49>(" parent hyperboloid vertex to prime focus, m"),
    pad<49>(" parent hyperboloid vertex to secondary focus, m"),
    pad<49>(" interfocal distance (2c = f1 + f2), m"),
    pad<49>(" telescope effective focal length (Mf), m"),
    pad<49>(" telescope magnification (f2/f1)"),
    pad<49>(" a-constant of canonical equation of hyperbola, m"),
    pad<49>(" c = (f1+f2)/2 = fs/2,     c^2 = a^2+b^2,       m"),
    pad<49>(" b-constant of canonical equation of hyperbola, m"),
    pad<49>(" eccentricity of parent hyperboloid (e=c/a)"),
    pad<49>(" amplitude ratio (rim/maximum) due to f-s taper"),
    pad<49>(" vertical downward beam deviation (u-dim'n), deg"),
    pad<49>(" lateral leftward beam deviation (v-dimen'n), deg"),
    pad<49>(" vertical half power beam width (ray-trace), deg"),
    pad<49>(" lateral half power beam width (ray-trace), deg"),
    pad<49>(" beamwidth calculated from Baars formula, deg"),
    pad<49>(" absolute value of main beam offset, deg"),
    pad<49>(" feed pattern inclination to yz plane, deg"),
    pad<49>(" feed pattern inclination to xz plane, deg"),
    pad<49>(" aperture x-coordinate of feed pattern maximum, m"),
    pad<49>(" aperture y-coordinate of feed pattern maximum, m"),
    pad<49>(" aberration (coma & astigmatism) loss of gain, %"),
    pad<49>(" loss of gain due to increased spillover, %"),
    pad<49>(" loss of gain due to aberration and spillover, %"),
    pad<49>(" loss due to decentered illumination, %"),
    pad<49>(" aberration, spillover & decentering combined, %"),
    pad<49>(" range of ray path errors: focus to aperture, m"),
    pad<49>(" lowest difference in patterns due to offsets, %"),
    pad<49>(" highest difference in patterns due to offsets, %"),
    pad<49>(" first side lobe power level (+ve u-axis only), %"),
    pad<49>(" aberration, spillover & decentering combined, %"),
};

// Defaults of parameters 00 to 44 by index; parameter 42 (index 22) is
// computed at start-up instead.
constexpr std::array<double, 25> kDefaults = {
    80.0, 10.0, 63.0, 10.0, 0.0,   // dish and secondary
    0.0,  0.0,  0.0,  0.0,  0.0,   // subreflector offsets
    0.0,  0.0,  0.0,  0.0,  0.0,   // feed offsets
    20.0, 24.0, 24.0, 2.5,  2.5,   // ray tracing and pattern grid
    0.06, 12.0, 0.0,  2.0,  1.0};  // wavelength, taper, (42), reference, pivot
// Index 22, which load_defaults skips.
constexpr int kApertureHeightIndex = ParamNo(42).index();

// The title, the heading text at column 41, then '#' headings for columns 1 to 4. Rows 0 to 2
// print five values at three decimals. Row 3 prints parameter 30 with four decimals, the two grid
// counts as whole numbers and then the two ranges. Row 4 prints three values, then the reference
// index and the pivot as whole numbers. Row 5 has no group, so it is not shown.
constexpr std::string_view kSettableLayout =
    "(A,T41,A,4(6X,'#',I1),/,1X,3(A39,I1,5F8.3),(A39,I1,F9.4,2(F5.0,2X),1X,2F8.3),"
    "(A39,I1,3F8.3,F5.0,F8.0))";
// A first line holds the five values at indices 25 to 29 after the title, then ten row groups
// follow for rows 6 to 15, each with a two-digit row number and mostly four decimals.
constexpr std::string_view kComputedLayout =
    "(7X,A,T43,F7.3,4F8.3,(A38,I2,2F8.4,3F8.3),(A38,I2,5F8.3),2(A38,I2,5F8.4),"
    "(A38,I2,3F8.4,F8.3,F8.4),4(A38,I2,5F8.4),(A38,I2,4F8.4,F7.3))";

// The header, the row number and the five values of row R.
void add_row(std::vector<format::Item>& items, const ParameterTable& p, int row) {
  // row_header's at() throws std::out_of_range for a row outside 0 to 15.
  items.emplace_back(row_header(row));
  items.emplace_back(row);
  // The values of row R are indices 5R to 5R + 4, that is, parameters 10R to 10R + 4.
  for (int c = 0; c < 5; ++c) items.emplace_back(p[5 * row + c]);
}

}  // namespace

void load_defaults(ParameterTable& p) {
  // Only indices 0 to 24 (parameters 00 to 44) get defaults; the rest of the table keeps its
  // values.
  for (int i = 0; i < static_cast<int>(kDefaults.size()); ++i) {
    // Parameter 42 is left unchanged because start-up computes it.
    if (i != kApertureHeightIndex) p[i] = kDefaults[static_cast<std::size_t>(i)];
  }
}

std::string_view row_header(int row) {
  return kRowHeaders.at(static_cast<std::size_t>(row)).view();
}

std::string_view description(ParamNo number) {
  // ParamNo keeps its index within 0 to 79, so no bounds check is made here.
  return kDescriptions[static_cast<std::size_t>(number.index())].view();
}

void show_settable(const ParameterTable& p, format::RecordSink& console) {
  // The title and the heading text, then the numbers 1 to 4, which the layout prints after '#' as
  // column headings.
  std::vector<format::Item> items = {
      std::string_view("        SETTABLE parameters"), std::string_view("#     #0"), 1, 2, 3, 4};
  // Only rows 0 to 4 are shown, matching the layout's five row groups.
  for (int row = 0; row < 5; ++row) add_row(items, p, row);
  console.write_items(kSettableLayout, items);
}

void show_computed(const ParameterTable& p, format::RecordSink& console) {
  std::vector<format::Item> items = {std::string_view(" COMPUTED param's  & x,z_piv,du,v,N")};
  // Indices 25 to 29 are parameters 50 to 54 (the rotation centre's x and z and the main lobe
  // shifts), printed on the title line.
  for (int c = 0; c < 5; ++c) items.emplace_back(p[25 + c]);
  // Rows 6 to 15, each filling the next row group of the layout in turn.
  for (int row = 6; row < kRowCount; ++row) add_row(items, p, row);
  console.write_items(kComputedLayout, items);
}

}  // namespace params
