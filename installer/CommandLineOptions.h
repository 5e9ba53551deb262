// The process-wide option map of the installer's own arguments, as the
// runtime library split them; built on first use, read-only afterwards.
#pragma once

#include "installer/OptionMap.h"

const OptionMap& commandLineOptions();
