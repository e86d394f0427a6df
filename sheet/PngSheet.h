// Tile sheets: planar tiles as a PNG picture that ordinary paint programs open and save, and back.
//
// A sheet is a grid of cells of 8 x 8 pixels, Columns cells a row, filled in tile order. With the
// 8 x 16 layout a cell is 8 x 16 pixels and holds a tile pair, the even tile above the odd one, as
// sprites of that size are drawn. The sheet is written as an indexed PNG whose palette entries 0-3
// are the four colours.
//
// The tile count. A sheet has whole rows of cells, so 20 tiles on 16 columns make 32 cells. The
// places past the last tile are painted in a colour of their own, none of the four (a fifth palette
// entry, NoTileColorOf the palette), so that the pixels say which places are tiles whatever a paint
// program keeps of the file: the reader takes the trailing run of places wholly in that colour as no
// tiles, and refuses a place that mixes it with tile colours or one that a tile follows. Text chunks
// record the count ("Tiles"), the layout ("Layout", "8x8" or "8x16"), the cells a row ("Columns")
// and that colour ("No tile", #RRGGBB) for the programs that keep them; where they are there, the
// reader follows the layout unless one is asked for, refuses another layout asked for, refuses a
// sheet whose width is not the recorded columns, refuses a count that the pixels contradict or that
// is more than the sheet's places, and takes the recorded four colours ("Palette") as the sheet's.
// A sheet without places in that colour and with a recorded count less than its cells (as this
// program wrote them before) takes the count, and every cell up to the last one that is not all
// colour 0; without a record, every cell is a tile.
//
// Reading takes any PNG a paint program saves. An indexed PNG whose palette entries in use hold
// only the sheet's colours (the recorded four, else TSheetOptions::Palette, and the colour of places
// without a tile) is read by colour, whatever their order; any other by index, 0-3 the colours and
// 4 the places without a tile, and refused where it holds some of the sheet's colours at other
// indices besides other colours. Any other PNG must use only the four colours of
// TSheetOptions::Palette, and a pixel's place in it is its colour: grey of 1, 2 or 4 bits is first
// scaled to 8 bits (a 2-bit grey PNG's levels are 00, 55, AA, FF, the four default colours); a
// 16-bit sample v stands for the 8-bit value c when v == c * 257, the exact widening that paint
// programs apply when they save 8-bit colours in 16 bits. Samples are compared as they are stored,
// with no gamma or colour profile applied, as a paint program's picker shows them. Only opaque pixels
// are taken, and a pixel of the PNG's transparent colour (its tRNS key) is not opaque: see
// PngSheetReader.cpp. A palette that gives two colours the same value cannot read such a PNG. The
// sheet's width in cells comes from the PNG, not from Columns. In any other PNG the places without
// a tile are in the recorded colour or NoTileColorOf the palette.
//
// A sheet whose colours all show as greys cannot show places without a tile, which a conversion to
// grey turns into a grey that may be a tile colour: where its last places are solid in a grey that
// a usual conversion makes of their colour, it is refused without a recorded count, and with one
// takes exactly that count (refusing a tile drawn past it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Bytes.h"

struct TSheetOptions {
    std::array<std::uint32_t, 4> Palette = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};  // RRGGBB of colours 0-3
    unsigned Columns = 16;    // cells a row; 1 to MaxSheetColumns, for writing only
    bool Layout8x16 = false;  // the 8 x 16 layout
    bool LayoutGiven =
        false;  // reading: Layout8x16 was asked for, and a sheet that records another is refused
};

inline constexpr unsigned MaxSheetColumns = 4096;
// The most tiles of a sheet that any front end reads, and so the most its decoding holds.
inline constexpr std::uint32_t MaxSheetTiles = 4096;

// A sheet that cannot be written or read. The text says what and where (a pixel's position is
// (x, y) from the top left, counting from 0) but not the file's name, which the caller puts before it.
class TSheetError : public std::runtime_error {
public:
    explicit TSheetError(const std::string& message) : std::runtime_error(message) {}
};

// Refuses (TSheetError) a column count of a sheet to write outside 1 to MaxSheetColumns.
void CheckSheetColumns(std::int64_t columns);

// By the 8-byte signature that opens every PNG, whatever the file is called.
bool LooksLikePng(std::span<const std::uint8_t> bytes);

// Whether a file's name ends in .png, in any case: a name that promises a sheet.
bool NamedAsPng(std::string_view name);
// Whether bytes agree with the PNG signature as far as either goes: whether more bytes could make
// them a PNG's beginning.
bool AgreesWithPngSignature(std::span<const std::uint8_t> bytes);

// What a transfer did to a PNG whose signature shows it (the PNG signature was made to show these
// damages: its line ends changed one way or the other, or its first byte's top bit cleared), as a
// clause for a message; nullptr for any other bytes, which may well be tiles.
const char* PngSignatureDamage(std::span<const std::uint8_t> bytes);

// "RRGGBB,RRGGBB,RRGGBB,RRGGBB" in hexadecimal digits of either case, each colour with or without a
// leading '#'. Leaves palette as it was when text is not such a list.
bool TryParsePalette(std::string_view text, std::array<std::uint32_t, 4>& palette);

// The refusal of a text that TryParsePalette does not take, as every front end words it.
std::string InvalidPaletteText(std::string_view text);

// The colour as "#RRGGBB", as messages about sheets print it.
std::string ColorText(std::uint32_t rgb);

// The colour that a sheet of this palette gives its places without a tile: of a few plain colours
// that a painter does not mistake for a tile's, the one farthest from all four of the palette.
std::uint32_t NoTileColorOf(const std::array<std::uint32_t, 4>& palette);

// planarTiles: 16 bytes a tile; bytes after the last whole tile are left out. Returns the PNG file.
// Refuses (TSheetError) a Columns of 0 or above MaxSheetColumns.
TBytes WriteTileSheet(std::span<const std::uint8_t> planarTiles, const TSheetOptions& options);

// Planar tiles, 16 bytes a tile, in sheet order. Refuses (TSheetError) whatever is not a sheet by
// the rules above, and more than maxTiles tiles: a PNG that declares more cells than such a sheet
// can have before decoding it. layoutRecorded, where given, tells whether the sheet's text chunks
// say its layout (else it was read in options.Layout8x16's, as asked or by default).
TBytes ReadTileSheet(std::span<const std::uint8_t> pngBytes, const TSheetOptions& options,
                     std::size_t maxTiles, bool* layoutRecorded = nullptr);
