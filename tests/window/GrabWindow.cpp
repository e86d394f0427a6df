// Saves a rectangle of the X screen as a PNG: the end-to-end test keeps a picture of the window as
// it was driven, which also serves as the screenshot of the README.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: GrabWindow X Y WIDTH HEIGHT OUT.png\n");
        return 2;
    }
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0, atoi(argv[1]), atoi(argv[2]),
                                                                         atoi(argv[3]), atoi(argv[4]));
    return picture.save(QString::fromLocal8Bit(argv[5]), "PNG") ? 0 : 1;
}
