#pragma once

#include <QString>

#include <optional>

#include "video/RendererProbe.h"

// Chooses, once at start-up, how the window draws the video picture:
// - the software scene graph with VideoPicture, which repaints only the
//   picture's rectangle, where OpenGL is a software rasteriser (or absent);
// - the OpenGL scene graph with Qt Multimedia's VideoOutput, which converts
//   on the GPU, where OpenGL runs on real graphics hardware.
// Asked for in this order: Qt's own QT_QUICK_BACKEND (which Qt follows in
// any case), the environment variable VERADIN_VIDEO_PATH ("software" or
// "opengl"), the user setting "videoPath" (the same two words), and
// otherwise the OpenGL renderer's name.
// The window's QML picks its picture item from the scene graph it runs on.
//
// Threads: the user-interface thread; begin() and apply() once each, in
// that order, after the application's identity is set and before the QML
// engine loads documents (their controls are compiled for the scene graph).
class VideoPathChoice {
public:
    enum class Path { OpenGl, Software };
    struct Choice {
        Path path;
        // Why, for the log.
        QString reason;
        // Whether Qt Quick must be told (not when QT_QUICK_BACKEND decided).
        bool setBackend;
    };

    // The choice the environment or setting asks for, if any.
    static std::optional<Choice> requested(const QString& environment, const QString& qtBackend,
                                           const QString& setting);
    // The choice for an OpenGL renderer's name (empty: no OpenGL context).
    static Choice forRenderer(const QString& renderer);
    // True for the names of renderers that draw on the processor.
    static bool isSoftwareRasteriser(const QString& renderer);

    // Reads the requests; starts the renderer probe when they leave the
    // choice open, so that it runs while the rest of start-up does.
    void begin();
    // Waits for the probe if one runs, sets Qt Quick's scene graph and logs
    // "Video path: " and the choice. Returns the choice.
    Choice apply();

private:
    std::optional<Choice> m_requested;
    RendererProbe m_probe;
};
