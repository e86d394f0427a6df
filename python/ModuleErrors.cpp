/*
 * Creates the module's exception classes, one base zedrin.Error with eight subclasses of it, and
 * installs the translator that turns C++ errors thrown inside the module into them. Each class is
 * stored in Classes at the index of its TErrorKind. The translator finds its class through that
 * index, so DefineErrors must run before any function of the module can throw, and the assignments
 * below must follow the enum's order.
 */
#include "ModuleErrors.h"

#include "PatchError.h"
#include "PngSheet.h"

namespace py = pybind11;

namespace {

// One for each TErrorKind, in its order; created once, when the module is first imported, and
// kept for the life of the interpreter as every extension keeps its exception classes.
PyObject* Classes[9] = {};

// The dotted name gives the class the module zedrin and its short name; it is added to the module
// under that short name, so scripts write zedrin.OffsetError.
PyObject* NewClass(py::module_& module, const char* name, PyObject* base, const char* doc) {
    const std::string qualified = std::string("zedrin.") + name;
    PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, base, nullptr);
    if (!type) throw py::error_already_set();
    module.add_object(name, py::handle(type));
    return type;
}

}  // namespace

void DefineErrors(py::module_& module) {
    PyObject* base = NewClass(module, "Error", PyExc_Exception,
                              "The base class of every refusal of the module. Its text is the one that "
                              "the zedrin command line prints after 'zedrin: '.");
    // Index 0 is TErrorKind::Error and each later index is the enum value of its kind, e.g. 8 for
    // PatchError; every subclass derives from base, so catching zedrin.Error catches them all.
    Classes[0] = base;
    Classes[1] = NewClass(module, "OffsetError", base,
                          "An offset that lies outside the data, is negative, or is beyond the largest "
                          "offset ($7FFFFFFF).");
    Classes[2] = NewClass(module, "TooManyTilesError", base,
                          "More tiles than a packed stream (255) or a tile sheet (4096) carries.");
    Classes[3] = NewClass(module, "SheetError", base,
                          "A tile sheet that cannot be read or written, or a palette, layout or column "
                          "count that is none.");
    Classes[4] = NewClass(module, "DoesNotFitError", base,
                          "A new stream longer than the room it is to go into; nothing was made.");
    Classes[5] = NewClass(module, "NotGivenBackError", base,
                          "A new image whose stream does not decode to the tiles it was to hold.");
    Classes[6] = NewClass(module, "TileCountError", base,
                          "A new stream of another tile count than the stream it would replace, which is "
                          "the count the game reads there.");
    Classes[7] =
        NewClass(module, "CutShortError", base, "A packed stream given that ends before its own end.");
    Classes[8] =
        NewClass(module, "PatchError", base,
                 "An IPS or BPS patch that cannot be applied (cut short, damaged, going on after its "
                 "end, made for another image, making too large an image) or made (an IPS of an "
                 "image past 16 MiB).");

    // TModuleError picks its class by its Kind, while the libraries' TSheetError and TPatchError
    // always map to a fixed class; any other exception leaves the catches uncaught, so pybind11
    // goes on to its other translators.
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const TModuleError& error) {
            PyErr_SetString(Classes[static_cast<int>(error.Kind)], error.what());
        } catch (const TSheetError& error) {
            PyErr_SetString(Classes[static_cast<int>(TErrorKind::SheetError)], error.what());
        } catch (const TPatchError& error) {
            PyErr_SetString(Classes[static_cast<int>(TErrorKind::PatchError)], error.what());
        }
    });
}
