// Putting edited sheets and tiles back, undo, the image and its patches, and Compress, held to
// zedrin insert, zedrin diff and zedrin compress on the same files.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { basename, join, resolve } from "node:path";
import { noise, openPage, pageFile, placedStreams, scanned, tiles, work, zedrin } from "./support.mjs";

const screenshots = resolve(pageFile, "..");
const magick = ["magick", "convert-im6.q16", "convert-im6"].find(
  (name) => spawnSync(name, ["-version"], { stdio: "ignore" }).status === 0);
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
const havePil = spawnSync(python, ["-c", "import PIL"], { stdio: "ignore" }).status === 0;

function run(args, cwd) {
  const done = spawnSync(zedrin, args, { cwd, encoding: "utf8" });
  return { status: done.status, out: done.stdout.trimEnd(), err: done.stderr.trimEnd() };
}

// A folder of its own for each command line run, so that the files are named there as the page
// names them: by their names alone.
let folders = 0;
function folderWith(files) {
  const folder = join(work, `edit-${++folders}`);
  mkdirSync(folder);
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(folder, name), bytes);
  return folder;
}

// What zedrin insert makes of image (as name) with the file edited put back: the new image, its
// report, and the patches from opened that zedrin diff makes.
function cliInsert(name, image, opened, edited, args) {
  const folder = folderWith({ [name]: image, "opened.bin": opened, [basename(edited)]: readFileSync(edited) });
  const inserted = run(["insert", name, basename(edited), ...args], folder);
  assert.equal(inserted.status, 0, inserted.err);
  const patches = {};
  for (const format of ["ips", "bps"]) {
    const diffed = run(["diff", "opened.bin", name, "-o", `opened.${format}`], folder);
    assert.equal(diffed.status, 0, diffed.err);
    patches[format] = readFileSync(join(folder, `opened.${format}`));
  }
  return { image: readFileSync(join(folder, name)), report: inserted.out, patches, folder };
}

// The refusal zedrin insert gives, as the page shows it: without the program's name.
function cliRefusal(name, image, edited, args) {
  const folder = folderWith({ [name]: image, [basename(edited)]: readFileSync(edited) });
  const refused = run(["insert", name, basename(edited), ...args], folder);
  assert.equal(refused.status, 1, refused.out);
  return refused.err.replace(/^zedrin: /, "");
}

async function downloaded(page, button) {
  const [file] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: button }).click()]);
  return { name: file.suggestedFilename(), bytes: readFileSync(await file.path()) };
}

async function selectStream(page, offset) {
  await page.getByRole("status").filter({ hasText: scanned }).waitFor();
  await page.getByRole("table", { name: "Streams" }).locator("tbody tr", { hasText: offset }).first().click();
}

async function putBack(page, file, { room = "", fill = "", newCount = false } = {}) {
  await page.getByLabel("Edited sheet or tiles").setInputFiles(file);
  await page.getByLabel("Room").fill(room);
  await page.getByLabel("Fill").fill(fill);
  await page.getByLabel("Another tile count").setChecked(newCount);
  await page.getByRole("button", { name: "Put back" }).click();
}

const alertText = (page) => page.locator("#edit-alert").textContent();

test("an edited sheet put back is zedrin insert's image, its patches zedrin diff's, and undo takes it back",
     async (t) => {
  if (!magick || !havePil) {
    t.skip("needs ImageMagick and PIL to edit the sheets");
    return;
  }
  const imageFile = placedStreams();
  const name = basename(imageFile);
  const opened = readFileSync(imageFile);

  // The sheets of both streams as zedrin decompress --png writes them, edited by two programs.
  const sheets = {};
  for (const [offset, tag] of [["$000400", "forty"], ["$00A3B1", "nine"]]) {
    sheets[tag] = join(work, `${tag}-sheet.png`);
    execFileSync(zedrin, ["decompress", imageFile, "-s", offset, "-o", join(work, `${tag}.chr`), "-q",
                          "--png", sheets[tag]]);
  }
  const firstEdit = join(work, "forty-edited.png");
  execFileSync(magick, [sheets.forty, "-fill", "#FFFFFF", "-draw", "rectangle 0,0 11,5", firstEdit]);
  const secondEdit = join(work, "nine-edited.png");
  execFileSync(python, ["-c", `
import sys
from PIL import Image
sheet = Image.open(sys.argv[1])
for x in range(8, 14):
    for y in range(2, 7):
        sheet.putpixel((x, y), 3)
sheet.save(sys.argv[2])`, sheets.nine, secondEdit]);

  const first = cliInsert(name, opened, opened, firstEdit, ["-s", "$400", "--room", "400", "--fill", "$FF"]);
  const second = cliInsert(name, first.image, opened, secondEdit, ["-s", "$A3B1", "--room", "$60"]);
  assert.notDeepEqual(first.image, opened, "the first edit changes the image");

  const { page, requests, errors } = await openPage();
  await page.getByLabel("Game image").setInputFiles(imageFile);
  await selectStream(page, "$000400");
  await putBack(page, firstEdit, { room: "400", fill: "$FF" });
  await page.locator("#changes").filter({ hasText: "Inserted" }).waitFor();
  assert.equal(await alertText(page), "");
  assert.equal((await page.locator("#changes").textContent()).split("\n")[0], first.report);
  const image = await downloaded(page, "Download image");
  assert.equal(image.name, name);
  assert.deepEqual(image.bytes, first.image);
  assert.deepEqual((await downloaded(page, "Download IPS patch")).bytes, first.patches.ips);
  assert.deepEqual((await downloaded(page, "Download BPS patch")).bytes, first.patches.bps);
  // Both CRC-32s as the BPS report of zedrin diff gives them.
  const crcs = run(["diff", imageFile, join(first.folder, name), "-o", "-", "--format", "bps"]).err
    .match(/CRC-32 (\$[0-9A-F]{8}) of the source, (\$[0-9A-F]{8}) of the target/);
  assert.equal(await page.getByLabel("CRC-32").textContent(), `CRC-32 ${crcs[1]} as opened, ${crcs[2]} now`);
  await page.screenshot({ path: join(screenshots, "page-edit-put-back.png") });

  // The second, through the image as the first left it: the patch still from the image as opened.
  await selectStream(page, "$00A3B1");
  await putBack(page, secondEdit, { room: "$60" });
  await page.locator("#changes").filter({ hasText: second.report }).waitFor();
  assert.deepEqual((await downloaded(page, "Download image")).bytes, second.image);
  assert.deepEqual((await downloaded(page, "Download BPS patch")).bytes, second.patches.bps);

  // Ctrl+Z outside a text field takes back the second, not inside one; the button the first.
  await page.getByLabel("Room").focus();
  await page.keyboard.press("Control+z");
  assert.deepEqual((await downloaded(page, "Download image")).bytes, second.image);
  await page.locator("body").click({ position: { x: 1, y: 1 } });
  await page.keyboard.press("Control+z");
  await page.locator("#changes").filter({ hasText: "Undone" }).waitFor();
  assert.deepEqual((await downloaded(page, "Download image")).bytes, first.image);
  await page.getByRole("button", { name: "Undo" }).click();
  await page.getByRole("button", { name: "Undo" }).and(page.locator(":disabled")).waitFor();
  assert.deepEqual((await downloaded(page, "Download image")).bytes, opened);
  assert.deepEqual((await downloaded(page, "Download IPS patch")).bytes,
                   Buffer.from("PATCHEOF"), "no change left to patch");
  await page.screenshot({ path: join(screenshots, "page-edit-undone.png") });

  assert.deepEqual(errors, []);
  for (const url of requests) assert.match(url, /^(file|blob|data):/, `a request to ${url}`);
  await page.close();
});

test("a sheet downloaded in the view's colours and layout, saved without its record of them, goes back as " +
     "zedrin insert --palette --layout puts it; the stream stays selected through undo", async (t) => {
  if (!havePil) {
    t.skip("needs PIL to edit the sheet");
    return;
  }
  const imageFile = placedStreams();
  const name = basename(imageFile);
  const opened = readFileSync(imageFile);
  const { page, requests, errors } = await openPage();
  await page.getByLabel("Game image").setInputFiles(imageFile);
  await selectStream(page, "$000400");
  await page.getByLabel("Layout", { exact: true }).selectOption("8x16");
  await page.getByLabel("Palette", { exact: true }).selectOption("Green screen");
  const sheet = await downloaded(page, "Download sheet");
  const sheetFile = join(work, "green-tall.png");
  writeFileSync(sheetFile, sheet.bytes);
  // PIL keeps neither the text chunks nor, saved as RGB, the palette: only the colours say anything.
  const edits = {};
  for (const mode of ["P", "RGB"]) {
    edits[mode] = join(work, `green-tall-${mode}.png`);
    execFileSync(python, ["-c", `
import sys
from PIL import Image
sheet = Image.open(sys.argv[1])
colour = sheet.getpalette()[9:12]
sheet = sheet.convert(sys.argv[3])
for x in range(0, 6):
    sheet.putpixel((x, 1), 3 if sys.argv[3] == "P" else tuple(colour))
sheet.save(sys.argv[2])`, sheetFile, edits[mode], mode]);
  }
  const expected = cliInsert(name, opened, opened, edits.RGB,
                             ["-s", "$400", "--room", "400", "--palette", "0F380F,306230,8BAC0F,9BBC0F",
                              "--layout", "8x16"]);
  assert.deepEqual(cliInsert(name, opened, opened, edits.P, ["-s", "$400", "--room", "400", "--palette",
                                                              "0F380F,306230,8BAC0F,9BBC0F", "--layout", "8x16"]).image,
                   expected.image);
  for (const mode of ["P", "RGB"]) {
    await putBack(page, edits[mode], { room: "400" });
    await page.locator("#changes").filter({ hasText: "Inserted" }).waitFor();
    assert.equal(await alertText(page), "", mode);
    assert.deepEqual((await downloaded(page, "Download image")).bytes, expected.image, mode);
    // Undo from its button: the stream stays selected, and the keys go on to Put back.
    await page.getByRole("button", { name: "Undo" }).click();
    await page.locator("#changes").filter({ hasText: "Undone" }).waitFor();
    await page.locator("#streams tbody tr[aria-selected]", { hasText: "$000400" }).waitFor();
    assert.equal(await page.evaluate(() => document.activeElement.id), "put-back", mode);
    assert.equal(await page.evaluate(() => page.selected?.offset), 0x400, mode);
    assert.deepEqual((await downloaded(page, "Download image")).bytes, opened, mode);
  }
  // Compress reads the sheet so too: in 8 x 8 its cells without a tile come before tiles, refused as
  // zedrin compress refuses it; the layout that the refusal asks for packs it again.
  await page.getByLabel("Layout", { exact: true }).selectOption("8x8");
  await page.getByLabel("Tiles to pack").setInputFiles(edits.P);
  const refusal = run(["compress", basename(edits.P), "-o", "out.bin", "--palette", "0F380F,306230,8BAC0F,9BBC0F"],
                      resolve(edits.P, ".."));
  assert.equal(refusal.status, 1);
  await page.locator("#edit-alert").filter({ hasText: /./ }).waitFor();
  assert.equal(await alertText(page), refusal.err.replace(/^zedrin: /, "").replace("--layout 8x16", "the layout 8x16"));
  await page.getByLabel("Layout", { exact: true }).selectOption("8x16");
  await page.locator("#report").filter({ hasText: "Packed stream" }).waitFor();
  const folder = folderWith({ "edited.png": readFileSync(edits.P) });
  assert.equal(run(["compress", "edited.png", "-o", "out.bin", "--palette", "0F380F,306230,8BAC0F,9BBC0F",
                    "--layout", "8x16"], folder).status, 0);
  assert.deepEqual(Buffer.from(await page.evaluate(() => [...page.selected.stream])),
                   readFileSync(join(folder, "out.bin")));
  // A stream packed in the page is shown in place of the row's: no row stays marked.
  assert.equal(await page.locator("#streams tbody tr[aria-selected]").count(), 0);
  assert.deepEqual(errors, []);
  for (const url of requests) assert.match(url, /^(file|blob|data):/, `a request to ${url}`);
  await page.close();
});

test("a put back that zedrin insert refuses is refused in the page with its words, the image kept", async () => {
  const imageFile = placedStreams();
  const name = basename(imageFile);
  const opened = readFileSync(imageFile);
  const bigTiles = join(work, "many.chr");
  writeFileSync(bigTiles, noise(200 * 16, 3));
  const fewerTiles = join(work, "eight.chr");
  writeFileSync(fewerTiles, tiles(8));
  const cases = [
    { what: "more tiles than the room takes", file: bigTiles, options: { newCount: true },
      args: ["--tiles", "--new-count"] },
    { what: "another tile count", file: fewerTiles, options: {}, args: ["--tiles"],
      option: ["--new-count", "Another tile count"] },
    { what: "a fill byte past 255", file: fewerTiles, options: { fill: "300", newCount: true },
      args: ["--tiles", "--new-count", "--fill", "300"] },
    { what: "a room that is no number", file: fewerTiles, options: { room: "12q", fill: "0" },
      args: ["--tiles", "--room", "12q", "--fill", "0"] },
    { what: "a room past the image's end", file: fewerTiles, options: { room: "$8000", newCount: true },
      args: ["--tiles", "--room", "$8000", "--new-count"] },
  ];

  const { page, errors } = await openPage();
  await page.getByLabel("Game image").setInputFiles(imageFile);
  for (const { what, file, options, args, option } of cases) {
    let expected = cliRefusal(name, opened, file, ["-s", "$A3B1", ...args]);
    if (option) expected = expected.replace(...option);
    await selectStream(page, "$00A3B1");
    await putBack(page, file, options);
    await page.getByRole("alert").filter({ hasText: /./ }).waitFor();
    assert.equal(await alertText(page), expected, what);
    if (what === cases[0].what) await page.screenshot({ path: join(screenshots, "page-edit-refused.png") });
    assert.deepEqual((await downloaded(page, "Download image")).bytes, opened, what);
    assert.ok(await page.getByRole("button", { name: "Undo" }).isDisabled(), what);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test("Compress in the page is zedrin compress, with and without Smallest, and refuses what it refuses",
     async () => {
  // Rows of a few common bytes at random, where the smallest packing finds a shorter stream; 5 bytes
  // after the last whole tile, which both leave out with a note.
  const rowBytes = [0x00, 0x00, 0x00, 0xff, 0x0f, 0xf0, 0x3c];
  const planar = join(work, "to-pack.chr");
  writeFileSync(planar, noise(40 * 16 + 5, 7).map((b) => rowBytes[b % rowBytes.length]));
  const sheet = join(work, "to-pack-sheet.png");
  execFileSync(zedrin, ["compress", planar, "-o", join(work, "to-pack-image.bin"), "-q"], { stdio: "ignore" });
  execFileSync(zedrin, ["decompress", join(work, "to-pack-image.bin"), "-o", join(work, "to-pack-out.chr"), "-q",
                        "--png", sheet, "--layout", "8x16"]);
  const empty = join(work, "short.chr");
  writeFileSync(empty, noise(15, 1));

  const { page, requests, errors } = await openPage();
  const selected = () => page.evaluate(() => page.selected &&
    { name: page.selected.name, offset: page.selected.offset, stream: [...page.selected.stream],
      tiles: [...page.selected.tiles], report: page.selected.report });
  for (const file of [planar, sheet]) {
    for (const smallest of [false, true]) {
      const folder = folderWith({ [basename(file)]: readFileSync(file) });
      const packed = run(["compress", basename(file), "-o", "out.bin", ...(smallest ? ["--smallest"] : [])], folder);
      assert.equal(packed.status, 0, packed.err);
      const notes = packed.err ? packed.err.split("\n").map((line) => line.replace(/^zedrin: /, "")) : [];
      await page.evaluate(() => { page.selected = null; });
      await page.getByLabel("Smallest").setChecked(smallest);
      await page.getByLabel("Tiles to pack").setInputFiles(file);
      // Smallest packs the file chosen before again: wait for this one's stream.
      const base = basename(file).replace(/\.[^.]*$/, "");
      let got = null;
      for (let tries = 0; got?.name !== base && tries < 200; ++tries) {
        got = await selected();
        if (got?.name !== base) await new Promise((done) => setTimeout(done, 50));
      }
      assert.deepEqual(Buffer.from(got.stream), readFileSync(join(folder, "out.bin")), `${file} ${smallest}`);
      assert.equal(got.report, [packed.out, ...notes].join("\n"));
      assert.equal(got.offset, null);
    }
  }
  const folder = folderWith({ "short.chr": readFileSync(empty) });
  const refusal = run(["compress", "short.chr", "-o", "out.bin"], folder);
  assert.equal(refusal.status, 1);
  await page.getByLabel("Tiles to pack").setInputFiles(empty);
  await page.getByRole("alert").filter({ hasText: /./ }).waitFor();
  assert.equal(await alertText(page), refusal.err.replace(/^zedrin: /, ""));
  await page.screenshot({ path: join(screenshots, "page-edit-packed.png") });
  assert.deepEqual(errors, []);
  for (const url of requests) assert.match(url, /^(file|blob|data):/, `a request to ${url}`);
  await page.close();
});
