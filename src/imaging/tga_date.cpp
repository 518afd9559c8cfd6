// Date/time stamps of the TGA extension area as day counts from 30 December 1899.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "imaging/tga_layout.h"

namespace tga {
namespace {

using namespace std::chrono;

constexpr double kMSecsPerDay = 86400000.0;
constexpr sys_days kEpoch = sys_days{year{1899} / December / 30};

}  // namespace

bool TryEncodeDateTime(const DateTimeFields& f, double& value) {
  const year_month_day date{year{f.year}, month{unsigned(f.month)}, day{unsigned(f.day)}};
  if (!date.ok()) return false;
  const double days = double((sys_days{date} - kEpoch).count());
  const double time = (double(f.hour) * 3600000.0 + double(f.minute) * 60000.0 + double(f.second) * 1000.0) /
                      kMSecsPerDay;
  value = days + time;
  return true;
}

DateTimeFields DecodeDateTime(double value) {
  // Whole milliseconds first, ties to even. Values beyond the years the calendar types hold
  // (about 27000 years either side) are taken as the epoch.
  double ms = std::nearbyint(value * kMSecsPerDay);
  if (!std::isfinite(ms) || std::fabs(ms) > 1e7 * kMSecsPerDay) ms = 0.0;
  const auto total = std::int64_t(ms);
  const std::int64_t day_count = total / std::int64_t(kMSecsPerDay);
  const std::int64_t time = std::llabs(total) % std::int64_t(kMSecsPerDay);
  const year_month_day date{kEpoch + days{day_count}};
  DateTimeFields f;
  f.year = int(date.year());
  f.month = int(unsigned(date.month()));
  f.day = int(unsigned(date.day()));
  f.hour = int(time / 3600000);
  f.minute = int(time / 60000 % 60);
  f.second = int(time / 1000 % 60);
  return f;
}

double Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const year_month_day date{year{local.tm_year + 1900}, month{unsigned(local.tm_mon + 1)},
                            day{unsigned(local.tm_mday)}};
  return double((sys_days{date} - kEpoch).count());
}

}  // namespace tga
