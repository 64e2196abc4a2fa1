#pragma once

// veradin-cli frames FILE -o OUT.y4m [--from MS] [--to MS]: the decoded
// pictures of the recording's video stream as a YUV4MPEG2 file.
int framesCommand(int argc, char** argv);
