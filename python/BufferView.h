// Bytes that a script holds, taken through the buffer protocol without a copy: bytes, bytearray,
// memoryview, mmap, array and whatever else exports a C-contiguous buffer of plain numbers. Items of
// any size are taken as their bytes; items that are no numbers (Python objects, pointers, text,
// records) are refused, as their bytes are no data of the script's.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

class TBufferView {
public:
    // Raises TypeError for an object that exports no buffer or one of items that are no numbers,
    // and BufferError for one that is not contiguous, as Python's own functions that take bytes do.
    explicit TBufferView(pybind11::handle object) {
        if (PyObject_GetBuffer(object.ptr(), &View, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) != 0)
            throw pybind11::error_already_set();
        if (!OfNumbers(View.format)) {
            const std::string format = View.format;
            PyBuffer_Release(&View);
            throw pybind11::type_error("a buffer of bytes is needed, not one of items of format '" + format +
                                       "'");
        }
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
    // One item of the struct module's codes of characters and numbers, in any byte order.
    static bool OfNumbers(const char* format) {
        if (!format) return true;  // bytes
        if (*format && std::strchr("@=<>!", *format)) ++format;
        return format[0] != '\0' && format[1] == '\0' && std::strchr("cbB?hHiIlLqQnNefd", format[0]);
    }

    Py_buffer View{};
};
