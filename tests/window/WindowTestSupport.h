// Files, streams and probes shared by the window's tests.
#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QString>

#include "WindowFixtures.h"

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the fixture %s", qPrintable(path));
    file.write(bytes);
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return file.readAll();
}

inline QString ClipboardText() { return QGuiApplication::clipboard()->text(); }

// The program's own application object and title, so that the default error report reads as it
// does in the program; Qt Test runs inside it.
#define ZEDRIN_WINDOW_TEST_MAIN(TestClass)      \
    int main(int argc, char** argv) {           \
        TProgram program(argc, argv);           \
        program.Title = ProgramTitle;           \
        TestClass test;                         \
        return QTest::qExec(&test, argc, argv); \
    }
