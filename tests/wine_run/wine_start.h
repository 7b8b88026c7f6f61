// For test programs under Wine that start programs of their own. When
// CreateProcess fails with ERROR_INTERNAL_ERROR, Wine could not create the
// process at all (as it now and then does when it is busy starting others),
// before the child has run: nothing can be said of the child, so the test
// program ends at once with the status and the line by which
// cmake/wine-run.sh, the one place where a run is tried again, knows such a
// run and repeats it. Any other error is the caller's to report.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace tovel::test {

// The exit status of a run that Wine failed to start a child for, and the
// line it writes to stderr.
inline constexpr int kWineStartFailedStatus = 75;
inline constexpr char kWineStartFailedLine[] =
    "wine-run: start failed: CreateProcess: ERROR_INTERNAL_ERROR\n";

// Ends the program as above when error (GetLastError() after a failed
// CreateProcess) says that Wine could not create the process; returns
// otherwise.
inline void EndIfWineCouldNotStart(DWORD error) {
  if (error != ERROR_INTERNAL_ERROR) {
    return;
  }
  std::fputs(kWineStartFailedLine, stderr);
  std::fflush(stderr);
  std::_Exit(kWineStartFailedStatus);
}

}  // namespace tovel::test
