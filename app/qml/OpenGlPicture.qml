import QtMultimedia 5.5

// The video picture under the OpenGL scene graph.
VideoOutput {
    objectName: "videoOutput"
}
