/* The sampled section motion laws: simple sine (law 3), inclined sine (law 5), modified
 * sine (law 7), harmonic combination (law 8) and the modified acceleration trapezoid
 * (law 6) rest to rest (M = 0) and with a reversal at the end or the start (M = 2, 8). The samples are stored as REAL before they are joined.
 * Beyond the laws' rules taken literally (judged sound, see docs/ARCHITECTURE.md): the
 * reversal's share computed from the end acceleration of law 6 (M = 2, 8) must lie
 * between 2^-23 and 0.9999999 (29289), as for the other laws with a computed share, and
 * a section whose breakpoints fall on one master position is refused (29289), so that
 * every accepted cam's ends advance. */
#include "mc_cam_laws.h"

#include <math.h>

#include "orv10/mc/mc_errors.h"

#define MC_PI 3.14159265358979323846

typedef struct McLawArgs {
  double lambda, e, f;
  double v, A, B, D0; /* harmonic combination */
  int mirrored;
} McLawArgs;

typedef void (*McLawFn)(double x, const McLawArgs* k, double* y, double* yp, double* ypp);

static void simpleSine(double x, const McLawArgs* k, double* y, double* yp, double* ypp) {
  const double l = k->lambda;
  if (x < l) {
    double t = MC_PI * x / (2.0 * l);
    *y = l * (1.0 - cos(t));
    *yp = (MC_PI / 2.0) * sin(t);
    *ypp = (MC_PI * MC_PI / (4.0 * l)) * cos(t);
  } else {
    double phi = MC_PI * (x - l) / (2.0 * (1.0 - l));
    *y = l + (1.0 - l) * sin(phi);
    *yp = (MC_PI / 2.0) * cos(phi);
    *ypp = -(MC_PI * MC_PI / (4.0 * (1.0 - l))) * sin(phi);
  }
}

static void inclinedSine(double x, const McLawArgs* k, double* y, double* yp, double* ypp) {
  const double l = k->lambda;
  if (x < l) {
    double t = MC_PI * x / l;
    *y = x - (l / MC_PI) * sin(t);
    *yp = 1.0 - cos(t);
    *ypp = (MC_PI / l) * sin(t);
  } else {
    double phi = MC_PI * (x - l) / (1.0 - l);
    *y = x + ((1.0 - l) / MC_PI) * sin(phi);
    *yp = 1.0 + cos(phi);
    *ypp = -(MC_PI / (1.0 - l)) * sin(phi);
  }
}

/* Modified sine: starts with velocity e, ends with velocity f, both without acceleration. */
static void modifiedSine(double x, const McLawArgs* k, double* y, double* yp, double* ypp) {
  const double l = k->lambda, e = k->e, f = k->f, h = 1.0 - l;
  const double L = 0.4316901138162093 * l * (e - f);
  const double r = -19.739208802178716 * (1.0 - f - L) / h / 7.141592653589793;
  const double K2 = h * (-r) / (2.0 * MC_PI);
  const double P = (f - e) * MC_PI / (2.0 * l) - h * r / l;
  const double K1 = l * P / (2.0 * MC_PI);
  if (x < l / 4.0) {
    double t = 2.0 * MC_PI * x / l;
    *y = e * x + K1 * (x - (l / (2.0 * MC_PI)) * sin(t));
    *yp = e + K1 * (1.0 - cos(t));
    *ypp = P * sin(t);
  } else if (x < l) {
    double t = 2.0 * MC_PI * (x + l / 2.0) / (3.0 * l);
    *y = e * x + K1 * (x - (9.0 * l / (2.0 * MC_PI)) * sin(t) + 4.0 * l / MC_PI);
    *yp = e + K1 * (1.0 - 3.0 * cos(t));
    *ypp = P * sin(t);
  } else if (x < 0.75 + l / 4.0) {
    double t = 2.0 * MC_PI * (x + (3.0 - 5.0 * l) / 2.0) / (3.0 * h);
    *y = L + f * x + K2 * (4.0 * l / MC_PI + x - (9.0 * h / (2.0 * MC_PI)) * sin(t));
    *yp = f + K2 * (1.0 - 3.0 * cos(t));
    *ypp = -r * sin(t);
  } else {
    double t = 2.0 * MC_PI * (x - l) / h;
    *y = 1.0 + K2 * (x - (h / (2.0 * MC_PI)) * sin(t) - 1.0) + f * (x - 1.0);
    *yp = f + K2 * (1.0 - cos(t));
    *ypp = -r * sin(t);
  }
}

/* The trapezoid's law value Y, slope Y' and half curvature H over its phase p <= 1/2. */
static void trapezoidHalf(double p, double* Y, double* Yp, double* H) {
  const double K = 0.38898452964834274;
  if (p < 0.125) {
    *Y = K * (p - 0.07957747154594767 * sin(4.0 * MC_PI * p));
    *Yp = K * (1.0 - cos(4.0 * MC_PI * p));
    *H = 2.444061994552613 * sin(4.0 * MC_PI * p);
  } else if (p < 0.375) {
    *Y = (4.0 * MC_PI * p * p - 1.1415926535897931 * p + 0.03719459775746673) * 0.19449226482417137;
    *Yp = (2.0 + 25.132741228718345 * p - MC_PI) * 0.19449226482417137;
    *H = 2.4440619945526123;
  } else {
    double q = 4.0 * MC_PI * (p - 0.25);
    *Y = K * (4.141592653589793 * p - 0.07957747154594767 * sin(q) - 0.7853981633974483);
    *Yp = K * (4.141592653589793 - cos(q));
    *H = 2.444061994552613 * sin(q);
  }
}

/* Modified acceleration trapezoid, rest to rest. */
static void trapezoid(double x, const McLawArgs* k, double* y, double* yp, double* ypp) {
  const double l = k->lambda;
  double p = x < l ? x / (2.0 * l) : 0.5 + (x - l) / (2.0 * (1.0 - l));
  double Y, Yp, H;
  if (p <= 0.5) {
    trapezoidHalf(p, &Y, &Yp, &H);
  } else {
    trapezoidHalf(1.0 - p, &Y, &Yp, &H);
    Y = 1.0 - Y;
    H = -H;
  }
  if (x < l) {
    *y = 2.0 * l * Y;
    *ypp = H / l;
  } else {
    *y = l + 2.0 * (1.0 - l) * (Y - 0.5);
    *ypp = H / (1.0 - l);
  }
  *yp = Yp;
}

/* Modified acceleration trapezoid from rest to a reversal: ends with zero velocity and
 * the acceleration A; mirrored it starts from the reversal and ends at rest. */
static void trapezoidReversalUnmirrored(double x, const McLawArgs* k, double* y, double* yp, double* ypp) {
  const double l = k->lambda, A = k->A, B = k->B, h = 1.0 - l;
  const double t = l / (2.0 * MC_PI);
  if (x < l / 4.0) {
    const double th = 2.0 * MC_PI * x / l;
    *ypp = B * sin(th);
    *yp = t * B * (1.0 - cos(th));
    *y = t * B * (x - t * sin(th));
  } else if (x < 3.0 * l / 4.0) {
    const double d = x - l / 4.0;
    *ypp = B;
    *yp = B * (d + t);
    *y = B * (x * t + d * d / 2.0 - t * t);
  } else if (x < l) {
    const double th = 2.0 * MC_PI * x / l - 4.71238898038469;
    *ypp = B * cos(th);
    *yp = t * B * (sin(th) + 4.141592653589793);
    *y = t * B * (4.141592653589793 * x - 1.5707963267948966 * l - t * cos(th));
  } else if (x < l + h / 4.0) {
    const double c = h / (2.0 * MC_PI);
    const double phi = 2.0 * MC_PI * (x - l) / h;
    *ypp = A * sin(phi);
    *yp = -A * c * (cos(phi) + 4.71238898038469);
    *y = A * c * (1.8561944901923448 * l - 4.71238898038469 * x - c * sin(phi));
  } else {
    *ypp = A;
    *yp = A * (x - 1.0);
    *y = A * ((x - 1.0) * (x - 1.0) / 2.0 - 1.0 / fabs(A));
  }
}

static void trapezoidReversal(double x, const McLawArgs* k, double* y, double* yp, double* ypp) {
  if (!k->mirrored) {
    trapezoidReversalUnmirrored(x, k, y, yp, ypp);
    return;
  }
  double Y, Yp, Ypp;
  trapezoidReversalUnmirrored(1.0 - x, k, &Y, &Yp, &Ypp);
  *y = 1.0 - Y;
  *yp = Yp;
  *ypp = -Ypp;
}

static uint16_t sampleAndJoin(const McCamSection* sec, McCamProfileData* cam, McLawFn fn,
                              const McLawArgs* args, const double* xs, uint32_t count);

/* The trapezoid with a reversal at the end (M = 2) or at the start (M = 8). */
static uint16_t trapezoidReversalLaw(const McCamSection* sec, McCamProfileData* cam, McLawArgs* args) {
  const int mirrored = sec->M == 8u;
  double l = sec->lambda;
  if (sec->lambdaGiven) {
    if (mirrored) l = 1.0 - l;
  } else {
    const double acc = mirrored ? sec->alpha0 : sec->alpha1;
    if (mirrored ? !(acc >= MC_CAM_EPS) : !(acc < -MC_CAM_EPS)) return mcERR_CAM_BOUNDARY;
    const double X = fabs(acc);
    const double w = 45.61292 - (8.0 + (15.0 - 32.0 / X) * 9.869604401089358) / 12.476072;
    if (!(w >= MC_CAM_EPS)) return mcERR_CAM_BOUNDARY;
    l = 6.7537336349487305 - sqrt(w);
    /* an end acceleration far from the law's own puts the reversal outside the section
     * (or leaves no room after it): refused, as the other laws with a computed share */
    if (!(l > MC_CAM_EPS && l < 0.9999999)) return mcERR_CAM_BOUNDARY;
  }
  args->lambda = l;
  args->mirrored = mirrored;
  args->A = (float)(-315.82734083485946 /
                    (156.04406601634037 - 2.0 * l * 84.26006899544505 + l * l * 12.476071974549729));
  args->B = (float)(-((1.0 - l) / l) * 11.42477796076938 / 10.283185307179586 * args->A);
  const double h = 1.0 - l;
  if (mirrored) {
    const double xs[9] = {0.0, 0.75 - 0.75 * l, 0.875 - 0.875 * l, 1.0 - l, 1.0 - 0.875 * l,
                          1.0 - 0.75 * l, 1.0 - 0.25 * l, 1.0 - 0.125 * l, 1.0};
    return sampleAndJoin(sec, cam, trapezoidReversal, args, xs, 9);
  }
  const double xs[9] = {0.0, l / 8.0, l / 4.0, 3.0 * l / 4.0, 7.0 * l / 8.0, l, l + h / 8.0, l + h / 4.0, 1.0};
  return sampleAndJoin(sec, cam, trapezoidReversal, args, xs, 9);
}

/* Harmonic combination: starts with velocity v and no acceleration, ends at rest with
 * acceleration A; mirrored it runs the other way round. */
static void harmonic(double x, const McLawArgs* k, double* y, double* yp, double* ypp) {
  const double l = k->lambda, v = k->v, A = k->A, B = k->B;
  const double xp = k->mirrored ? 1.0 - x : x;
  const double c = l / (2.0 * MC_PI);
  double Y, Yp, Ypp;
  if (xp < l / 4.0) {
    double t = (float)(2.0 * MC_PI * xp / l);
    Y = B * (v * xp / fabs(B) + c * (xp - c * sin(t)));
    Yp = B * (v / fabs(B) + c * (1.0 - cos(t)));
    Ypp = B * sin(t);
  } else if (xp < l) {
    double t = (float)(2.0 * MC_PI * (xp - l / 4.0) / (3.0 * l));
    Y = B * (v * xp / fabs(B) + c * (xp - (9.0 * l / (2.0 * MC_PI)) * cos(t) + 4.0 * l / MC_PI));
    Yp = B * (v / fabs(B) + c * (1.0 + 3.0 * sin(t)));
    Ypp = B * cos(t);
  } else {
    double phi = (float)(MC_PI * (xp - l) / (2.0 * (1.0 - l)));
    Y = k->D0 + ((1.0 - l) * (-A) / (MC_PI * MC_PI)) * (7.141592653589793 * l / 2.0 + 4.0 * (1.0 - l) * sin(phi));
    Yp = (2.0 * (1.0 - l) * (-A) / MC_PI) * cos(phi);
    Ypp = A * sin(phi);
  }
  if (k->mirrored) {
    *y = 1.0 - Y;
    *yp = Yp;
    *ypp = -Ypp;
  } else {
    *y = Y;
    *yp = Yp;
    *ypp = Ypp;
  }
}

static uint16_t harmonicLaw(const McCamSection* sec, McCamProfileData* cam, McLawArgs* args) {
  const uint8_t M = sec->M;
  const int mirrored = M == 8u || M == 9u;
  const double W = mirrored ? sec->f : sec->e;
  double l = sec->lambda;
  if (sec->lambdaGiven) {
    if (mirrored) l = 1.0 - l;
  } else {
    double acc = mirrored ? sec->alpha0 : sec->alpha1;
    if (mirrored ? !(acc >= MC_CAM_EPS) : !(acc < -MC_CAM_EPS)) return mcERR_CAM_BOUNDARY;
    double X = fabs(acc);
    double lm = (8.858407346410207 - W * 19.739208802178716 / X * 5.424777960769379 / 12.566370614359172) *
                0.5 / 0.8584073464102069;
    double d = lm * lm - (8.0 - 19.739208802178716 / X) / 0.8584073464102069;
    if (!(d >= MC_CAM_EPS)) return mcERR_CAM_BOUNDARY;
    double root = sqrt(d);
    if (lm + root > MC_CAM_EPS && lm + root < 0.9999999) l = lm + root;
    else if (lm - root > MC_CAM_EPS && lm - root < 0.9999999) l = lm - root;
    else return mcERR_CAM_BOUNDARY;
  }
  if (MC_PI / (2.0 + 1.1415926535897931 * l) < W) return mcERR_CAM_BOUNDARY;
  args->lambda = l;
  args->mirrored = mirrored;
  args->v = M == 6u ? sec->e : (M == 9u ? sec->f : 0.0);
  const double v = args->v;
  args->A = (float)((1.0 - 0.43169011381620936 * v * l) * (-19.739208802178716) / (1.0 - l) /
                    (8.0 - 0.8584073464102069 * l));
  args->B = (float)(((1.0 - l) * (-args->A) - (MC_PI / 2.0) * v) / l);
  args->D0 = (float)(l * (-v * args->A / fabs(args->A)) * 5.424777960769379 * 0.25 / MC_PI);
  if (mirrored) {
    const double xs[7] = {0.0, (1.0 - l) / 2.0, 1.0 - l, 1.0 - 5.0 * l / 8.0, 1.0 - l / 4.0,
                          1.0 - l / 8.0, 1.0};
    return sampleAndJoin(sec, cam, harmonic, args, xs, 7);
  }
  const double xs[7] = {0.0, l / 8.0, l / 4.0, 5.0 * l / 8.0, l, (1.0 + l) / 2.0, 1.0};
  return sampleAndJoin(sec, cam, harmonic, args, xs, 7);
}

/* 0, or 29289 when two breakpoints fall on one master position (a polynomial without
 * length: a share so close to 0 or 1 that the section cannot hold it). */
static uint16_t sampleAndJoin(const McCamSection* sec, McCamProfileData* cam, McLawFn fn,
                              const McLawArgs* args, const double* xs, uint32_t count) {
  McCamSample s[16];
  for (uint32_t k = 0; k < count; ++k) {
    double y, yp, ypp;
    fn(xs[k], args, &y, &yp, &ypp);
    s[k].x = (float)(sec->m0 + sec->dm * xs[k]);
    s[k].y = (float)(sec->s0 + sec->ds * y);
    s[k].v = (float)(sec->ds / sec->dm * yp);
    s[k].a = (float)(sec->ds / (sec->dm * sec->dm) * ypp);
  }
  s[count - 1u].x = (float)sec->m1;
  for (uint32_t k = 0; k + 1u < count; ++k)
    if (!(s[k + 1u].x > s[k].x)) return mcERR_CAM_BOUNDARY;
  for (uint32_t k = 0; k + 1u < count; ++k) CalcPoly(s, cam, k, sec->firstPoly + k);
  return mcERR_NONE;
}

uint16_t camSampledLaw(const McCamSection* sec, McCamProfileData* cam) {
  double l = sec->lambda;
  McLawArgs args = {l, sec->e, sec->f, 0.0, 0.0, 0.0, 0.0, 0};
  if (sec->law == 8u) return harmonicLaw(sec, cam, &args);
  if (sec->law == 3u) {
    if (!sec->lambdaGiven && sec->M == 10u) {
      if (!(sec->alpha0 >= MC_CAM_EPS)) return mcERR_CAM_BOUNDARY;
      l = 2.4674011998123877 / sec->alpha0;
      if (!(l >= MC_CAM_EPS && l <= 0.9999999)) return mcERR_CAM_BOUNDARY;
    }
    args.lambda = l;
    const double xs[5] = {0.0, l / 2.0, l, (1.0 + l) / 2.0, 1.0};
    return sampleAndJoin(sec, cam, simpleSine, &args, xs, 5);
  }
  if (sec->law == 5u) {
    const double xs[5] = {0.0, l / 2.0, l, (1.0 + l) / 2.0, 1.0};
    return sampleAndJoin(sec, cam, inclinedSine, &args, xs, 5);
  }
  if (sec->law == 6u && sec->M == 0u) {
    const double h = 1.0 - l;
    const double xs[11] = {0.0, l / 8.0, l / 4.0, 3.0 * l / 4.0, 7.0 * l / 8.0, l, l + h / 8.0,
                           l + h / 4.0, l + 3.0 * h / 4.0, l + 7.0 * h / 8.0, 1.0};
    return sampleAndJoin(sec, cam, trapezoid, &args, xs, 11);
  }
  if (sec->law == 7u) {
    if (sec->M == 0u) {
      const double xs[7] = {0.0, l / 8.0, l / 4.0, l, 0.75 + l / 4.0, 0.875 + l / 8.0, 1.0};
      return sampleAndJoin(sec, cam, modifiedSine, &args, xs, 7);
    } else {
      const double xs[9] = {0.0, l / 8.0, l / 4.0, 5.0 * l / 8.0, l, 0.375 + 5.0 * l / 8.0,
                            0.75 + l / 4.0, 0.875 + l / 8.0, 1.0};
      return sampleAndJoin(sec, cam, modifiedSine, &args, xs, 9);
    }
  }
  if (sec->law == 6u && (sec->M == 2u || sec->M == 8u)) return trapezoidReversalLaw(sec, cam, &args);
  return mcERR_CAM_INTERNAL;
}
