#pragma once

// veradin-cli render FILE -o OUT [options]: the recording's mixed sound,
// at the chosen speed, as fast as the machine allows, into a mono 32-bit
// float WAV file or an Ogg Opus file, mixed and stretched by the playback session itself.
int renderCommand(int argc, char** argv);
