#pragma once

// veradin-cli render FILE -o OUT.wav [options]: the recording's mixed sound,
// at the chosen speed, as fast as the machine allows, into a mono 32-bit
// float WAV file, mixed and stretched by the playback session itself.
int renderCommand(int argc, char** argv);
