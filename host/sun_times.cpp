// The one file that uses libnova.
#include "host/sun_times.h"

#include <libnova/precession.h>
#include <libnova/solar.h>
#include <libnova/transform.h>
#include <libnova/utility.h>

namespace warblex::host {
namespace {

// The Sun's centre at sunrise and sunset: 34' of refraction and 16' of semidiameter below the
// horizon.
constexpr double kHorizonDegrees = -50.0 / 60.0;
// The horizon is looked for in steps of this many seconds, then to the second between them.
constexpr int64_t kStepSeconds = 1200;

double JulianDayOf(double unixSeconds) {
    return unixSeconds / 86400.0 + 2440587.5;
}

// The Sun's height above the sunrise horizon at `unixSeconds`, in degrees.
double HeightAboveHorizon(const Location& where, double unixSeconds) {
    const double jd = JulianDayOf(unixSeconds);
    // libnova 0.16 gives the Sun's place referred to the equator and equinox of J2000, while
    // the horizon transform needs the place of the date (its sidereal time is of the date):
    // unprecessed, rises and sets come one to three minutes early in this century.
    ln_equ_posn j2000{};
    ln_get_solar_equ_coords(jd, &j2000);
    ln_equ_posn ofDate{};
    ln_get_equ_prec2(&j2000, JD2000, jd, &ofDate);
    ln_lnlat_posn observer{where.longitude, where.latitude};
    ln_hrz_posn horizontal{};
    ln_get_hrz_from_equ(&ofDate, &observer, jd, &horizontal);
    return horizontal.alt - kHorizonDegrees;
}

// The first second past the horizon between `a`, on the near side, and `b`, on the far side
// (above it when `rising`).
int64_t Crossing(const Location& where, int64_t a, int64_t b, bool rising) {
    while (b - a > 1) {
        const int64_t middle = a + (b - a) / 2;
        const bool up = HeightAboveHorizon(where, static_cast<double>(middle)) >= 0;
        (up == rising ? b : a) = middle;
    }
    return b;
}

}  // namespace

SunEvents FindSunEvents(const Location& where, int64_t from, int64_t to) {
    SunEvents events;
    bool wasUp = HeightAboveHorizon(where, static_cast<double>(from)) >= 0;
    bool everUp = wasUp;
    bool everDown = !wasUp;
    for (int64_t at = from; at < to;) {
        const int64_t next = at + kStepSeconds < to ? at + kStepSeconds : to;
        const bool up = HeightAboveHorizon(where, static_cast<double>(next)) >= 0;
        if (up != wasUp) {
            std::optional<int64_t>& event = up ? events.rise : events.set;
            if (!event)
                event = Crossing(where, at, next, up);
        }
        everUp = everUp || up;
        everDown = everDown || !up;
        wasUp = up;
        at = next;
    }
    events.upThroughout = !everDown;
    events.downThroughout = !everUp;
    return events;
}

}  // namespace warblex::host
