#pragma once

// The application object of the widget tests. Header-only, so that the
// support library itself needs no Qt Widgets; the tests that include it link
// the window libraries, which bring Widgets along.

#include <QApplication>

namespace q5::test {

// Makes the one QApplication of the test program, if there is none yet,
// offscreen unless QT_QPA_PLATFORM names another platform.
inline void EnsureGuiApplication()
{
    static int argc = 1;
    static char name[] = "q5_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Never deleted: at exit it would outlive Qt globals it still uses.
        new QApplication(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // A plain QCoreApplication came first (test::WaitFor makes one when
        // there is none): no widget could be made now.
        qFatal("EnsureGuiApplication: a QCoreApplication already exists");
    }
}

// For a fixture whose members need the application: declared as its first
// member, it makes the application before the others are built.
struct GuiApplicationFirst
{
    GuiApplicationFirst() { EnsureGuiApplication(); }
};

} // namespace q5::test
