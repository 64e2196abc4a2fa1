// The window tests: Qt Quick Test over the program's own QML documents, types
// and engine, in a widgets application as the program runs.
#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include "ApplicationStartup.h"
#include "HeardSound.h"
#include "TestSupport.h"
#include "player/VeradinEngineLibrary.h"
#include "video/MaterialShadowInterceptor.h"

namespace {

class Setup : public QObject {
    Q_OBJECT

public:
    Setup(TestSupport* support, HeardSound* heard) : m_support(support), m_heard(heard) {}

public Q_SLOTS:
    // Called by Qt Quick Test once its QML engine exists; the QML documents get the program's
    // context properties plus support and heard.
    void qmlEngineAvailable(QQmlEngine* engine) {
        ApplicationStartup::setContextProperties(engine->rootContext(), 0);
        engine->rootContext()->setContextProperty(QStringLiteral("support"), m_support);
        // As the program does on the software path.
        if (qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software")) {
            engine->setUrlInterceptor(&m_flatShadows);
        }
        engine->rootContext()->setContextProperty(QStringLiteral("heard"), m_heard);
    }

private:
    TestSupport* m_support;
    // The engine keeps only a pointer to the interceptor, so it lives here, as long as setup does.
    MaterialShadowInterceptor m_flatShadows;
    HeardSound* m_heard;
};

} // namespace

int main(int argc, char* argv[]) {
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(qml);
    ApplicationStartup::setAttributes();
    QApplication application(argc, argv);
    ApplicationStartup::setIdentity(application);
    ApplicationStartup::installTranslations(application);

    VeradinEngineLibrary engine;
    // Started without a log file; a nonzero result ends the test program with 1 before any QML
    // test runs.
    if (engine.initialize(QByteArray()) != 0) {
        return 1;
    }
    ApplicationStartup::registerQmlTypes();
    int result = 0;
    {
        // Inside an inner block, so support, heard and setup are destroyed before
        // engine.shutdown().
        TestSupport support(QStringLiteral(VERADIN_FIXTURE_DIR), QStringLiteral(VERADIN_KEPT_DIR));
        HeardSound heard;
        Setup setup(&support, &heard);
        result = quick_test_main_with_setup(argc, argv, "window", nullptr, &setup);
    }
    engine.shutdown();
    return result;
}

#include "QmlTestMain.moc"
