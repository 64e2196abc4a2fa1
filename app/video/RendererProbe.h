#pragma once

#include <QProcess>
#include <QString>

// Asks the system's OpenGL for its renderer's name in a child process (this
// program started again in probe mode), so that a software rasteriser's
// libraries (Mesa's llvmpipe brings LLVM, about 100 MiB) never enter the
// program when its window will not use OpenGL, and a driver that crashes or
// hangs while asked harms only the child. The child runs while the program
// starts its engine; its answer is awaited just before the QML loads.
//
// Threads: one thread, the user-interface thread, after the QApplication
// exists.
class RendererProbe {
public:
    // True in the child: the process was started by start(); it must call
    // runChild() and nothing else.
    static bool isChild();
    // The child's work: prints the renderer's name (nothing without an
    // OpenGL context) and returns the exit status. Creates its own
    // QGuiApplication.
    static int runChild(int argc, char* argv[]);

    RendererProbe() = default;
    RendererProbe(const RendererProbe&) = delete;
    RendererProbe& operator=(const RendererProbe&) = delete;
    // Ends a child that has not answered.
    ~RendererProbe();

    // Starts the child; call once.
    void start();
    // The renderer's name, waiting at most timeoutMs for the child; empty
    // when OpenGL has no context or the child failed or took too long.
    QString renderer(int timeoutMs);

private:
    QProcess m_child;
};
