#pragma once

#include <QGuiApplication>
#include <QtTest>

#include <veradin_player.h>

// A test main for classes that need a Player: the engine is initialised
// around the test run as the program does; the application is a
// QGuiApplication because printing needs fonts.
#define VERADIN_ENGINE_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char** argv) {                                                              \
        QGuiApplication application(argc, argv);                                                   \
        if (vdn_initialize(nullptr) != VDN_SUCCESS) {                                              \
            return 1;                                                                              \
        }                                                                                          \
        TestObject test;                                                                           \
        const int result = QTest::qExec(&test, argc, argv);                                        \
        vdn_shutdown();                                                                            \
        return result;                                                                             \
    }
