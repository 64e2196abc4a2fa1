#pragma once

// veradin-cli info FILE [--json]: the container, streams, times and channels
// of a recording as the engine reads them.
int infoCommand(int argc, char** argv);
