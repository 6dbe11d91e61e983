/*
 * Returns one constant record in static storage, so the pointer stays valid and the caller frees
 * nothing.
 */
#include "frame/version.h"

#include "vesk/vesk.h"

extern "C" const VeskLibVersion* veskGetLibVersion() {
  static constexpr VeskLibVersion kVersion = {
      .major = 8,
      .minor = 1,
      .majorBuild = 0,
      .build = 41664,
      .targetCpu = "zt",
      .name = VESK_NAME_TEXT,
      .version = VESK_VERSION_TEXT,
      .buildDate = "Jan 15 2014",
  };
  return &kVersion;
}
