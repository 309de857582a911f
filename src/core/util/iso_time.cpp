#include "core/util/iso_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace tavik {

std::string isoTimeMillis(double secondsSince1970) {
    const auto millis = static_cast<long long>(std::floor(secondsSince1970 * 1000.0));
    long long whole = millis / 1000;
    long long fraction = millis % 1000;
    if (fraction < 0) {
        fraction += 1000;
        whole -= 1;
    }
    const auto t = static_cast<std::time_t>(whole);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, fraction);
    return text;
}

}  // namespace tavik
