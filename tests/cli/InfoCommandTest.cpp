// zedrin info: the facts of a stream at each offset, and the rule, if any, that it breaks.
#include <nlohmann/json.hpp>

#include "CliTestSupport.h"
#include "StreamFixtures.h"

namespace {

namespace fs = std::filesystem;

class InfoCommand : public TempDirTest {
protected:
    // Lays the streams out one after another from offset 0x10, and returns their offsets.
    std::vector<std::uint64_t> Lay(const std::vector<TBytes>& streams, std::size_t tail = 16) {
        // The image begins with 16 zero bytes, so the first stream sits at offset 0x10.
        TBytes image(0x10, 0);
        std::vector<std::uint64_t> offsets;
        for (const TBytes& stream : streams) {
            // Each offset is taken before its stream is appended, and three zero bytes then
            // separate that stream from the next.
            offsets.push_back(image.size());
            image.insert(image.end(), stream.begin(), stream.end());
            image.resize(image.size() + 3, 0);
        }
        // The last three-byte gap becomes tail zero bytes instead. For streams of 5 and 7 bytes
        // with a tail of 16, the offsets are 16 and 24 and the file is 16+5+3+7+16 = 47 bytes.
        // With a tail of 0, the last stream ends exactly at the end of the file.
        image.resize(image.size() - 3 + tail, 0);
        WriteFile(Image, image);
        return offsets;
    }

    std::vector<nlohmann::json> InfoJson(const std::vector<std::uint64_t>& offsets,
                                         std::vector<std::string> args = {}) {
        // Puts info IMAGE --json first and one -s per offset, in decimal, after the caller's
        // arguments. Each output line is parsed as one JSON object, so the results come back in
        // the order the offsets were given.
        args.insert(args.begin(), {"info", Image.string(), "--json"});
        for (const std::uint64_t offset : offsets) args.insert(args.end(), {"-s", std::to_string(offset)});
        const TRun run = RunCli(args);
        EXPECT_EQ(run.Status, 0) << run.Err;
        std::vector<nlohmann::json> objects;
        std::istringstream lines(run.Out);
        for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
        return objects;
    }

    void SetUp() override {
        TempDirTest::SetUp();
        // Image lies in Dir, so it is set only after the base SetUp has run.
        Image = Dir / "image.bin";
    }
    fs::path Image;
};

// Tiles whose default stream and least-cost stream differ.
TCodedStream SmallestThatDiffers() {
    // Tries tile sets drawn from a fixed seed, so every run finds the same stream. It returns the
    // least-cost coding of the first set whose two codings differ, and the loop ends only when
    // such a set turns up.
    TTileGenerator generator(71);
    for (;;) {
        const TBytes tiles = generator.PlanarTiles(4 + generator.Below(6));
        const TCodedStream smallest = CodedStream(tiles, true);
        if (smallest.Packed != CodedStream(tiles, false).Packed) return smallest;
    }
}

TEST_F(InfoCommand, GivesTheFactsOfEachStreamAsJson) {
    TTileGenerator generator(72);
    const TCodedStream coded = CodedStream(generator.PlanarTiles(40), false);
    const TCodedStream smallest = SmallestThatDiffers();
    // info must call the default coding exact, and must not call the differing least-cost coding
    // exact.
    const std::vector<std::uint64_t> at = Lay({coded.Packed, smallest.Packed});

    const std::vector<nlohmann::json> objects = InfoJson(at);
    ASSERT_EQ(objects.size(), 2u);
    const struct {
        const TCodedStream& Stream;
        bool Exact;
    } expected[] = {{coded, true}, {smallest, false}};
    for (std::size_t i = 0; i < 2; ++i) {
        const nlohmann::json& object = objects[i];
        EXPECT_EQ(object.at("offset"), at[i]);
        // Each tile is 16 bytes.
        EXPECT_EQ(object.at("tiles"), expected[i].Stream.Tiles.size() / 16);
        EXPECT_EQ(object.at("segments"), expected[i].Stream.Segments);
        EXPECT_EQ(object.at("length"), expected[i].Stream.Packed.size());
        // span is the length rounded up to even: 7 bytes give 8, and 8 give 8.
        EXPECT_EQ(object.at("span"), (expected[i].Stream.Packed.size() + 1) / 2 * 2);
        EXPECT_EQ(object.at("past_end"), false);
        EXPECT_EQ(object.at("exact"), expected[i].Exact);
        EXPECT_EQ(object.at("rule"), 0);
        EXPECT_EQ(object.at("reason"), "");
    }
}

// Each rule broken, told in words that point at the fault.
TEST_F(InfoCommand, SaysWhichRuleAStreamBreaksAndWhy) {
    const struct {
        int Rule;
        const char* Bits;
        const char* Reason;
    } cases[] = {
        {1, "00000001 0 00000000 0 00 1111111", "it holds 1 tile, fewer than the 4 that the scan asks for"},
        {2, "00000100 1", "tile 0 keeps the tables in force"},
        {3, "00000100 0 00000000 1 0 00 111111", "its first row repeats the row before the stream"},
        {4, "00000100 0 00 00 00 01 1  0 00 1111111  1111111  0 00000000",
         "in the segment of tile 0, the header names 1 as the colours that follow colour 0, but in its rows "
         "colour 0 is followed by none"},
        {5, "00000100 0 011 011 011 11 1   0 00 01 0 000 0 001 0 001  1111111  0",
         "colour 0 has three successors and puts 1 in slot 0, but 3 follows it more often (16 times against "
         "8)"},
        {6, "00000100 0 00000000 0 00 0 00 111111",
         "row 1 of tile 0 is coded in full, yet it equals the row before it"},
    };
    std::vector<TBytes> streams;
    for (const auto& c : cases) streams.push_back(BitsToBytes(c.Bits));
    // With no tail, the last case's stream ends at the very end of the file.
    const std::vector<nlohmann::json> objects = InfoJson(Lay(streams, 0));
    ASSERT_EQ(objects.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(objects[i].at("rule"), cases[i].Rule) << cases[i].Bits;
        // The reason need only contain the expected words, not equal them.
        EXPECT_NE(objects[i].at("reason").get<std::string>().find(cases[i].Reason), std::string::npos)
            << objects[i].at("reason");
    }
}

TEST_F(InfoCommand, TellsAStreamThatRunsPastTheEnd) {
    TBytes stream = BitsToBytes("00000001 0 00 00 011 011  0 00 1111111  111111  0 00 0000000");
    stream.pop_back();  // the last byte of the stream lies past the end
    // With a tail of 0 the shortened stream runs one byte past the file. --min-tiles 1 sets the
    // tile threshold that rule 1 tests to a single tile.
    const std::vector<nlohmann::json> objects = InfoJson(Lay({stream}, 0), {"--min-tiles", "1"});
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].at("past_end"), true);
    EXPECT_EQ(objects[0].at("rule"), 8);
    EXPECT_EQ(objects[0].at("reason"), "it runs 1 byte past the end of the file");
}

TEST_F(InfoCommand, PrintsABlockWithTheWindowsReport) {
    TTileGenerator generator(73);
    const TCodedStream coded = CodedStream(generator.PlanarTiles(7), false);
    Lay({coded.Packed});
    // $10 is hexadecimal for 16, where Lay placed the stream. A threshold of 8 against its 7 tiles
    // breaks rule 1.
    const TRun run = RunCli({"info", Image.string(), "-s", "$10", "--min-tiles", "8"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The report's range ends at 0x10 + span - 1: a 9-byte stream spans 10 bytes, $000010 -
    // $000019.
    const std::size_t span = (coded.Packed.size() + 1) / 2 * 2;
    const std::string expected =
        "Stream at $000010 of '" + Image.string() + "'\n" + "  tiles      7\n" + "  segments   " +
        std::to_string(coded.Segments) + "\n" + "  length     " + std::to_string(coded.Packed.size()) +
        " bytes\n" + "  report     Размер архива - " + std::to_string(span) + " байт\n" +
        "             Архив находятся в интервале - $000010 - " + HexOffset(0x10 + span - 1) + "\n" +
        "  past end   no\n" + "  exact      yes: zedrin compress of its tiles gives back its bytes\n" +
        "  rules      breaks rule 1: it holds 7 tiles, fewer than the 8 that the scan asks for "
        "(--min-tiles)\n";
    EXPECT_EQ(run.Out, expected);
}

// An offset that cannot be taken fails alone: the others are reported and the status says so.
TEST_F(InfoCommand, ABadOffsetAmongSeveralFailsAlone) {
    TTileGenerator generator(74);
    const TCodedStream coded = CodedStream(generator.PlanarTiles(5), false);
    Lay({coded.Packed});
    // $10 and 16 name the same good stream, $zz cannot be parsed and $100000 lies past the end.
    // Exactly two JSON lines come out, and the status is 1.
    const TRun run =
        RunCli({"info", Image.string(), "--json", "-s", "$10", "-s", "$zz", "-s", "$100000", "-s", "16"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 2) << run.Out;
    EXPECT_NE(run.Err.find("'$zz'"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("$100000 lies outside"), std::string::npos) << run.Err;

    // A bad offset alone still gives status 1, while a file that cannot be opened gives 3.
    EXPECT_EQ(RunCli({"info", Image.string(), "-s", "$zz"}).Status, 1);
    EXPECT_EQ(RunCli({"info", (Dir / "missing").string()}).Status, 3);
}

}  // namespace
