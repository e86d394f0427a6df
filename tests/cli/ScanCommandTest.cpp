// zedrin scan as a script uses it: streams placed in images are found where they were put, the
// hiding of candidates inside a stream, images with nothing in them, and --extract.
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliTestSupport.h"
#include "StreamFixtures.h"
#include "StreamScanner.h"

namespace {

namespace fs = std::filesystem;

// One stream laid into a TPlacedImage. Offset is where its first packed byte sits in the image,
// Smallest tells which packing made it, and Name only labels failure messages.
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
    // Appends a run of carrier bytes and then the packed stream. The carrier must hold more than
    // 701 bytes, or the modulus below is zero or wraps.
    void Place(const TCodedStream& stream, bool smallest, const std::string& name, const TBytes& carrier) {
        // The gap alternates between 700 and 701 bytes, going by the count of streams already
        // placed.
        const std::size_t gap = 700 + Placed.size() % 2;
        // The slice start walks the carrier 4099 bytes per placement and stays below
        // carrier.size() - gap, so from + gap never passes the end. With a 16384-byte carrier the
        // second stream (gap 701) is preceded by carrier bytes 4099 to 4799.
        const std::size_t from = (Placed.size() * 4099) % (carrier.size() - gap);
        Image.insert(Image.end(), carrier.begin() + static_cast<std::ptrdiff_t>(from),
                     carrier.begin() + static_cast<std::ptrdiff_t>(from + gap));
        // Recorded between the two inserts, so the offset is that of the stream's first packed
        // byte.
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
        // Every call rewrites the same image.bin, so a later RunCli on that path reads the image
        // of the last Scan.
        const fs::path path = Dir / "image.bin";
        WriteFile(path, image);
        std::vector<std::string> args = {"scan", path.string(), "--json"};
        args.insert(args.end(), options.begin(), options.end());
        const TRun run = RunCli(args);
        // EXPECT rather than ASSERT: the output is still parsed after a bad status, and a parse
        // failure then shows too.
        EXPECT_EQ(run.Status, 0) << run.Err;
        std::map<std::uint64_t, nlohmann::json> found;
        // The output is a JSON array. A later entry with the same offset would replace an earlier
        // one.
        for (const nlohmann::json& stream : nlohmann::json::parse(run.Out))
            found[stream.at("offset").get<std::uint64_t>()] = stream;
        return found;
    }

    // Chance bytes just before a stream may begin a candidate that runs on into the stream's own
    // tiles; that never hides the stream, whichever way it was packed.
    void ExpectFound(const TPlacedImage& placed) {
        // No --min-tiles is passed here, so every placed stream must meet the command's default
        // minimum to be listed.
        const std::map<std::uint64_t, nlohmann::json> found = Scan(placed.Image);
        for (const TPlaced& stream : placed.Placed) {
            const std::string name =
                stream.Name + (stream.Smallest ? ", smallest" : "") + " at " + std::to_string(stream.Offset);
            const auto at = found.find(stream.Offset);
            // ASSERT stops at the first stream missing from the list, since the field checks below
            // need its entry.
            ASSERT_NE(at, found.end()) << name << ": hidden";
            // Tiles holds 16 bytes per tile, so 144 bytes should be listed as 9 tiles.
            EXPECT_EQ(at->second.at("tiles"), stream.Stream.Tiles.size() / 16) << name;
            EXPECT_EQ(at->second.at("length"), stream.Stream.Packed.size()) << name;
            EXPECT_EQ(at->second.at("segments"), stream.Stream.Segments) << name;
            // Only streams from the default packing must be marked exact; a smallest packing need
            // not be.
            if (!stream.Smallest) {
                EXPECT_EQ(at->second.at("exact"), true) << name;
            }
        }
    }
};

TEST_F(ScanCommand, FindsGeneratedStreamsWhereTheyWerePlaced) {
    TTileGenerator generator(31);
    const TBytes carrier = RandomBytes(1 << 14, 32);
    TPlacedImage placed;
    for (int k = 0; k < 24; ++k) {
        // The first stream has 255 tiles; each of the rest has 4 plus generator.Below(120).
        const TBytes tiles = generator.PlanarTiles(k == 0 ? 255 : 4 + generator.Below(120));
        // Every third stream (k = 2, 5, 8, ...) is packed the smallest way and flagged so for the
        // checks.
        placed.Place(CodedStream(tiles, k % 3 == 2), k % 3 == 2, "generated " + std::to_string(k), carrier);
    }
    ExpectFound(placed);
}

TEST_F(ScanCommand, FindsCorpusBankStreamsInCorpusImagesAndRandomBytes) {
    const std::vector<TBankPiece> pieces = CorpusPieces();
    std::vector<TBytes> carriers;
    std::error_code error;
    // The error_code overload keeps a missing rom folder from throwing.
    if (fs::is_directory(CorpusDir() / "rom", error))
        for (const auto& entry : fs::directory_iterator(CorpusDir() / "rom"))
            carriers.push_back(ReadFile(entry.path()));
    if (pieces.empty() || carriers.empty()) GTEST_SKIP() << "no corpus banks and images in " << CorpusDir();
    // The random carrier is added after the skip check, so on its own it never lets the test run.
    // With it there are always at least two carriers.
    carriers.push_back(RandomBytes(1 << 14, 33));

    TPlacedImage placed;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].Tiles.size() < 4 * PackedFormat::TileBytes) continue;  // fewer than scan lists
        // Each piece is placed twice. Carrier index 2k + smallest differs between the two
        // placements because there are at least two carriers, so piece 0 goes into carriers 0 and
        // 1.
        for (const bool smallest : {false, true})
            placed.Place(CodedStream(pieces[k].Tiles, smallest), smallest, pieces[k].Name,
                         carriers[(2 * k + smallest) % carriers.size()]);
    }
    ExpectFound(placed);
}

// A candidate is left out only where it lies wholly within a listed stream that is exact or it is
// not: --all lists every candidate, and what it adds lies so; a listed one that begins inside
// another names it, with the same mark under --all.
TEST_F(ScanCommand, HidesOnlyTheCandidatesWithinAListedStream) {
    TTileGenerator generator(41);
    // A 4 KiB random lead comes first. Then come 40 streams of 20 plus generator.Below(60) tiles,
    // packed smallest on odd k, each followed by k % 7 random bytes (0 to 6), so candidates
    // starting in one stream can run on into the next.
    TBytes image = RandomBytes(1 << 12, 42);
    for (int k = 0; k < 40; ++k) {
        const TCodedStream stream = CodedStream(generator.PlanarTiles(20 + generator.Below(60)), k % 2);
        image.insert(image.end(), stream.Packed.begin(), stream.Packed.end());
        const TBytes chance = RandomBytes(k % 7, 43 + k);
        image.insert(image.end(), chance.begin(), chance.end());
    }
    // --min-tiles 1 lets even one-tile candidates through in both runs, so the two lists are
    // compared alike.
    const std::map<std::uint64_t, nlohmann::json> listed = Scan(image, {"--min-tiles", "1"});
    const std::map<std::uint64_t, nlohmann::json> all = Scan(image, {"--min-tiles", "1", "--all"});
    // One past an entry's last byte: its offset plus its listed length.
    const auto end = [](const auto& entry) {
        return entry.first + entry.second.at("length").template get<std::uint64_t>();
    };
    std::size_t hidden = 0, overlapping = 0;
    for (const auto& entry : all) {
        const auto& [offset, stream] = entry;
        const auto named = listed.find(offset);
        const bool exact = stream.at("exact").get<bool>();
        // A candidate missing from the plain list must carry no overlaps field. It must also end
        // within some listed stream that starts earlier, where that outer stream is exact or the
        // hidden one is not.
        if (named == listed.end()) {
            ++hidden;
            EXPECT_FALSE(stream.contains("overlaps")) << offset;
            // lower_bound(offset) limits the search to listed streams that start strictly before
            // this offset.
            EXPECT_TRUE(std::any_of(listed.begin(), listed.lower_bound(offset), [&](const auto& outer) {
                return end(entry) <= end(outer) && (outer.second.at("exact").template get<bool>() || !exact);
            })) << offset;
            continue;
        }
        // A listed candidate has the same fields, overlaps included, whether or not --all is
        // given.
        EXPECT_EQ(named->second, stream) << offset;
        // It begins inside an earlier listed stream when its offset falls before that stream's
        // end.
        const bool inside = std::any_of(listed.begin(), listed.lower_bound(offset),
                                        [&](const auto& outer) { return offset < end(outer); });
        EXPECT_EQ(stream.contains("overlaps"), inside) << offset;
        if (!inside) continue;
        ++overlapping;
        // overlaps must name a listed stream that starts before this one and ends after this one's
        // start.
        const auto outer = listed.find(stream.at("overlaps").get<std::uint64_t>());
        ASSERT_NE(outer, listed.end()) << offset;
        EXPECT_LT(outer->first, offset);
        EXPECT_LT(offset, end(*outer));
    }
    // Both counts guard that the image gave each case; with zero the loop's checks would pass
    // vacuously.
    EXPECT_GT(hidden, 0u) << "the image should hold a candidate within a stream";
    EXPECT_GT(overlapping, 0u) << "the image should hold a listed candidate inside another";
}

TEST_F(ScanCommand, ImagesWithoutStreams) {
    const struct {
        const char* Name;
        TBytes Image;
        const char* Scanned;
    } cases[] = {
        {"zeros", TBytes(1 << 12, 0x00), "4096 offsets of "},
        {"0xFF", TBytes(1 << 12, 0xFF), "4096 offsets of "},
        {"empty", {}, "0 offsets of "},
        {"one byte", {0x05}, "1 offset of "},
    };
    for (const auto& c : cases) {
        // Scan writes this case's image to image.bin, and the plain run below reads that same
        // file, so the two calls must stay in this order.
        EXPECT_TRUE(Scan(c.Image, {"--min-tiles", "1"}).empty()) << c.Name;
        const fs::path path = Dir / "image.bin";
        const TRun run = RunCli({"scan", path.string()});
        EXPECT_EQ(run.Status, 0) << c.Name;
        // rfind at position 0 matches only at the start of the output; one byte gives the singular
        // "offset".
        EXPECT_EQ(run.Out.rfind(c.Scanned, 0), 0u) << run.Out;
        EXPECT_TRUE(run.Out.ends_with(": 0 streams found\n")) << run.Out;
    }
}

// One tile whose last byte is all 0 bits: whole at the end of the image it is listed; a byte short
// it would run past the end, though the decoder would read the same tiles.
TEST_F(ScanCommand, AStreamOneByteShortAtTheEndIsNotListed) {
    const TBytes stream = BitsToBytes("00000001 0 00 00 011 011  0 00 1111111  111111  0 00 0000000");
    // The stream sits after 64 zero bytes and ends the image exactly.
    TBytes image(64 + stream.size(), 0);
    std::copy(stream.begin(), stream.end(), image.begin() + 64);
    EXPECT_EQ(Scan(image, {"--min-tiles", "1"}).count(64), 1u);
    // Dropping the last byte removes only zero bits, yet the stream must no longer be listed at
    // 64.
    image.pop_back();
    EXPECT_EQ(Scan(image, {"--min-tiles", "1"}).count(64), 0u);
}

TEST_F(ScanCommand, ListsOneLineAStreamAndTakesARange) {
    TTileGenerator generator(51);
    const TCodedStream stream = CodedStream(generator.PlanarTiles(9), false);
    // 0x11 zero bytes put the stream at $000011, with 16 zero bytes after it.
    TBytes image(0x11, 0);
    image.insert(image.end(), stream.Packed.begin(), stream.Packed.end());
    image.resize(image.size() + 0x10, 0);
    const fs::path path = Dir / "image.bin";
    WriteFile(path, image);

    // $ marks hexadecimal, so the range $11 to $12 covers the single offset where the stream
    // starts.
    TRun run = RunCli({"scan", path.string(), "--from", "$11", "--to", "$12"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string firstLine = run.Out.substr(0, run.Out.find('\n') + 1);
    char line[128];
    // The expected line opens with six hex digits of offset and the tile count. Then come the
    // bytes right-aligned in five columns, the segments in three, and "segment" or "segments"
    // padded to eight.
    std::snprintf(line, sizeof line, "$000011    9 tiles  %5zu bytes  %3u %-8s  exact  by chance once in ",
                  stream.Packed.size(), stream.Segments, stream.Segments == 1 ? "segment" : "segments");
    EXPECT_EQ(run.Out.rfind(line, 0), 0u) << run.Out;
    EXPECT_NE(run.Out.find("1 offset of"), std::string::npos) << run.Out;

    EXPECT_EQ(RunCli({"scan", path.string(), "--from", "$12"}).Out.find("$000011"), std::string::npos);
    // $1000 as the range end, or a start after the end, gives status 1. Bad options such as
    // --min-tiles 0, or --png without --extract, give 2, and an unreadable input gives 3.
    EXPECT_EQ(RunCli({"scan", path.string(), "--to", "$1000"}).Status, 1);
    EXPECT_EQ(RunCli({"scan", path.string(), "--from", "$5", "--to", "$4"}).Status, 1);
    EXPECT_EQ(RunCli({"scan", path.string(), "--min-tiles", "0"}).Status, 2);
    EXPECT_EQ(RunCli({"scan", path.string(), "--png"}).Status, 2);
    // An empty range end is no range end left out.
    for (const char* option : {"--from", "--to"}) {
        const TRun empty = RunCli({"scan", path.string(), option, ""});
        EXPECT_EQ(empty.Status, 2) << option;
        EXPECT_EQ(empty.Err,
                  std::string("zedrin: scan: ") + option + ": an empty value; try 'zedrin scan --help'\n");
    }
    // Zero, empty, non-numeric, negative and 1025 thread counts are all refused as usage errors.
    for (const char* threads : {"0", "", "x", "-1", "1025"})
        EXPECT_EQ(RunCli({"scan", path.string(), "--threads", threads}).Status, 2) << threads;
    run = RunCli({"scan", path.string(), "--threads", "3", "--from", "$11", "--to", "$12"});
    // Three threads must give the same first line as the earlier run over the same range.
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n') + 1), firstLine) << run.Err;
    EXPECT_EQ(RunCli({"scan", (Dir / "missing.bin").string()}).Status, 3);
}

// Each line ends with how often random bytes give a candidate as long, as --json gives it in
// chance_per_mib: rarer for more tiles, and beyond what the measurement met, none.
TEST_F(ScanCommand, SaysHowOftenRandomBytesGiveSuchAStream) {
    TTileGenerator generator(81);
    // 64 KiB of random bytes lets chance candidates appear; a 9-tile and a 40-tile stream follow
    // them.
    TBytes image = RandomBytes(1 << 16, 82);
    for (const std::uint32_t tiles : {9u, 40u}) {
        const TCodedStream stream = CodedStream(generator.PlanarTiles(tiles), false);
        image.insert(image.end(), stream.Packed.begin(), stream.Packed.end());
    }
    const fs::path path = Dir / "image.bin";
    WriteFile(path, image);
    const TRun text = RunCli({"scan", path.string(), "--min-tiles", "1"});
    ASSERT_EQ(text.Status, 0) << text.Err;
    const std::map<std::uint64_t, nlohmann::json> listed = Scan(image, {"--min-tiles", "1"});
    std::istringstream lines(text.Out);
    // Keyed by exactness and then tile count, so within one exactness the map walks upward in
    // tiles.
    std::map<std::pair<bool, std::uint32_t>, double> byTiles;  // (exact, tiles): per MiB
    std::size_t rare = 0;
    // Stream lines start with $; the first line that does not ends the loop.
    for (std::string line; std::getline(lines, line) && line.starts_with("$");) {
        // The offset after $ is hex. at() throws if the text lists a stream the JSON run does not.
        const nlohmann::json& stream = listed.at(std::stoull(line.substr(1), nullptr, 16));
        const nlohmann::json chance = stream.at("chance_per_mib");
        const std::size_t at = line.find("  by chance ");
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_EQ(line.find("  by chance ", at + 1), std::string::npos) << line;
        // 12 is the length of "  by chance ".
        const std::string said = line.substr(at + 12);
        if (chance.is_null()) {
            EXPECT_EQ(said, "less than once in 4 GiB") << line;
            ++rare;
            continue;
        }
        // The words after "in " are an amount and a unit.
        std::istringstream words(said.substr(said.find("in ") + 3));
        double amount = 0;
        std::string unit;
        words >> amount >> unit;
        const std::map<std::string, double> units = {{"bytes", 1}, {"KiB", 1 << 10}, {"MiB", 1 << 20}};
        ASSERT_EQ(units.count(unit), 1u) << line;
        // The spacing in bytes times chances per MiB, over one MiB, must be 1 within 6%. For
        // example, once in 512 KiB with 2 per MiB gives 524288 × 2 / 1048576 = 1.
        EXPECT_NEAR(amount * units.at(unit) * chance.get<double>() / (1 << 20), 1, 0.06) << line;
        byTiles[{stream.at("exact").get<bool>(), stream.at("tiles").get<std::uint32_t>()}] =
            chance.get<double>();
    }
    EXPECT_EQ(rare, 1u) << text.Out;                      // the 40 tiles
    EXPECT_EQ(byTiles.count({true, 9}), 1u) << text.Out;  // the 9 tiles
    // Map neighbours with the same exactness have rising tile counts, so their chances must
    // strictly fall.
    for (auto k = byTiles.begin(); k != byTiles.end(); ++k)
        if (const auto next = std::next(k); next != byTiles.end() && next->first.first == k->first.first) {
            EXPECT_GT(k->second, next->second) << k->first.second << " tiles";
        }
}

TEST_F(ScanCommand, ExtractsTilesAndSheetsButReplacesAFileOnlyWithForce) {
    TTileGenerator generator(61);
    const TCodedStream stream = CodedStream(generator.PlanarTiles(12), false);
    // 0x20 zero bytes put the stream at $000020, naming the extracted files 000020.chr and
    // 000020.png.
    TBytes image(0x20, 0);
    image.insert(image.end(), stream.Packed.begin(), stream.Packed.end());
    const fs::path path = Dir / "image.bin";
    WriteFile(path, image);
    const fs::path out = Dir / "out";
    fs::create_directories(out);
    const TBytes mine = {'m', 'i', 'n', 'e'};
    // A file already at the extract name, which must survive a run without --force.
    WriteFile(out / "000020.chr", mine);

    const TRun refused = RunCli({"scan", path.string(), "--extract", out.string(), "--png"});
    // Status 3 names the clashing file, and neither the .chr nor the .png is written.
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
    // The .png is swapped for a link to the input, so writing it would write into the input.
    fs::remove(out / "000020.png");
    fs::create_symlink(path, out / "000020.png");
    fs::create_directories(Dir / "self");
    // A copy whose own name is what its stream extracts to, placed in the folder used as the
    // target.
    fs::copy_file(path, Dir / "self" / "000020.chr");
    // The first pair extracts into the input's own folder under its own name; the second writes
    // through the link. Both must end with status 3 and leave the input unchanged byte for byte.
    for (const auto& [target, folder] :
         {std::pair{(Dir / "self" / "000020.chr"), Dir / "self"}, std::pair{path, out}}) {
        const TRun own = RunCli({"scan", target.string(), "--extract", folder.string(), "--png", "--force"});
        EXPECT_EQ(own.Status, 3) << own.Err;
        EXPECT_NE(own.Err.find("it is the input file"), std::string::npos) << own.Err;
        EXPECT_EQ(ReadFile(target), image);
    }

    const fs::path fresh = Dir / "fresh" / "folder";
    // A target folder two levels deep that does not exist yet is created.
    ASSERT_EQ(RunCli({"scan", path.string(), "--extract", fresh.string()}).Status, 0);
    EXPECT_EQ(ReadFile(fresh / "000020.chr"), stream.Tiles);
}

// --to bounds what is read: an endless input ends the scan all the same.
TEST_F(ScanCommand, ReadsNoFurtherThanOneReadWindowPastTo) {
    // /dev/zero never ends, yet the run must finish after 16 offsets; without $ the value 16 is
    // read as a plain count.
    const TRun run = RunCli({"scan", "/dev/zero", "--to", "16"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out.rfind("16 offsets of '/dev/zero' scanned in ", 0), 0u) << run.Out;
}

}  // namespace
