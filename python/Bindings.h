// The parts of the module, each defined in a file of its own; the module file registers them.
#pragma once

#include <pybind11/pybind11.h>

void BindCodec(pybind11::module_& module);
void BindScan(pybind11::module_& module);
void BindSheets(pybind11::module_& module);
void BindInsert(pybind11::module_& module);
void BindPatches(pybind11::module_& module);

// Publishes each function defined by the parts as a built-in function of the module, with the
// signature its docstring's first lines give; called once every part is bound.
void PublishAsBuiltins(pybind11::module_& module);
