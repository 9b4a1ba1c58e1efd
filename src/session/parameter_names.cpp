/*
 * Maps parameter numbers to fixed snake_case names and back, for callers that name parameters
 * instead of numbering them. One table holds every pair, and each lookup below is a linear search
 * over it through parameter_names(). A name or number with no entry throws std::out_of_range
 * instead of returning a sentinel. Descriptions come from the parameter display text, with their
 * padding blanks removed.
 */
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "kavrel.h"
#include "params/table_display.h"

namespace kavrel {

namespace {

// Numbers run in rows of five whose last digit is 0 to 4. The settable ones are 0 to 54 and the
// computed ones 60 to 154, matching the ranges Session checks. The array's size is fixed by
// params::kParameterCount.
constexpr std::array<ParameterName, params::kParameterCount> kNames = {{
    // Settable: the design, the offsets, the ray and pattern settings.
    {0, "dish_diameter"},
    {1, "dish_offset"},
    {2, "focal_length"},
    {3, "secondary_rim"},
    {4, "focus_height"},
    {10, "sub_x"},
    {11, "sub_y"},
    {12, "sub_z"},
    {13, "sub_tilt_x"},
    {14, "sub_tilt_y"},
    {20, "feed_x"},
    {21, "feed_y"},
    {22, "feed_z"},
    {23, "feed_tilt_x"},
    {24, "feed_tilt_y"},
    {30, "rays"},
    {31, "nu"},
    {32, "nv"},
    {33, "max_u"},
    {34, "max_v"},
    {40, "wavelength"},
    {41, "taper"},
    {42, "aperture_z"},
    {43, "reference"},
    {44, "pivot"},
    {50, "pivot_x"},
    {51, "pivot_z"},
    {52, "lobe_shift_u"},
    {53, "lobe_shift_v"},
    {54, "lobe_shift_bins"},
    // Computed: dish and subreflector geometry.
    {60, "focal_ratio"},
    {61, "parent_focal_ratio"},
    {62, "dish_long_diameter"},
    {63, "dish_depth"},
    {64, "deepest_point"},
    {70, "dish_angle_vertical"},
    {71, "dish_angle_lateral"},
    {72, "central_ray_angle"},
    {73, "least_focal_angle"},
    {74, "greatest_focal_angle"},
    {80, "sub_size_mid"},
    {81, "sub_size_lateral"},
    {82, "sub_size_vertical"},
    {83, "sub_depth"},
    {84, "sub_rim_distance"},
    {90, "sub_cone_angle"},
    {91, "sub_cone_axis"},
    {92, "aperture_centre_ray"},
    {93, "least_ray_inclination"},
    {94, "greatest_ray_inclination"},
    {100, "f1"},
    {101, "f2"},
    {102, "interfocal_distance"},
    {103, "effective_focal_length"},
    {104, "magnification"},
    {110, "hyperbola_a"},
    {111, "hyperbola_c"},
    {112, "hyperbola_b"},
    {113, "eccentricity"},
    {114, "free_space_taper_ratio"},
    // Computed: beam figures and losses.
    {120, "deviation_u"},
    {121, "deviation_v"},
    {122, "hpbw_u"},
    {123, "hpbw_v"},
    {124, "hpbw_baars"},
    {130, "beam_offset"},
    {131, "feed_angle_x"},
    {132, "feed_angle_y"},
    {133, "feed_peak_x"},
    {134, "feed_peak_y"},
    {140, "loss_aberration"},
    {141, "loss_spillover"},
    {142, "loss_aberration_spillover"},
    {143, "loss_decentering"},
    {144, "loss_total"},
    {150, "path_error_range"},
    {151, "residue_lowest"},
    {152, "residue_highest"},
    {153, "first_side_lobe"},
    {154, "loss_total_reference"},
}};

}  // namespace

std::span<const ParameterName> parameter_names() { return kNames; }

// An exact, case-sensitive match on the whole name. The first entry whose name matches gives the
// number.
int parameter_number(std::string_view name) {
  const std::span<const ParameterName> names = parameter_names();
  const auto it = std::find_if(names.begin(), names.end(),
                               [name](const ParameterName& p) { return p.name == name; });
  if (it == names.end()) throw std::out_of_range("no parameter is named " + std::string(name));
  // Entries store a params::ParamNo, so the plain int is read back through number().
  return it->number.number();
}

namespace {

// Shared by parameter_name and parameter_description. A number with no entry, such as 5 or 155,
// throws std::out_of_range with that number in its message.
const ParameterName& named(int number) {
  const std::span<const ParameterName> names = parameter_names();
  const auto it = std::find_if(names.begin(), names.end(), [number](const ParameterName& p) {
    return p.number.number() == number;
  });
  if (it == names.end()) {
    throw std::out_of_range("there is no parameter No " + std::to_string(number));
  }
  return *it;
}

}  // namespace

std::string_view parameter_name(int number) { return named(number).name; }

// Blanks are trimmed at both ends. An all-blank description ends up empty: find_last_not_of gives
// npos, npos + 1 wraps to 0, and the whole text is erased.
std::string parameter_description(int number) {
  std::string text(params::description(named(number).number));
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

}  // namespace kavrel
