import Veradin 1.0 as Veradin

// The video picture under the software scene graph.
Veradin.VideoPicture {
    objectName: "videoOutput"
}
