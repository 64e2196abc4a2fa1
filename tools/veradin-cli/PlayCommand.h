#pragma once

// veradin-cli play FILE [options]: plays a recording through the sound
// device with the engine's exported functions only; without a device it says
// once that sound is off and plays on silently.
int playCommand(int argc, char** argv);
