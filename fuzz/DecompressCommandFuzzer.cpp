// zedrin decompress on an arbitrary image and offset text, as a script would run it: the input is
// the offset text up to the first newline (none: no offset given, so $0), then the image's bytes.
// Whatever they are, the command must give the status the offset calls for, write exactly the
// tiles that the window at that offset decodes to, warn exactly when the stream ran past the end of
// the file, leave the image as it was, create nothing on a failure, and close every file it opened.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "TCODEC.h"
#include "Zedrin.h"

namespace fs = std::filesystem;

namespace {

// A folder of this process's own for the image and the tiles, removed when the process exits. It is
// never destroyed, so that the removal at exit can still name it.
const fs::path& WorkFolder() {
    static const fs::path* const folder = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        const auto* path = new fs::path(base / ("zedrin-fuzz-" + std::to_string(::getpid())));
        fs::create_directories(*path);
        return path;
    }();
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code error;
                                          fs::remove_all(WorkFolder(), error);
                                      }) == 0;
    static_cast<void>(removedAtExit);
    return *folder;
}

int OpenFiles() {
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) return -1;
    int count = 0;
    while (::readdir(folder) != nullptr) ++count;
    ::closedir(folder);
    return count;
}

std::string ReadAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) != 0;) text.append(buffer, got);
    return text;
}

TBytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), {});
}

// What the command should have written: the window from the offset on, decoded from the row of no
// colour that a fresh run of the program starts with.
struct TExpected {
    TBytes Tiles;
    std::uint32_t Consumed;
    bool PastEnd;
};

TExpected DecodeWindow(const TBytes& image, std::size_t offset) {
    const std::size_t length = std::min<std::size_t>(image.size() - offset, PackedFormat::ReadWindowBytes);
    TBytes packed(image.begin() + static_cast<std::ptrdiff_t>(offset),
                  image.begin() + static_cast<std::ptrdiff_t>(offset + length));
    TBytes raw(PackedFormat::ReadWindowBytes, 0);
    std::fill(std::begin(PrevRow), std::end(PrevRow), 0xFF);
    const auto codec = std::make_unique<TCODEC>();
    const TDecompressCounts counts = codec->Decompress(packed, raw);
    raw.resize(counts.Produced);
    return {raw, counts.Consumed, codec->BytesPastEnd() != 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* newline = std::find(data, data + size, '\n');
    const bool offsetGiven = newline != data + size;
    std::string offsetText(reinterpret_cast<const char*>(data), newline - data);
    // A command line cannot carry a zero byte.
    if (offsetGiven && offsetText.find('\0') != std::string::npos) return 0;
    const TBytes image(offsetGiven ? newline + 1 : data, data + size);

    const fs::path imagePath = WorkFolder() / "image.bin";
    const fs::path outPath = WorkFolder() / "tiles.chr";
    {
        std::ofstream out(imagePath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        ZEDRIN_CHECK(out.good());
    }
    fs::remove(outPath);

    std::vector<std::string> args = {"decompress", imagePath.string(), "-o", outPath.string()};
    if (offsetGiven)
        args.insert(args.end(), {"-s", offsetText});
    else
        offsetText = "$0";

    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ZEDRIN_CHECK(out != nullptr && err != nullptr);
    const int filesBefore = OpenFiles();
    std::fill(std::begin(PrevRow), std::end(PrevRow), 0xFF);
    const int status = RunZedrin(args, {out, err});
    ZEDRIN_CHECK(OpenFiles() == filesBefore);
    const std::string printed = ReadAll(out);
    const std::string errors = ReadAll(err);
    std::fclose(out);
    std::fclose(err);

    ZEDRIN_CHECK(ReadFile(imagePath) == image);
    std::int32_t offset = 0;
    const bool inside =
        TryStrToOffset(offsetText, offset) && offset >= 0 && static_cast<std::size_t>(offset) < image.size();
    if (!inside) {
        ZEDRIN_CHECK(status == 1);
        ZEDRIN_CHECK(errors.rfind("zedrin: ", 0) == 0 && printed.empty());
        ZEDRIN_CHECK(!fs::exists(outPath));
        return 0;
    }

    const TExpected expected = DecodeWindow(image, static_cast<std::size_t>(offset));
    ZEDRIN_CHECK(status == 0);
    ZEDRIN_CHECK(ReadFile(outPath) == expected.Tiles);
    ZEDRIN_CHECK(printed.rfind("Размер архива - " + std::to_string(expected.Consumed) + " байт\n", 0) == 0);
    ZEDRIN_CHECK(errors.empty() != expected.PastEnd);
    // Nothing but the tiles is left beside them: no temporary file survives the write.
    ZEDRIN_CHECK(std::distance(fs::directory_iterator(WorkFolder()), fs::directory_iterator()) == 2);
    return 0;
}
