// diff and patch: IPS and BPS patches between images a script holds, as zedrin diff and zedrin
// patch make and apply them.
#include <pybind11/pybind11.h>

#include "Bindings.h"
#include "BufferView.h"
#include "ModuleArguments.h"
#include "ModuleErrors.h"
#include "Patch.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// The format name is checked before either buffer is opened; the views are made while the GIL is
// held and keep both buffers open while the patch is made without the GIL, so other Python threads
// run meanwhile.
py::bytes Diff(const py::object& original, const py::object& changed, const std::string& format) {
    const TPatchFormat known = PatchFormatNamed(format);
    const TBufferView originalView(original), changedView(changed);
    TBytes patch;
    {
        const py::gil_scoped_release released;
        patch = MakePatch(known, originalView.Bytes(), changedView.Bytes());
    }
    // The bytes object is built only after the block's end has taken the GIL back, since creating
    // a Python object needs it.
    return BytesOf(patch);
}

// If ApplyPatch throws TPatchError, leaving the block takes back the GIL before the translator
// turns the error into zedrin.PatchError.
py::bytes Patch(const py::object& image, const py::object& patch) {
    const TBufferView imageView(image), patchView(patch);
    TBytes result;
    {
        const py::gil_scoped_release released;
        result = ApplyPatch(imageView.Bytes(), patchView.Bytes());
    }
    return BytesOf(result);
}

}  // namespace

void BindPatches(py::module_& module) {
    // With no format given, the patch is BPS.
    module.def("diff", &Diff, "original"_a, "changed"_a, "format"_a = "bps",
               "diff(original, changed, format='bps') -> bytes\n"
               "\n"
               "The patch that turns original into changed, as zedrin diff writes it: format 'bps'\n"
               "(the CRC-32s of both images recorded, so that another image refuses it) or 'ips'\n"
               "(images of at most 16 MiB; PatchError beyond). The same images always give the same\n"
               "patch.");
    module.def("patch", &Patch, "image"_a, "patch"_a,
               "patch(image, patch) -> bytes\n"
               "\n"
               "image with an IPS or BPS patch applied, the format told by how the patch begins, as\n"
               "zedrin patch applies it; image itself is left as it was. Raises PatchError, with the\n"
               "command line's words, for a patch cut short, damaged, going on after its end, made\n"
               "for another image, or making an image of more than 1 GiB (refused before it is made).");
}
