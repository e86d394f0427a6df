// zedrin scan as a script uses it: streams placed in images are found where they were put, the
// hiding of candidates inside a stream, images with nothing in them, and --extract.
#include <nlohmann/json.hpp>

#include "CliTestSupport.h"
#include "StreamFixtures.h"
#include "StreamScanner.h"

namespace {

namespace fs = std::filesystem;

struct TPlaced {
    std::uint64_t Offset;
    TCodedStream Stream;
    bool Smallest;
    std::string Name;
};

// An image of carrier bytes with the streams between them, each at an odd or an even offset by
// turns.
class TPlacedImage {
public:
    void Place(const TCodedStream& stream, bool smallest, const std::string& name, const TBytes& carrier) {
        const std::size_t gap = 700 + Placed.size() % 2;
        const std::size_t from = (Placed.size() * 4099) % (carrier.size() - gap);
        Image.insert(Image.end(), carrier.begin() + static_cast<std::ptrdiff_t>(from),
                     carrier.begin() + static_cast<std::ptrdiff_t>(from + gap));
        Placed.push_back({Image.size(), stream, smallest, name});
        Image.insert(Image.end(), stream.Packed.begin(), stream.Packed.end());
    }

    TBytes Image;
    std::vector<TPlaced> Placed;
};

class ScanCommand : public TempDirTest {
protected:
    // The streams that zedrin scan --json lists, by offset.
    std::map<std::uint64_t, nlohmann::json> Scan(const TBytes& image, std::vector<std::string> options = {}) {
        const fs::path path = Dir / "image.bin";
        WriteFile(path, image);
        std::vector<std::string> args = {"scan", path.string(), "--json"};
        args.insert(args.end(), options.begin(), options.end());
        const TRun run = RunCli(args);
        EXPECT_EQ(run.Status, 0) << run.Err;
        std::map<std::uint64_t, nlohmann::json> found;
        for (const nlohmann::json& stream : nlohmann::json::parse(run.Out))
            found[stream.at("offset").get<std::uint64_t>()] = stream;
        return found;
    }

    // Chance bytes just before a stream may begin a candidate that runs on into the stream's own
    // tiles; such a one does not recompress exactly, so it hides no stream that does: those are
    // listed without --all, the others with it.
    void ExpectFound(const TPlacedImage& placed) {
        const std::map<std::uint64_t, nlohmann::json> found = Scan(placed.Image, {"--all"});
        const std::map<std::uint64_t, nlohmann::json> plain = Scan(placed.Image);
        for (const TPlaced& stream : placed.Placed) {
            const std::string name =
                stream.Name + (stream.Smallest ? ", smallest" : "") + " at " + std::to_string(stream.Offset);
            const auto at = found.find(stream.Offset);
            ASSERT_NE(at, found.end()) << name;
            EXPECT_EQ(at->second.at("tiles"), stream.Stream.Tiles.size() / 16) << name;
            EXPECT_EQ(at->second.at("length"), stream.Stream.Packed.size()) << name;
            EXPECT_EQ(at->second.at("segments"), stream.Stream.Segments) << name;
            if (!stream.Smallest) {
                EXPECT_EQ(at->second.at("exact"), true) << name;
                EXPECT_EQ(plain.count(stream.Offset), 1u) << name << ": hidden";
            }
        }
    }
};

TEST_F(ScanCommand, FindsGeneratedStreamsWhereTheyWerePlaced) {
    TTileGenerator generator(31);
    const TBytes carrier = RandomBytes(1 << 14, 32);
    TPlacedImage placed;
    for (int k = 0; k < 24; ++k) {
        const TBytes tiles = generator.PlanarTiles(k == 0 ? 255 : 4 + generator.Below(120));
        placed.Place(CodedStream(tiles, k % 3 == 2), k % 3 == 2, "generated " + std::to_string(k), carrier);
    }
    ExpectFound(placed);
}

TEST_F(ScanCommand, FindsCorpusBankStreamsInCorpusImagesAndRandomBytes) {
    const std::vector<TBankPiece> pieces = CorpusPieces();
    std::vector<TBytes> carriers;
    std::error_code error;
    if (fs::is_directory(StreamCorpusDir() / "rom", error))
        for (const auto& entry : fs::directory_iterator(StreamCorpusDir() / "rom"))
            carriers.push_back(FileBytes(entry.path()));
    if (pieces.empty() || carriers.empty())
        GTEST_SKIP() << "no corpus banks and images in " << StreamCorpusDir();
    carriers.push_back(RandomBytes(1 << 14, 33));

    TPlacedImage placed;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].Tiles.size() < 4 * PackedFormat::TileBytes) continue;  // fewer than scan lists
        for (const bool smallest : {false, true})
            placed.Place(CodedStream(pieces[k].Tiles, smallest), smallest, pieces[k].Name,
                         carriers[(2 * k + smallest) % carriers.size()]);
    }
    ExpectFound(placed);
}

// A candidate that begins inside a listed stream is left out, and only such a one: --all lists
// every candidate, and what it adds lies inside a stream that the plain scan lists.
TEST_F(ScanCommand, HidesOnlyTheCandidatesInsideAListedStream) {
    TTileGenerator generator(41);
    TBytes image = RandomBytes(1 << 12, 42);
    for (int k = 0; k < 40; ++k) {
        const TCodedStream stream = CodedStream(generator.PlanarTiles(20 + generator.Below(60)), k % 2);
        image.insert(image.end(), stream.Packed.begin(), stream.Packed.end());
    }
    const std::map<std::uint64_t, nlohmann::json> listed = Scan(image, {"--min-tiles", "1"});
    const std::map<std::uint64_t, nlohmann::json> all = Scan(image, {"--min-tiles", "1", "--all"});
    // Listed inside the stream before it only where that one is not exact and this one is, and
    // then said to overlap it: a chance candidate never hides a real stream.
    std::uint64_t end = 0, before = 0;
    bool beforeExact = false;
    for (const auto& [offset, stream] : listed) {
        if (offset < end) {
            EXPECT_TRUE(stream.at("exact").get<bool>() && !beforeExact) << offset;
            EXPECT_EQ(stream.value("overlaps", std::uint64_t{0}), before) << offset;
        } else {
            EXPECT_FALSE(stream.contains("overlaps")) << offset;
        }
        end = offset + stream.at("length").get<std::uint64_t>();
        before = offset;
        beforeExact = stream.at("exact").get<bool>();
    }
    std::size_t hidden = 0;
    for (const auto& [offset, stream] : all) {
        if (listed.count(offset)) continue;
        ++hidden;
        auto owner = listed.lower_bound(offset);
        ASSERT_NE(owner, listed.begin()) << offset;
        --owner;
        EXPECT_LT(offset, owner->first + owner->second.at("length").get<std::uint64_t>()) << offset;
    }
    EXPECT_GT(hidden, 0u) << "the image should hold a candidate inside a stream";
}

TEST_F(ScanCommand, ImagesWithoutStreams) {
    const struct {
        const char* Name;
        TBytes Image;
    } cases[] = {
        {"zeros", TBytes(1 << 12, 0x00)},
        {"0xFF", TBytes(1 << 12, 0xFF)},
        {"empty", {}},
        {"one byte", {0x05}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Scan(c.Image, {"--min-tiles", "1"}).empty()) << c.Name;
        const fs::path path = Dir / "image.bin";
        const TRun run = RunCli({"scan", path.string()});
        EXPECT_EQ(run.Status, 0) << c.Name;
        EXPECT_EQ(run.Out.rfind(Plural(c.Image.size(), "offset") + " of ", 0), 0u) << run.Out;
        EXPECT_TRUE(run.Out.ends_with(": 0 streams found\n")) << run.Out;
    }
}

// One tile whose last byte is all 0 bits: whole at the end of the image it is listed; a byte short
// it would run past the end, though the decoder would read the same tiles.
TEST_F(ScanCommand, AStreamOneByteShortAtTheEndIsNotListed) {
    const TBytes stream = BitsToBytes("00000001 0 00 00 011 011  0 00 1111111  111111  0 00 0000000");
    TBytes image(64, 0);
    image.insert(image.end(), stream.begin(), stream.end());
    EXPECT_EQ(Scan(image, {"--min-tiles", "1"}).count(64), 1u);
    image.pop_back();
    EXPECT_EQ(Scan(image, {"--min-tiles", "1"}).count(64), 0u);
}

TEST_F(ScanCommand, ListsOneLineAStreamAndTakesARange) {
    TTileGenerator generator(51);
    const TCodedStream stream = CodedStream(generator.PlanarTiles(9), false);
    TBytes image(0x11, 0);
    image.insert(image.end(), stream.Packed.begin(), stream.Packed.end());
    image.resize(image.size() + 0x10, 0);
    const fs::path path = Dir / "image.bin";
    WriteFile(path, image);

    TRun run = RunCli({"scan", path.string(), "--from", "$11", "--to", "$12"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    char line[128];
    std::snprintf(line, sizeof line, "$000011    9 tiles  %5zu bytes  %3u %-8s  exact\n",
                  stream.Packed.size(), stream.Segments, stream.Segments == 1 ? "segment" : "segments");
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n') + 1), line);
    EXPECT_NE(run.Out.find("1 offset of"), std::string::npos) << run.Out;

    EXPECT_EQ(RunCli({"scan", path.string(), "--from", "$12"}).Out.find("$000011"), std::string::npos);
    EXPECT_EQ(RunCli({"scan", path.string(), "--to", "$1000"}).Status, 1);
    EXPECT_EQ(RunCli({"scan", path.string(), "--from", "$5", "--to", "$4"}).Status, 1);
    EXPECT_EQ(RunCli({"scan", path.string(), "--min-tiles", "0"}).Status, 2);
    EXPECT_EQ(RunCli({"scan", path.string(), "--png"}).Status, 2);
    for (const char* threads : {"0", "", "x", "-1", "1025"})
        EXPECT_EQ(RunCli({"scan", path.string(), "--threads", threads}).Status, 2) << threads;
    run = RunCli({"scan", path.string(), "--threads", "3", "--from", "$11", "--to", "$12"});
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n') + 1), line) << run.Err;
    EXPECT_EQ(RunCli({"scan", (Dir / "missing.bin").string()}).Status, 3);
}

TEST_F(ScanCommand, ExtractsTilesAndSheetsButReplacesAFileOnlyWithForce) {
    TTileGenerator generator(61);
    const TCodedStream stream = CodedStream(generator.PlanarTiles(12), false);
    TBytes image(0x20, 0);
    image.insert(image.end(), stream.Packed.begin(), stream.Packed.end());
    const fs::path path = Dir / "image.bin";
    WriteFile(path, image);
    const fs::path out = Dir / "out";
    fs::create_directories(out);
    const TBytes mine = {'m', 'i', 'n', 'e'};
    WriteFile(out / "000020.chr", mine);

    const TRun refused = RunCli({"scan", path.string(), "--extract", out.string(), "--png"});
    EXPECT_EQ(refused.Status, 3);
    EXPECT_NE(refused.Err.find("000020.chr"), std::string::npos) << refused.Err;
    EXPECT_EQ(ReadFile(out / "000020.chr"), mine);
    EXPECT_FALSE(fs::exists(out / "000020.png"));

    const TRun forced = RunCli({"scan", path.string(), "--extract", out.string(), "--png", "--force"});
    ASSERT_EQ(forced.Status, 0) << forced.Err;
    EXPECT_EQ(ReadFile(out / "000020.chr"), stream.Tiles);
    const TBytes sheet = ReadFile(out / "000020.png");
    ASSERT_GE(sheet.size(), 8u);
    EXPECT_EQ(TBytes(sheet.begin(), sheet.begin() + 8),
              (TBytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));

    // The image itself is never among what --force replaces, under its own name or through a link.
    fs::copy_file(path, out / "000000.chr");
    fs::remove(out / "000020.png");
    fs::create_symlink(path, out / "000020.png");
    fs::create_directories(Dir / "self");
    fs::copy_file(path, Dir / "self" / "000020.chr");
    for (const auto& [target, folder] :
         {std::pair{(Dir / "self" / "000020.chr"), Dir / "self"}, std::pair{path, out}}) {
        const TRun own = RunCli({"scan", target.string(), "--extract", folder.string(), "--png", "--force"});
        EXPECT_EQ(own.Status, 3) << own.Err;
        EXPECT_NE(own.Err.find("it is the input file"), std::string::npos) << own.Err;
        EXPECT_EQ(ReadFile(target), image);
    }

    const fs::path fresh = Dir / "fresh" / "folder";
    ASSERT_EQ(RunCli({"scan", path.string(), "--extract", fresh.string()}).Status, 0);
    EXPECT_EQ(ReadFile(fresh / "000020.chr"), stream.Tiles);
}

// --to bounds what is read: an endless input ends the scan all the same.
TEST_F(ScanCommand, ReadsNoFurtherThanOneReadWindowPastTo) {
    const TRun run = RunCli({"scan", "/dev/zero", "--to", "16"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out.rfind("16 offsets of '/dev/zero' scanned in ", 0), 0u) << run.Out;
}

}  // namespace
