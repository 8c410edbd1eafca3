// Smoke marks: ORBISFOLD_SMOKE("Suite.Case"), at the start of a line
// beside the tests it names (a gtest filter pattern: * any text, ? one
// character), puts them in their suite's smoke table, the few cases that
// cover each behaviour of a suite too slow to run whole under wine. The
// build reads the marks from the sources and labels those cases "smoke";
// the Windows suites run only them unless ORBISFOLD_WINDOWS_FULL is on.
// A mark that names no case fails the suite's SmokeMarks test, so a
// renamed case cannot leave the table unseen.
#pragma once

#define ORBISFOLD_SMOKE(pattern) static_assert(sizeof(pattern) > 1, "a smoke mark names its cases")
