// Files, streams and probes shared by the window's tests.
#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "TestFiles.h"
#include "WindowFixtures.h"

// The support's whole files, in the Qt types that these tests hold names and bytes in.
inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    WriteText(path.toStdString(),
              std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
inline QByteArray ReadBytes(const QString& path) {
    return QByteArray::fromStdString(ReadText(path.toStdString()));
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
