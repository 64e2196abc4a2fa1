#pragma once

// veradin-cli play FILE [options]: plays a recording through the sound
// device with the engine's exported functions only.
int playCommand(int argc, char** argv);
