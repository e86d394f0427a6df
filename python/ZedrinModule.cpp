// import zedrin: the codec, the scan and the tile sheets for scripts, over bytes they already hold.
#include <pybind11/pybind11.h>

#include "Bindings.h"
#include "ModuleErrors.h"

namespace py = pybind11;

// Builds the extension module: its docstring and version first, then its error classes, then each
// group of functions, each added onto the one module object by its own Bind function.
PYBIND11_MODULE(zedrin, module) {
    module.doc() =
        "The packed tile streams of cartridge-era game images, for scripts.\n"
        "\n"
        "A packed stream is one game developer's bit-packed form of 8 x 8 tiles of 2 bits a pixel\n"
        "(planar tiles: 16 bytes a tile, in two bit planes). This module decodes and codes such\n"
        "streams, finds them in an image, puts new ones in place of old ones, and turns tiles into\n"
        "PNG tile sheets and back, makes and applies IPS and BPS patches, exactly as the zedrin command line "
        "does, over any bytes a script\n"
        "holds: bytes, bytearray, memoryview, mmap or anything else with the buffer protocol\n"
        "whose items are numbers (taken as their bytes).\n"
        "Nothing is read from or written to files.\n"
        "\n"
        "Every call starts from the state of a fresh run of zedrin, so it gives what a separate run\n"
        "of the command line gives, whatever ran before it; nothing is shared between calls or\n"
        "threads. scan() and compress(smallest=True) let other Python threads run meanwhile.\n"
        "\n"
        "Every refusal raises zedrin.Error or one of its subclasses, with the text that the command\n"
        "line prints. A buffer must not change while a call that reads it runs.";
    // ZEDRIN_VERSION is a macro that the build must define, or this line does not compile.
    module.attr("__version__") = ZEDRIN_VERSION;
    // The error classes are set up ahead of every Bind call, so they are on the module before any
    // function is registered.
    DefineErrors(module);
    BindCodec(module);
    BindScan(module);
    BindSheets(module);
    BindInsert(module);
    BindPatches(module);
    // Runs last, after every group of functions has been added to the module.
    PublishAsBuiltins(module);
}
