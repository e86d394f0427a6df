#include "StartUp.h"

#include <QApplication>
#include <QIcon>

#include "Main.h"
#include "Program.h"

int RunProgram(int argc, char** argv) {
    int result;
    {
        TProgram program(argc, argv);
        program.Title = ProgramTitle;
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/zedrin/icon.png")));
        Form1 = new TForm1;
        result = program.Run(*Form1);
        delete Form1;
        Form1 = nullptr;
    }
    Main::ReleaseByteArrays();
    return result;
}
