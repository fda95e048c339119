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
constexpr int64_t kStepSeconds = 600;

double JulianDayOf(double unixSeconds) {
    return unixSeconds / 86400.0 + 2440587.5;
}

// The Sun's place of date at `unixSeconds`.
ln_equ_posn SunPlace(double unixSeconds) {
    const double jd = JulianDayOf(unixSeconds);
    // libnova 0.16 gives the Sun's place referred to the equator and equinox of J2000, while
    // the horizon transform needs the place of the date (its sidereal time is of the date):
    // unprecessed, rises and sets come one to three minutes early in this century.
    ln_equ_posn j2000{};
    ln_get_solar_equ_coords(jd, &j2000);
    ln_equ_posn ofDate{};
    ln_get_equ_prec2(&j2000, JD2000, jd, &ofDate);
    return ofDate;
}

// The Sun's height above the sunrise horizon at a place over a stretch of a day or so. The
// Sun's place moves about a degree a day, smoothly: three places computed in full, at the ends
// and the middle, give every other one by quadratic interpolation to well under a second of
// arc, so the search along the day costs little.
class SunHeight {
  public:
    SunHeight(const Location& where, double from, double to)
        : observer_{where.longitude, where.latitude}, from_(from), half_((to - from) / 2) {
        for (int i = 0; i < 3; ++i)
            places_[i] = SunPlace(from + half_ * i);
        // Right ascension in one run of degrees across 0°.
        for (int i = 1; i < 3; ++i) {
            while (places_[i].ra - places_[i - 1].ra > 180)
                places_[i].ra -= 360;
            while (places_[i].ra - places_[i - 1].ra < -180)
                places_[i].ra += 360;
        }
    }

    // In degrees, at `unixSeconds` between the ends.
    double At(double unixSeconds) const {
        const double x = half_ > 0 ? (unixSeconds - from_) / half_ : 0;  // 0, 1, 2 at the places
        const double w0 = (x - 1) * (x - 2) / 2;
        const double w1 = -x * (x - 2);
        const double w2 = x * (x - 1) / 2;
        ln_equ_posn place{};
        place.ra = w0 * places_[0].ra + w1 * places_[1].ra + w2 * places_[2].ra;
        place.dec = w0 * places_[0].dec + w1 * places_[1].dec + w2 * places_[2].dec;
        ln_lnlat_posn observer = observer_;
        ln_hrz_posn horizontal{};
        ln_get_hrz_from_equ(&place, &observer, JulianDayOf(unixSeconds), &horizontal);
        return horizontal.alt - kHorizonDegrees;
    }

  private:
    ln_lnlat_posn observer_;
    double from_;
    double half_;
    ln_equ_posn places_[3];
};

// The first second past the horizon between `a`, on the near side, and `b`, on the far side
// (above it when `rising`).
int64_t Crossing(const SunHeight& height, int64_t a, int64_t b, bool rising) {
    while (b - a > 1) {
        const int64_t middle = a + (b - a) / 2;
        const bool up = height.At(static_cast<double>(middle)) >= 0;
        (up == rising ? b : a) = middle;
    }
    return b;
}

}  // namespace

SunEvents FindSunEvents(const Location& where, int64_t from, int64_t to) {
    SunEvents events;
    const SunHeight height(where, static_cast<double>(from), static_cast<double>(to));
    bool wasUp = height.At(static_cast<double>(from)) >= 0;
    bool everUp = wasUp;
    bool everDown = !wasUp;
    for (int64_t at = from; at < to;) {
        const int64_t next = at + kStepSeconds < to ? at + kStepSeconds : to;
        const bool up = height.At(static_cast<double>(next)) >= 0;
        if (up != wasUp) {
            std::optional<int64_t>& event = up ? events.rise : events.set;
            if (!event)
                event = Crossing(height, at, next, up);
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
