// The exceptions of the module: one base class, zedrin.Error, and a subclass for each refusal that
// a script may want to catch apart. The texts are those that the command line prints after
// "zedrin: ", from the same functions of the libraries, with the buffer named where it names a file.
#pragma once

#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>

enum class TErrorKind {
    Error,         // the base: an argument the module cannot take
    OffsetError,   // an offset outside the data or beyond the largest offset
    TooManyTiles,  // more tiles than a stream or a sheet carries
    SheetError,    // a sheet that cannot be read or written, a palette or layout that is none
    DoesNotFit,    // a stream longer than the room it is to go into
    NotGivenBack,  // a new image that does not decode to the tiles it was to hold
    TileCount,     // a new stream of another tile count than the one it replaces
    CutShort,      // a packed stream given that ends before its own end
    PatchError,    // an IPS or BPS that cannot be made or applied
};

// Thrown inside the module and turned into the Python exception of its kind.
class TModuleError : public std::runtime_error {
public:
    TModuleError(TErrorKind kind, const std::string& message) : std::runtime_error(message), Kind(kind) {}
    TErrorKind Kind;
};

// Creates the exception classes in module and registers the translation of TModuleError and of
// the libraries' own errors.
void DefineErrors(pybind11::module_& module);

// What the buffer is called in messages where the command line names a file.
inline constexpr const char* BufferName = "the buffer";
