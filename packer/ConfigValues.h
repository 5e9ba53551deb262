// Conversions of configuration values with the installer's rules for kinds
// (null, booleans, numbers, strings); a kind that does not convert throws
// std::runtime_error, which the packer reports as a configuration error.
#pragma once

#include <json/value.h>

#include <string>

std::string configText(const Json::Value& value);
int configInt(const Json::Value& value);
