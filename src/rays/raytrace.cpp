#include "rays/raytrace.h"

#include <cmath>

namespace rays {
namespace {

constexpr double kRadiansPerDegree = 0.0174532925199433;

struct Vec {
  double x, y, z;
};

double dot(const Vec& p, const Vec& q) { return p.x * q.x + p.y * q.y + p.z * q.z; }

// Mirror image of direction d at a surface of unit normal n.
Vec reflect(const Vec& d, const Vec& n) {
  const double k = 2 * dot(n, d);
  return {d.x - k * n.x, d.y - k * n.y, d.z - k * n.z};
}

// The point of the unperturbed subreflector that serves the design point.
struct SubreflectorPoint {
  Vec p;       // (x_s, y_s, z_s) from the prime focus
  double rho;  // its distance from the axis
};

SubreflectorPoint unperturbed_point(const TraceSystem& s, double r, double phi) {
  const double four_f2 = 4 * s.f * s.f;
  const double cos_theta = (four_f2 - r * r) / (four_f2 + r * r);
  const double sin_theta = r / (r * r / (4 * s.f) + s.f);
  const double rho_s = s.b2 / (s.a + s.c * cos_theta);
  const double rho = rho_s * sin_theta;
  return {{rho * std::cos(phi), rho * std::sin(phi), -rho_s * cos_theta}, rho};
}

// The subreflector normal at the unperturbed point, turned by the y-tilt and
// then by the x-tilt.
Vec tilted_normal(const TraceSystem& s, const SubreflectorPoint& q) {
  const double a2 = s.a * s.a;
  const Vec g{a2 * q.p.x, a2 * q.p.y, -s.b2 * (s.c + q.p.z)};
  const double length = std::sqrt((a2 * q.rho) * (a2 * q.rho) + g.z * g.z);
  const Vec n = length > 1e-8 ? Vec{g.x / length, g.y / length, g.z / length} : Vec{0, 0, -1};
  const double n_y = s.c_y * n.y - s.s_y * n.z;
  const double n_z1 = s.s_y * n.y + s.c_y * n.z;
  const double n_x = s.c_x * n.x - s.s_x * n_z1;
  const double n_z = s.s_x * n.x + s.c_x * n_z1;
  return {n_x, n_y, n_z};
}

// The unperturbed point moved with the subreflector: the y-tilt about the
// x-axis through the prime focus, the x-tilt about the line parallel to y
// through the rotation centre, both applied to the unperturbed point, then the
// offsets.
Vec moved_point(const TraceSystem& s, const Vec& p) {
  double y1 = 0, dz = 0;
  const double r1 = std::sqrt(p.y * p.y + p.z * p.z);
  if (r1 != 0) {
    const double beta1 = std::atan2(p.z, p.y);
    y1 = r1 * std::cos(s.alpha_y + beta1);
    dz = r1 * std::sin(s.alpha_y + beta1) - p.z;
  }
  double x2 = s.x_p, z2 = s.z_p;
  const double r2 = std::sqrt((p.x - s.x_p) * (p.x - s.x_p) + (p.z - s.z_p) * (p.z - s.z_p));
  if (r2 != 0) {
    const double beta2 = std::atan2(p.z - s.z_p, p.x - s.x_p);
    x2 = s.x_p + r2 * std::cos(s.alpha_x + beta2);
    z2 = s.z_p + r2 * std::sin(s.alpha_x + beta2);
  }
  return {x2 + s.dx_s, y1 + s.dy_s, z2 + dz + s.dz_s};
}

// Height of the point where the ray from S along v meets the dish; false when
// the ray passes the paraboloid (negative discriminant). The form of the root
// is chosen by A to avoid cancellation; the other root is taken when the first
// lies behind S.
bool dish_height(const TraceSystem& s, const Vec& S, const Vec& v, double& z) {
  const double P = S.y * v.z - S.z * v.y;
  const double Q = S.x * v.z - S.z * v.x;
  const double A = v.x * v.x + v.y * v.y;
  const double B = 2 * (v.x * Q + v.y * P) - 4 * s.f * v.z * v.z;
  const double C = P * P + Q * Q - (2 * s.f * v.z) * (2 * s.f * v.z);
  const double delta = B * B - 4 * A * C;
  if (delta < 0) return false;
  const double root = std::sqrt(delta);
  if (A > 0.5) {
    z = (-B - root) / (2 * A);
    if ((z - S.z) * v.z < 0) z = (-B + root) / (2 * A);
  } else {
    z = 2 * C / (-B + root);
    if ((z - S.z) * v.z < 0) z = 2 * C / (-B - root);
  }
  return true;
}

// Distance along v from S to the dish point at height z, whose radius is rho_z.
// A steep ray divides by v_z; a flat one finds where it reaches the distance of
// that point from the prime focus. False when that distance is never reached.
bool dish_distance(const Vec& S, const Vec& v, double z, double rho_z, RayResult& out) {
  if (std::abs(v.z) > 0.3) {
    out.t = (z - S.z) / v.z;
    out.negative_distance = out.t < 0;
    return true;
  }
  const double vs = dot(v, S);
  const double square = rho_z * rho_z + z * z + vs * vs - dot(S, S);
  if (square < 0) return false;
  out.t = std::sqrt(square) - vs;
  return true;
}

bool finite(const RayResult& o) {
  return std::isfinite(o.x_d + o.y_d + o.e_x + o.e_y + o.e_z + o.rho_d + o.x_a + o.y_a + o.path);
}

// A ray that does not reach the aperture plane: finite outputs, the feed
// direction kept when it is defined, the distance warning kept.
RayResult not_reaching(const RayResult& partial) {
  RayResult out;
  out.reaches_aperture = false;
  if (std::isfinite(partial.u_x + partial.u_y + partial.u_z)) {
    out.u_x = partial.u_x;
    out.u_y = partial.u_y;
    out.u_z = partial.u_z;
  }
  out.negative_distance = partial.negative_distance;
  if (std::isfinite(partial.t)) out.t = partial.t;
  return out;
}

}  // namespace

TraceSystem trace_system(const params::ParameterTable& p) {
  TraceSystem s;
  s.f = p.par(2);
  s.x_c = p.par(1) + p.par(0) / 2;
  s.dx_s = p.par(10);
  s.dy_s = p.par(11);
  s.dz_s = p.par(12);
  s.alpha_x = p.par(13) * kRadiansPerDegree;
  s.s_x = std::sin(s.alpha_x);
  s.c_x = std::sqrt(1 - s.s_x * s.s_x);
  s.alpha_y = p.par(14) * kRadiansPerDegree;
  s.s_y = std::sin(s.alpha_y);
  s.c_y = std::sqrt(1 - s.s_y * s.s_y);
  s.dx_f = p.par(20);
  s.dy_f = p.par(21);
  s.dz_f = p.par(22);
  s.z_a = p.par(42);
  s.x_p = p.par(50);
  s.z_p = p.par(51);
  s.a = p.par(110);
  s.c = p.par(111);
  s.b2 = (s.c - s.a) * (s.c + s.a);
  return s;
}

SubreflectorHit subreflector_hit(const TraceSystem& s, double r, double phi) {
  const SubreflectorPoint q = unperturbed_point(s, r, phi);
  const Vec n = tilted_normal(s, q);
  const Vec S = moved_point(s, q.p);
  return {S.x, S.y, S.z, n.x, n.y, n.z};
}

RayResult RAYTRACE(const TraceSystem& s, double r, double phi) {
  return RAYTRACE(s, subreflector_hit(s, r, phi));
}

RayResult RAYTRACE(const TraceSystem& s, const SubreflectorHit& hit) {
  RayResult out;
  const Vec n_sub{hit.n_x, hit.n_y, hit.n_z};
  const Vec S{hit.x, hit.y, hit.z};

  // Feed ray from the displaced feed to the moved subreflector point.
  const Vec to_sub{S.x - s.dx_f, S.y - s.dy_f, S.z - (s.dz_f - 2 * s.c)};
  const double d1 = std::sqrt(dot(to_sub, to_sub));
  const Vec u{to_sub.x / d1, to_sub.y / d1, to_sub.z / d1};
  out.u_x = u.x;
  out.u_y = u.y;
  out.u_z = u.z;

  // Reflection at the subreflector and the hit on the dish.
  const Vec v = reflect(u, n_sub);
  double z = 0;
  if (!dish_height(s, S, v, z)) return not_reaching(out);
  const double ff = s.f * (s.f + z);
  const double rho_z = 2 * std::sqrt(ff < 0 ? 0 : ff);
  if (!dish_distance(S, v, z, rho_z, out)) return not_reaching(out);
  out.x_d = S.x + out.t * v.x;
  out.y_d = S.y + out.t * v.y;
  out.rho_d = std::sqrt((out.x_d - s.x_c) * (out.x_d - s.x_c) + out.y_d * out.y_d);

  // Reflection at the dish and the crossing of the aperture plane.
  const double n_length = std::sqrt(rho_z * rho_z + 4 * s.f * s.f);
  const Vec e = reflect(v, {out.x_d / n_length, out.y_d / n_length, -2 * s.f / n_length});
  out.e_x = e.x;
  out.e_y = e.y;
  out.e_z = e.z;
  if (e.z == 0) return not_reaching(out);
  const double t2 = (s.z_a - z) / e.z;
  out.x_a = out.x_d + t2 * e.x - s.x_c;
  out.y_a = out.y_d + t2 * e.y;
  out.path = d1 + out.t + t2;
  return finite(out) ? out : not_reaching(out);
}

RayResult RAYTRACE(const params::ParameterTable& p, double r, double phi) {
  return RAYTRACE(trace_system(p), r, phi);
}

void warn_negative_distance(const RayResult& ray, format::RecordSink& sink) {
  if (ray.negative_distance) sink.list(ray.t, "\t- distance\t!!!!!!");
}

}  // namespace rays
