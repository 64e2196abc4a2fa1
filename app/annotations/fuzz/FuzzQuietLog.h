#pragma once

// Drops every Qt log message: the readers warn about most malformed inputs,
// and writing those would slow the fuzzers down. Call once before fuzzing.
void silenceQtLog();
