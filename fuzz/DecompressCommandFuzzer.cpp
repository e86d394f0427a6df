// zedrin decompress on an arbitrary image and offset text, as a script would run it: the input is
// the offset text up to the first newline (none: no offset given, so $0), then the image's bytes.
// Whatever they are, the command must give the status the offset calls for, write exactly the
// tiles that the window at that offset decodes to, warn exactly when the stream ran past the end of
// the file, leave the image as it was, create nothing on a failure, and close every file it opened.
// The same image on standard input, read as a stream, must give the same status and tiles.
#include <algorithm>
#include <memory>

#include "CommandFuzzSupport.h"
#include "OffsetText.h"
#include "PackedFormat.h"

namespace {

// What the command should have written: the window from the offset on, decoded from the row of no
// colour that a fresh run of the program starts with.
struct TExpected {
    TBytes Tiles;
    std::uint32_t Consumed;
    bool PastEnd;
};

TExpected DecodeWindow(const TBytes& image, std::size_t offset) {
    const std::size_t length = std::min<std::size_t>(image.size() - offset, PackedFormat::ReadWindowBytes);
    TDecodedStream decoded = DecodeAlone(std::span(image).subspan(offset, length));
    return {std::move(decoded.Tiles), decoded.Consumed, decoded.PastEnd != 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* newline = std::find(data, data + size, '\n');
    const bool offsetGiven = newline != data + size;
    std::string offsetText(reinterpret_cast<const char*>(data), static_cast<std::size_t>(newline - data));
    // A command line cannot carry a zero byte.
    if (offsetGiven && offsetText.find('\0') != std::string::npos) return 0;
    const TBytes image(offsetGiven ? newline + 1 : data, data + size);

    const std::filesystem::path imagePath = WorkFolder() / "image.bin";
    const std::filesystem::path outPath = WorkFolder() / "tiles.chr";
    WriteFile(imagePath, image);
    std::filesystem::remove(outPath);

    std::vector<std::string> args = {"decompress", imagePath.string(), "-o", outPath.string()};
    if (offsetGiven)
        args.insert(args.end(), {"-s", offsetText});
    else
        offsetText = "$0";
    const TCommandRun run = RunCommand(args);
    const std::size_t filesLeft = FilesInWorkFolder();
    const TBytes written = ReadFile(outPath);
    std::filesystem::remove(outPath);
    args[1] = "-";
    const TCommandRun piped = RunCommand(args, image);
    ZEDRIN_CHECK(piped.Status == run.Status && piped.Out == run.Out);
    ZEDRIN_CHECK(FilesInWorkFolder() == filesLeft && ReadFile(outPath) == written);

    ZEDRIN_CHECK(ReadFile(imagePath) == image);
    std::int32_t offset = 0;
    const bool inside =
        TryStrToOffset(offsetText, offset) && offset >= 0 && static_cast<std::size_t>(offset) < image.size();
    if (!inside) {
        ZEDRIN_CHECK(run.Status == 1);
        ZEDRIN_CHECK(run.Err.rfind("zedrin: ", 0) == 0 && run.Out.empty());
        ZEDRIN_CHECK(filesLeft == 1);
        return 0;
    }

    const TExpected expected = DecodeWindow(image, static_cast<std::size_t>(offset));
    ZEDRIN_CHECK(run.Status == 0);
    ZEDRIN_CHECK(written == expected.Tiles);
    ZEDRIN_CHECK(run.Out.rfind("Размер архива - " + std::to_string(expected.Consumed) + " байт\n", 0) == 0);
    ZEDRIN_CHECK(run.Err.empty() != expected.PastEnd);
    // Nothing but the tiles is left beside the image: no temporary file survives the write.
    ZEDRIN_CHECK(filesLeft == 2);
    return 0;
}
