#pragma once

// veradin-cli notes: the annotation list of a recording with its annotation
// and transcript files, and notes added, edited and removed in a file.
int notesCommand(int argc, char** argv);
