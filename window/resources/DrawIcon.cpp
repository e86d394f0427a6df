// Draws the program's main icon: a planar tile of four colours, its top rows packed into a short
// stream of bits beside it. The window on Linux shows it as one 24-bit image of 437 x 407 pixels;
// the Windows icon file holds the same drawing on square images of the sizes Windows asks for,
// transparent around it. Run at build time, so that no image file needs to be kept.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int IconWidth = 437;
constexpr int IconHeight = 407;

// The sizes of the Windows icon: those of the task bar, the caption, Explorer's views and the
// desktop at 100 % to 200 %. From 256 on an entry may hold a PNG; the smaller ones are bitmaps,
// which every version of Windows draws.
constexpr int IconSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
constexpr int LargestBitmapIcon = 255;

// A "Z" on a checker of two greys, in the four colours of one tile.
constexpr const char* TileRows[8] = {
    "33333333", "31111113", "00002130", "01021301", "00213010", "02130101", "31111113", "33333333",
};

// The picture, on IconWidth x IconHeight of the painter's space.
void DrawPicture(QPainter& painter) {
    const QColor palette[4] = {QColor(0x1B, 0x26, 0x3B), QColor(0x41, 0x6E, 0x8C), QColor(0x9C, 0xD6, 0xE4),
                               QColor(0xF2, 0x8C, 0x28)};
    painter.fillRect(0, 0, IconWidth, IconHeight, QColor(0x10, 0x14, 0x20));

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
}

// The picture scaled down to a square of size pixels, centred, transparent above and below it.
QImage SquareImage(const QImage& picture, int size) {
    QImage square(size, size, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    const QImage scaled = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&square);
    painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    painter.end();
    return square;
}

void PutLittleEndian(QByteArray& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QByteArray PngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return png;
}

// An icon entry's bitmap: the header of a device-independent bitmap of twice the height (the
// colours, then the mask), 32-bit colours with alpha from the bottom row up, and the 1-bit mask
// that older drawing code reads, set where the image is wholly transparent.
QByteArray BitmapOf(const QImage& image) {
    const int size = image.width();
    const int maskRow = (size + 31) / 32 * 4;
    QByteArray bitmap;
    PutLittleEndian(bitmap, 40, 4);  // header size
    PutLittleEndian(bitmap, static_cast<std::uint32_t>(size), 4);
    PutLittleEndian(bitmap, static_cast<std::uint32_t>(2 * size), 4);
    PutLittleEndian(bitmap, 1, 2);   // planes
    PutLittleEndian(bitmap, 32, 2);  // bits per pixel
    PutLittleEndian(bitmap, 0, 4);   // not compressed
    PutLittleEndian(bitmap, static_cast<std::uint32_t>(size * size * 4 + maskRow * size), 4);
    for (int i = 0; i < 4; ++i) PutLittleEndian(bitmap, 0, 4);  // resolution, colours used, important
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            bitmap.append(static_cast<char>(qBlue(pixel)));
            bitmap.append(static_cast<char>(qGreen(pixel)));
            bitmap.append(static_cast<char>(qRed(pixel)));
            bitmap.append(static_cast<char>(qAlpha(pixel)));
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < size; ++x)
            if (qAlpha(image.pixel(x, y)) == 0)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        bitmap.append(row);
    }
    return bitmap;
}

QByteArray IconFile(const QImage& picture) {
    std::vector<QByteArray> images;
    for (const int size : IconSizes) {
        const QImage square = SquareImage(picture, size);
        images.push_back(size > LargestBitmapIcon ? PngOf(square) : BitmapOf(square));
    }
    QByteArray ico;
    PutLittleEndian(ico, 0, 2);  // reserved
    PutLittleEndian(ico, 1, 2);  // an icon
    PutLittleEndian(ico, static_cast<std::uint32_t>(images.size()), 2);
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = IconSizes[i];
        PutLittleEndian(ico, static_cast<std::uint32_t>(size & 0xFF), 1);  // 256 reads 0
        PutLittleEndian(ico, static_cast<std::uint32_t>(size & 0xFF), 1);
        PutLittleEndian(ico, 0, 1);  // no palette
        PutLittleEndian(ico, 0, 1);
        PutLittleEndian(ico, 1, 2);   // planes
        PutLittleEndian(ico, 32, 2);  // bits per pixel
        PutLittleEndian(ico, static_cast<std::uint32_t>(images[i].size()), 4);
        PutLittleEndian(ico, offset, 4);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const QByteArray& image : images) ico += image;
    return ico;
}

bool WriteFile(const char* name, const QByteArray& bytes) {
    QFile file(QString::fromLocal8Bit(name));
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: DrawIcon OUT.png [OUT.ico]\n");
        return 2;
    }
    QImage picture(IconWidth, IconHeight, QImage::Format_RGB888);
    QPainter painter(&picture);
    DrawPicture(painter);
    painter.end();

    if (!WriteFile(argv[1], PngOf(picture))) return 1;
    if (argc > 2 && !WriteFile(argv[2], IconFile(picture.convertToFormat(QImage::Format_ARGB32)))) return 1;
    return 0;
}
