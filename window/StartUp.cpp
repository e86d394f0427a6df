/*
 * Runs the main window until the program ends, deletes it, then frees the shared byte buffers
 * before returning the exit code.
 */
#include "StartUp.h"

#include "Main.h"
#include "Program.h"

int RunProgram(int argc, char** argv) {
    int result;
    {
        TProgram program(argc, argv);
        program.Title = ProgramTitle;
        Form1 = new TForm1;
        result = program.Run(*Form1);
        delete Form1;
        Form1 = nullptr;
    }
    Main::ReleaseByteArrays();
    return result;
}
