// Classical closed-form estimates for a symmetric reflector antenna, printed
// beside the ray-traced figures: beam width, first side lobe, taper and
// diffraction losses, offset aberrations, Petzval radius, beam deviation rates
// and feed offsets per beam width.
#pragma once

#include "format/format.h"
#include "params/parameter_table.h"

namespace geometry {

// Exponential integral Ei(x) for x < 0, by the classical polynomial (-x <= 1)
// and rational (-x > 1) approximations of E1(-x) = -Ei(x).
double EI(double x);

// Beam deviation factor of a paraboloid of focal ratio a under Gaussian
// illumination with edge taper T dB (positive).
double BDFG(double a, double taper);

// Every value the approximation block prints, with the intermediate values
// from which they are formed.
struct Approximations {
  bool gaussian = false;    // illumination model: Gaussian (parameter 41 < 0) or pedestal
  double tau = 0;           // edge amplitude
  double c_coma = 0;        // illumination coefficient of the coma loss
  double c_ast = 0;         // illumination coefficient of the astigmatic loss
  double taper_loss = 0;    // L_t, fraction
  double b_dish = 0;        // B_1, beam deviation factor of the dish (f/D)
  double b_equivalent = 0;  // B_2, the same for the equivalent paraboloid (F/D)
  // Beam deviation rates, deg per m of displacement or deg per deg of tilt.
  double secondary_translation = 0;   // R_st
  double feed_translation = 0;        // R_ft
  double secondary_about_vertex = 0;  // R_sv
  double secondary_about_focus = 0;   // R_sf
  double primary_translation = 0;     // R_pt
  double secondary_about_pivot = 0;   // R_sp
  double primary_rotation = 0;        // R_pr
  double side_lobe_db = 0;            // S
  double side_lobe_percent = 0;       // P_sl
  double beam_factor = 0;             // k
  double hpbw_rad = 0;                // theta_h
  double hpbw_deg = 0;
  double offset_prime = 0;      // O_p, m per beam width
  double offset_secondary = 0;  // O_s, m per beam width
  double astig_loss = 0;        // L_a, fraction
  double coma_loss = 0;         // L_c, fraction
  double diffraction_loss = 0;  // L_d, percent
  double petzval = 0;           // P, m
};

// Computes the estimates from parameters 00, 02, 20, 21, 40, 41, 51, 80, 100,
// 103, 104 and 111. Nothing is validated: a degenerate table gives non-finite
// values, which the block prints as text, never as digits.
Approximations classical_approximations(const params::ParameterTable& p);

// Writes the approximation block on the report channel (the report file or
// the console).
void FORMULAE(const params::ParameterTable& p, format::RecordSink& channel);

}  // namespace geometry
