// The part of the configuration that the error box names
// ("读取" + part + "出错。"), in the ANSI code page.
#pragma once

#include "configvalues/ConfigReader.h"

#include <string>

const char* configErrorPart(ConfigError error);
std::string configErrorMessage(ConfigError error);
