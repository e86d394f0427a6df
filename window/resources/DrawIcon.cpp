// Draws the program's main icon, a single 24-bit image of 437 x 407 pixels: a planar tile of four
// colours, its top rows packed into a short stream of bits beside it. Run at build time, so that no
// image file needs to be kept.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int IconWidth = 437;
constexpr int IconHeight = 407;

// A "Z" on a checker of two greys, in the four colours of one tile.
constexpr const char* TileRows[8] = {
    "33333333", "31111113", "00002130", "01021301", "00213010", "02130101", "31111113", "33333333",
};

void PutLittleEndian(QByteArray& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An icon file of one entry holding the picture as PNG: the only form in which an icon may be larger
// than 256 pixels (the entry's width and height then read 0, the real size is the PNG's own).
QByteArray IconFile(const QByteArray& png) {
    QByteArray ico;
    PutLittleEndian(ico, 0, 2);  // reserved
    PutLittleEndian(ico, 1, 2);  // an icon
    PutLittleEndian(ico, 1, 2);  // one image
    PutLittleEndian(ico, 0, 1);  // width 256 or more
    PutLittleEndian(ico, 0, 1);  // height 256 or more
    PutLittleEndian(ico, 0, 1);  // no palette
    PutLittleEndian(ico, 0, 1);
    PutLittleEndian(ico, 1, 2);   // planes
    PutLittleEndian(ico, 24, 2);  // bits per pixel
    PutLittleEndian(ico, static_cast<std::uint32_t>(png.size()), 4);
    PutLittleEndian(ico, 6 + 16, 4);  // the image follows the one entry
    return ico + png;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: DrawIcon OUT.png [OUT.ico]\n");
        return 2;
    }
    const QColor palette[4] = {QColor(0x1B, 0x26, 0x3B), QColor(0x41, 0x6E, 0x8C), QColor(0x9C, 0xD6, 0xE4),
                               QColor(0xF2, 0x8C, 0x28)};
    QImage image(IconWidth, IconHeight, QImage::Format_RGB888);
    image.fill(QColor(0x10, 0x14, 0x20));
    QPainter painter(&image);

    constexpr int cell = 40;
    constexpr int left = 18;
    constexpr int top = (IconHeight - 8 * cell) / 2;
    for (int r = 0; r < 8; ++r) {
        for (int x = 0; x < 8; ++x) {
            painter.fillRect(left + x * cell, top + r * cell, cell - 2, cell - 2,
                             palette[TileRows[r][x] - '0']);
        }
    }

    // The packed stream: a column of bits, long runs for the rows that repeat.
    constexpr int bitLeft = left + 8 * cell + 16;
    constexpr int bitSize = 14;
    for (int i = 0; i < 20; ++i) {
        const bool one = ((0x5A3C9u >> i) & 1u) != 0;
        const int y = top + i * (bitSize + 2);
        painter.fillRect(bitLeft, y, bitSize, bitSize, one ? palette[3] : palette[1]);
        painter.fillRect(bitLeft + bitSize + 4, y, bitSize, bitSize, one ? palette[1] : palette[2]);
    }
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return 1;
    QFile pngFile(QString::fromLocal8Bit(argv[1]));
    if (!pngFile.open(QIODevice::WriteOnly) || pngFile.write(png) != png.size()) return 1;
    if (argc > 2) {
        QFile icoFile(QString::fromLocal8Bit(argv[2]));
        const QByteArray ico = IconFile(png);
        if (!icoFile.open(QIODevice::WriteOnly) || icoFile.write(ico) != ico.size()) return 1;
    }
    return 0;
}
