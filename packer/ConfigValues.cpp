/*
 * Converts JSON values to text or int by switching on their stored kind, and throws for kinds it
 * does not accept, so a number is no text and a string no integer.
 */
#include "packer/ConfigValues.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

std::string configText(const Json::Value& value)
{
    switch (value.type()) {
    case Json::nullValue:
        return std::string();
    case Json::booleanValue:
        return value.asBool() ? "true" : "false";
    case Json::stringValue:
        return value.asString();
    default:
        throw std::runtime_error("not a text");
    }
}

int configInt(const Json::Value& value)
{
    switch (value.type()) {
    case Json::nullValue:
        return 0;
    case Json::booleanValue:
        return value.asBool() ? 1 : 0;
    case Json::intValue:
    case Json::uintValue:
        // Unsigned values are checked here too: 3000000000 throws instead of wrapping to a
        // negative number.
        if (!value.isInt())
            throw std::runtime_error("integer out of range");
        return value.asInt();
    case Json::realValue: {
        // Truncating first lets 2147483647.9 pass as 2147483647; the negated test also rejects
        // NaN.
        double d = std::trunc(value.asDouble());
        if (!(d >= INT32_MIN && d <= INT32_MAX))
            throw std::runtime_error("number out of range");
        return int(d);
    }
    default:
        throw std::runtime_error("not an integer");
    }
}
