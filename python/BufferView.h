// Bytes that a script holds, taken through the buffer protocol without a copy: bytes, bytearray,
// memoryview, mmap, array and whatever else exports a C-contiguous buffer. Items of any size are
// taken as their bytes.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <span>

class TBufferView {
public:
    // Raises TypeError for an object that exports no buffer and BufferError for one that is not
    // contiguous, as Python's own functions that take bytes do.
    explicit TBufferView(pybind11::handle object) {
        if (PyObject_GetBuffer(object.ptr(), &View, PyBUF_SIMPLE) != 0) throw pybind11::error_already_set();
    }
    TBufferView(const TBufferView&) = delete;
    TBufferView& operator=(const TBufferView&) = delete;
    // Releasing a view may run Python code (the exporter's), so it needs the GIL.
    ~TBufferView() {
        pybind11::gil_scoped_acquire gil;
        PyBuffer_Release(&View);
    }

    // While the view is held the exporter keeps its memory where it is (a bytearray cannot be
    // resized, an mmap cannot be closed), so the span stays valid with the GIL released.
    std::span<const std::uint8_t> Bytes() const {
        return {static_cast<const std::uint8_t*>(View.buf), static_cast<std::size_t>(View.len)};
    }

private:
    Py_buffer View{};
};
