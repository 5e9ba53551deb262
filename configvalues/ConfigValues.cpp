/*
 * Each conversion switches on the kind JsonCpp stored, so its own coercions never decide the
 * result. Null gives the empty or zero result everywhere. In the text and number conversions a
 * kind without a case throws ConfigConversionError, which readConfig turns into
 * ConfigError::Conversion; the flag conversion has an answer for every kind.
 */
#include "configvalues/ConfigValues.h"

#include <cmath>
#include <limits>

ConfigConversionError::ConfigConversionError() : std::runtime_error("conversion") {}

std::string configText(const Json::Value& v)
{
    switch (v.type()) {
    case Json::nullValue:
        return {};
    case Json::booleanValue:
        return v.asBool() ? "true" : "false";
    case Json::stringValue:
        return v.asString();
    default:
        throw ConfigConversionError();
    }
}

bool configBool(const Json::Value& v)
{
    switch (v.type()) {
    case Json::nullValue:
        return false;
    case Json::booleanValue:
        return v.asBool();
    case Json::intValue:
        return v.asInt64() != 0;
    case Json::uintValue:
        return v.asUInt64() != 0;
    case Json::realValue:
        return v.asDouble() != 0.0;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        // Only the stored length counts, not the text: "false" and "0" are both true, and only ""
        // is false.
        return v.getString(&begin, &end) && end != begin;
    }
    default: // array or object
        return v.size() > 0;
    }
}

int32_t configInt(const Json::Value& v)
{
    // Both limits fit a double exactly, so the range check on reals has no rounding at its edges.
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    switch (v.type()) {
    case Json::nullValue:
        return 0;
    case Json::booleanValue:
        return v.asBool() ? 1 : 0;
    case Json::intValue: {
        int64_t n = v.asInt64();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            throw ConfigConversionError();
        return static_cast<int32_t>(n);
    }
    case Json::uintValue:
        // Compared before narrowing: 4294967295 cast first would pass as -1.
        if (v.asUInt64() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            throw ConfigConversionError();
        return static_cast<int32_t>(v.asUInt64());
    case Json::realValue: {
        // Truncation comes before the check, so 2147483647.9 is accepted as 2147483647 while
        // 2147483648.0 throws; -0.5 gives 0.
        double t = std::trunc(v.asDouble());
        if (!(t >= kLow && t <= kHigh)) // also refuses NaN and infinities
            throw ConfigConversionError();
        return static_cast<int32_t>(t);
    }
    default:
        throw ConfigConversionError();
    }
}

double configDouble(const Json::Value& v)
{
    switch (v.type()) {
    case Json::nullValue:
        return 0.0;
    case Json::booleanValue:
        return v.asBool() ? 1.0 : 0.0;
    case Json::intValue:
        // Integers beyond 53 bits are rounded to a nearby double.
        return static_cast<double>(v.asInt64());
    case Json::uintValue:
        return static_cast<double>(v.asUInt64());
    case Json::realValue:
        return v.asDouble();
    default:
        throw ConfigConversionError();
    }
}
