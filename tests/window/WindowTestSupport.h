// Files, streams and probes shared by the window's tests.
#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "FileStream.h"
#include "PlatformError.h"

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

// True while some stream of ours holds the file open for reading: creating it is then refused.
inline bool IsHeldOpen(const QString& path) {
    try {
        const auto probe = TFile::Create(path.toStdString());  // dropped unclosed: the file stays as it was
        return false;
    } catch (const TPlatformError&) {
        return true;
    }
}

// A packed stream of 160 tiles of colour 0 whose decoding fetches exactly 500 bytes: 159 tiles that
// code their eight rows (25 bits each) and one that repeats the previous row (9 bits), after the
// 8-bit tile count, 3992 bits in all. The tables stay empty, so every coded row is one colour.
inline QByteArray FiveHundredByteStream() {
    std::vector<bool> bits;
    auto put = [&](std::uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) bits.push_back(((value >> i) & 1u) != 0);
    };
    put(160, 8);
    for (int t = 0; t < 159; ++t) {
        put(1, 1);  // keep the tables in force
        for (int r = 0; r < 8; ++r) put(0, 3);
    }
    put(1, 1);
    put(0xFF, 8);
    QByteArray bytes((static_cast<int>(bits.size()) + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            bytes[static_cast<int>(i / 8)] =
                static_cast<char>(bytes[static_cast<int>(i / 8)] | (0x80 >> (i % 8)));
    return bytes;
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
