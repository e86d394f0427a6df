// The module's functions published as built-in functions of the module.
#include <pybind11/pybind11.h>

#include <array>
#include <string>
#include <utility>

#include "Bindings.h"

namespace py = pybind11;

namespace {

// pybind11 makes each function of a module a method of the capsule that holds its record, which
// help() shows as "method of builtins.PyCapsule instance", with a signature of its own making
// ("data: object"). Each is published instead as a built-in function of the module that calls it,
// with the signature of its docstring's first lines, which inspect.signature() reads too.
constexpr std::size_t FunctionCount = 9;
PyObject* Wrapped[FunctionCount] = {};
PyMethodDef Definitions[FunctionCount] = {};
std::string Docs[FunctionCount];

template <std::size_t N>
PyObject* CallWrapped(PyObject*, PyObject* args, PyObject* kwargs) {
    return PyObject_Call(Wrapped[N], args, kwargs);
}

template <std::size_t... N>
constexpr std::array<PyCFunctionWithKeywords, FunctionCount> Callers(std::index_sequence<N...>) {
    return {&CallWrapped<N>...};
}

// "name(a, b=1) -> R\n\ntext" as the C API's text signature: "name($module, a, b=1)\n--\n\n-> R\n\ntext".
std::string WithTextSignature(const std::string& doc) {
    const std::size_t paragraph = doc.find("\n\n");
    std::string first = doc.substr(0, paragraph);
    for (std::size_t at; (at = first.find('\n')) != std::string::npos;) {
        const std::size_t next = first.find_first_not_of(' ', at + 1);
        first.replace(at, next - at, " ");
    }
    const std::size_t arrow = first.rfind(") -> ");
    std::string signature = first.substr(0, arrow + 1);
    signature.insert(signature.find('(') + 1, "$module, ");
    return signature + "\n--\n\n" + first.substr(arrow + 2) + doc.substr(paragraph);
}

}  // namespace

void PublishAsBuiltins(py::module_& module) {
    static constexpr const char* Names[FunctionCount] = {"decompress",     "compress", "info",
                                                         "scan",           "insert",   "sheet_to_png",
                                                         "sheet_from_png", "diff",     "patch"};
    static constexpr std::array<PyCFunctionWithKeywords, FunctionCount> Calls =
        Callers(std::make_index_sequence<FunctionCount>());
    for (std::size_t n = 0; n < FunctionCount; ++n) {
        py::object function = module.attr(Names[n]);
        // pybind11 writes its own signature line and an empty line first, then the docstring given.
        const std::string doc = function.attr("__doc__").cast<std::string>();
        Docs[n] = WithTextSignature(doc.substr(doc.find_first_not_of('\n', doc.find('\n'))));
        Wrapped[n] = function.release().ptr();
        Definitions[n] = {Names[n], reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Calls[n])),
                          METH_VARARGS | METH_KEYWORDS, Docs[n].c_str()};
        PyObject* builtin = PyCFunction_NewEx(&Definitions[n], module.ptr(), py::str("zedrin").ptr());
        if (!builtin) throw py::error_already_set();
        module.attr(Names[n]) = py::reinterpret_steal<py::object>(builtin);
    }
}
