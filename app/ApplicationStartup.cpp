/*
 * Takes the program from a constructed QApplication to the end of its event loop. run loads the
 * resources and sets up identity, translations and logging, then starts the video path choice and
 * initialises the engine library. runQml registers the QML types, reads config.ini, loads the main
 * document and gives any recording named on the command line to the window's Player before exec.
 * The engine library is shut down only after runQml returns, when its locals (the QML engine, the
 * component and the root window) are already destroyed. A start-up failure returns 1, and one
 * after the engine is up also shows a message box.
 */
#include "ApplicationStartup.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QScopedPointer>
#include <QStandardPaths>
#include <QTranslator>
#include <QtQml>

#include "FileKinds.h"
#include "MessageHandler.h"
#include "RecentRecordings.h"
#include "ShortcutKeys.h"
#include "StackingOrder.h"
#include "StartupConfig.h"
#include "annotations/Annotation.h"
#include "annotations/AnnotationMarks.h"
#include "annotations/AnnotationSearch.h"
#include "player/EngineLibrary.h"
#include "player/FragmentExport.h"
#include "player/Player.h"
#include "transcripts/Details.h"
#include "video/MaterialShadowInterceptor.h"
#include "video/VideoPicture.h"

namespace {

// The engine's log file in the per-user application data directory, UTF-8 encoded. It returns an
// empty array when no writable location exists or the directory cannot be created, and run passes
// that empty path on unchanged.
QByteArray engineLogPath() {
    const QString directory =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (directory.isEmpty() || !QDir().mkpath(directory)) {
        return QByteArray();
    }
    return QDir(directory).absoluteFilePath(QStringLiteral("VeradinPlayer.log")).toUtf8();
}

// A modal box with only a Close button; exec blocks until the user closes it, so the caller
// returns 1 only afterwards.
void showStartupError(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Błąd aplikacji"), text,
                    QMessageBox::Close);
    box.exec();
}

} // namespace

void ApplicationStartup::setAttributes() {
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
}

// RecentRecordings and ShortcutKeys build QSettings with no arguments, which take the organisation
// and application names set here. This must therefore run before QML creates them.
void ApplicationStartup::setIdentity(QApplication& application) {
    application.setApplicationName(QStringLiteral("Veradin-Player"));
    application.setOrganizationName(QStringLiteral("Veradin"));
    application.setOrganizationDomain(QStringLiteral("veradin.pl"));
    application.setWindowIcon(QIcon(QStringLiteral(":/icons/veradin-player.png")));
}

void ApplicationStartup::installTranslations(QApplication& application) {
    // Owned by the application, which outlives every window.
    auto* translator = new QTranslator(&application);
    // QTranslator::load with a locale tries the file names built from "qt", "_" and the locale's
    // names in the Qt translations directory. The translator keeps the application as its parent
    // even when loading fails.
    if (translator->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qt"),
                         QStringLiteral("_"),
                         QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        qWarning() << "Qt's Polish translations not found in"
                   << QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    }
}

void ApplicationStartup::registerQmlTypes() {
    qmlRegisterType<Player>("Veradin", 1, 0, "Player");
    // QML may use FragmentExport's properties and enums but cannot create one; an attempt reports
    // the given text.
    qmlRegisterUncreatableType<FragmentExport>("Veradin", 1, 0, "FragmentExport",
                                               QStringLiteral("The Player owns its export"));
    // Only Annotation's enums (Type) become visible to QML as Annotation.TYPE_...; the gadget
    // itself cannot be created.
    qmlRegisterUncreatableMetaObject(Annotation::staticMetaObject, "Veradin", 1, 0, "Annotation",
                                     QStringLiteral("This type is only for enums!"));
    // The window's search, recent recordings and dropped files.
    qmlRegisterType<AnnotationSearch>("Veradin", 1, 0, "AnnotationSearch");
    qmlRegisterType<AnnotationMarks>("Veradin", 1, 0, "AnnotationMarks");
    qmlRegisterType<RecentRecordings>("Veradin", 1, 0, "RecentRecordings");
    qmlRegisterType<FileKinds>("Veradin", 1, 0, "FileKinds");
    qmlRegisterType<ShortcutKeys>("Veradin", 1, 0, "ShortcutKeys");
    // The annotation rows keep their Tab order by index.
    qmlRegisterSingletonType<StackingOrder>(
        "Veradin", 1, 0, "StackingOrder",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new StackingOrder; });
    // The picture under the software scene graph.
    qmlRegisterType<VideoPicture>("Veradin", 1, 0, "VideoPicture");
    // The filter dialog reads a Filter's details through this pointer type.
    qRegisterMetaType<Details*>();
}

// These must be set before the main document loads, because bindings read them while the objects
// are created.
void ApplicationStartup::setContextProperties(QQmlContext* context, int phraseMaxLength) {
    context->setContextProperty(QStringLiteral("phraseMaxLengthVar"), phraseMaxLength);
    context->setContextProperty(QStringLiteral("vdnVersion"), QStringLiteral(VERADIN_VERSION));
    // The Qt version at run time, which may differ from the one the program was built with.
    context->setContextProperty(QStringLiteral("qtVersion"), QString::fromLatin1(qVersion()));
}

// Index 0 is the program name and is skipped. Example: ["player", "-v", "a.ogg", "b.ogg"] gives
// the URL of a.ogg, resolved against the current working directory when it is relative. A lone "-"
// also counts as an option.
std::optional<QUrl> ApplicationStartup::recordingArgument(const QStringList& arguments) {
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('-'))) {
            // Absolute, so that the recent list names the file from anywhere.
            return QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath());
        }
    }
    return std::nullopt;
}

void ApplicationStartup::openCommandLineRecording(QObject* window, const QStringList& arguments) {
    const std::optional<QUrl> recording = recordingArgument(arguments);
    if (!recording) {
        return;
    }
    // findChild searches all descendants of the window and takes the first Player it meets.
    auto* player = window->findChild<Player*>();
    if (player == nullptr) {
        qWarning() << "The main window has no player to open" << *recording;
        return;
    }
    // Runs before exec, so the recording is handed over before the event loop starts.
    player->openAndPlay(*recording);
}

int ApplicationStartup::run(QApplication& application) {
    // Resources live in the core library, which is linked statically.
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(qml);

    setIdentity(application);
    installTranslations(application);
    // Turns on debug output of every category except Qt's own.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false"));
    // Installed after the translator and before the engine starts, so the engine's and the QML
    // engine's messages already go through the program's log format.
    MessageHandler::install();
    // The renderer probe, if one is needed, runs while the engine starts.
    m_videoPath.begin();

    // A non-zero result is an engine error code. It is only logged, because no window exists yet,
    // and the process returns 1 without calling shutdown.
    const int initialized = m_engine.initialize(engineLogPath());
    if (initialized != 0) {
        qDebug() << m_engine.codeString(initialized);
        return 1;
    }
    const int result = runQml();
    // Runs after runQml's locals are gone, whether the window ran or start-up failed.
    m_engine.shutdown();
    return result;
}

// Declaration order matters here. The component and root are destroyed before the QML engine, and
// flatShadows outlives the engine that points to it.
int ApplicationStartup::runQml() {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(static_cast<uint>(QDateTime::currentSecsSinceEpoch()));
    QT_WARNING_POP
    registerQmlTypes();

    // The documents' controls are compiled with the style's effects, so
    // the path is settled before they load.
    const bool software = m_videoPath.apply().path == VideoPathChoice::Path::Software;
    // The interceptor is installed only on the software path, before any URL is loaded, so every
    // control the documents pull in passes through it.
    MaterialShadowInterceptor flatShadows;
    QQmlApplicationEngine engine;
    if (software) {
        engine.setUrlInterceptor(&flatShadows);
    }
    QQmlComponent component(&engine);

    // Read after the types are registered and before the main document loads, because
    // phraseMaxLength goes into the root context.
    const StartupConfig config;
    if (!config.isValid()) {
        showStartupError(QStringLiteral("Błąd odczytu pliku konfiguracji: config.ini"));
        return 1;
    }
    setContextProperties(engine.rootContext(), config.phraseMaxLength());

    component.loadUrl(QUrl(QStringLiteral("qrc:/qml/main.qml")));
    if (!component.isReady()) {
        showStartupError(component.errorString());
        return 1;
    }
    // The scoped pointer deletes the window when runQml returns, before the QML engine is
    // destroyed.
    QScopedPointer<QObject> root(component.create());
    if (root.isNull()) {
        showStartupError(component.errorString());
        return 1;
    }
    openCommandLineRecording(root.data(), QCoreApplication::arguments());
    return QCoreApplication::exec();
}
