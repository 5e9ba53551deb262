// The configuration's conversion rules for the kinds of a value (null,
// booleans, numbers, strings), shared by the installer, which reads the
// configuration, and the packer, which checks it. JsonCpp turns numbers into
// text and refuses some conversions that the configuration accepts, so every
// kind is checked here. A kind that does not convert throws.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <stdexcept>
#include <string>

// A present value whose kind its field cannot take.
struct ConfigConversionError : std::runtime_error {
    ConfigConversionError();
};

// Null is empty, booleans are "true" and "false"; numbers do not convert.
std::string configText(const Json::Value& value);
// Null is false; a number, string, list or object is true when not zero or empty.
bool configBool(const Json::Value& value);
// Null is 0, booleans 1 and 0, reals truncated; outside 32 bits does not convert.
int32_t configInt(const Json::Value& value);
// Null is 0, booleans 1 and 0.
double configDouble(const Json::Value& value);
