// Readable names of the host's handle suite kinds in test names and
// failure messages.
#pragma once

#include <ostream>

#include "host/loading/module_loader.h"

inline void PrintTo(HandleSuiteOffer offer, std::ostream* out) {
  switch (offer) {
    case HandleSuiteOffer::Standard: *out << "Standard"; return;
    case HandleSuiteOffer::None: *out << "None"; return;
    case HandleSuiteOffer::Version2: *out << "Version2"; return;
    case HandleSuiteOffer::Short: *out << "Short"; return;
  }
  *out << "unknown suite";
}
