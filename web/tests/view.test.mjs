// The view of a selected stream: its picture and the controls over it, the report on the clipboard,
// and each download held to the file the command line writes for the same stream and options.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { basename, join, resolve } from "node:path";
import { browser, noise, openPage, packed, pageFile, scanned, tiles, work, zedrin } from "./support.mjs";

const shots = resolve(pageFile, "..");
const shot = (page, state) => page.screenshot({ path: join(shots, `page-view-${state}.png`), fullPage: true });

function run(...args) { return execFileSync(zedrin, args, { encoding: "utf8" }); }
function written(...args) {
  const out = join(work, "view-out");
  run(...args, "-o", out, "-q");
  return [...readFileSync(out)];
}
function sheet(imageFile, offset, ...options) {
  const sheetFile = join(work, "view-sheet.png");
  run("decompress", imageFile, "-s", offset, "-o", join(work, "view-out"), "-q", "--png", sheetFile, ...options);
  return [...readFileSync(sheetFile)];
}

// Random bytes with two streams: 40 tiles near the start, and 5 tiles, whose stream's length is odd,
// at an odd offset, where the report's byte count (whole pairs) is one more than the stream.
function image() {
  const bytes = noise(16 * 1024, 26);
  bytes.set(packed(tiles(40), "view-forty"), 0x0400);
  const five = packed(tiles(5), "view-five");
  assert.equal(five.length % 2, 1);
  bytes.set(five, 0x2001);
  const file = join(work, "view.bin");
  writeFileSync(file, bytes);
  return file;
}

async function openImage(context) {
  const imageFile = image();
  const opened = await openPage(context);
  await opened.page.getByLabel("Game image").setInputFiles(imageFile);
  await opened.page.getByRole("status").filter({ hasText: scanned }).waitFor();
  return { imageFile, ...opened };
}

async function selectStream(page, offset) {
  await page.getByRole("table", { name: "Streams" }).locator("tbody tr", { hasText: offset }).click();
  await page.locator("#tiles[data-drawn]").waitFor({ state: "attached" });
}

async function downloaded(page, button) {
  const [file] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: button }).click()]);
  return { name: file.suggestedFilename(), bytes: [...readFileSync(await file.path())] };
}

test("every download is the command line's file for the same stream and options", async () => {
  const { page, imageFile, requests, errors } = await openImage();
  const downloads = ["Download sheet", "Download tiles", "Download stream", "Download assembler"];
  for (const name of [...downloads, "Copy report"])
    assert.ok(await page.getByRole("button", { name }).isDisabled(), `${name} while nothing is selected`);
  await shot(page, "nothing-selected");

  // Each stream as zedrin compress wrote it from its tiles.
  for (const [offset, stem] of [["$000400", "view-forty"], ["$002001", "view-five"]]) {
    const tileFile = `${stem}.chr`, streamFile = `${stem}.bin`;
    await selectStream(page, offset);
    const name = `${basename(imageFile)}-${offset.slice(1)}`;
    const want = {
      "Download tiles": [`${name}.chr`, written("decompress", imageFile, "-s", offset)],
      "Download stream": [`${name}.pk`, [...readFileSync(join(work, streamFile))]],
      "Download assembler": [`${name}.s`, written("compress", join(work, tileFile), "--asm")],
      "Download sheet": [`${name}.png`, sheet(imageFile, offset)],
    };
    for (const button of downloads) {
      const got = await downloaded(page, button);
      assert.equal(got.name, want[button][0]);
      assert.deepEqual(got.bytes, want[button][1], `${button} of ${offset}`);
    }
  }

  // The sheet follows the palette, the colours, the columns and the layout as --png does.
  const cases = [
    { palette: "Green screen", args: ["--palette", "0F380F,306230,8BAC0F,9BBC0F"] },
    { palette: "Sky and bricks", colours: { "Colour 1": "#123456" },
      args: ["--palette", "5C94FC,123456,FC9838,000000"], shown: "Custom" },
    { columns: "5", layout: "8x16", args: ["--columns", "5", "--layout", "8x16"] },
    { columns: "4096", args: ["--columns", "4096"] },
  ];
  for (const c of cases) {
    await page.getByLabel("Palette").selectOption(c.palette ?? "Greys");
    for (const [name, value] of Object.entries(c.colours ?? {})) await page.getByLabel(name).fill(value);
    await page.getByLabel("Columns").fill(c.columns ?? "16");
    await page.getByLabel("Layout").selectOption(c.layout ?? "8x8");
    if (c.shown) assert.equal(await page.getByLabel("Palette").inputValue(), c.shown);
    assert.deepEqual((await downloaded(page, "Download sheet")).bytes, sheet(imageFile, "$2001", ...c.args),
                     c.args.join(" "));
  }

  assert.deepEqual(errors, []);
  for (const url of requests) assert.match(url, /^(file|blob|data):/, `a request to ${url}`);
  await page.close();
});

test("the picture, its controls, the pixel under the pointer and the report on the clipboard", async () => {
  const context = await browser.newContext();
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  const { page, imageFile, requests, errors } = await openImage(context);
  await selectStream(page, "$000400");
  const picture = page.getByRole("img", { name: "Tiles" });
  const size = () => picture.evaluate((c) => [c.width, c.height]);
  const shown = async () => { const box = await picture.boundingBox(); return [box.width, box.height]; };

  // Copy report: the window's two lines, as zedrin decompress prints them.
  const report = run("decompress", imageFile, "-s", "$400", "-o", join(work, "view-out"));
  await page.getByRole("button", { name: "Copy report" }).click();
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.deepEqual(copied.split("\r\n"), report.trimEnd().split("\n"));
  assert.equal(await page.locator("#report").textContent(), report.trimEnd());
  await shot(page, "selected");

  // 40 tiles, 16 a row at zoom 3: tile 17 is the second of the second row. Its pixel (3, 5) is the
  // sheet's (11, 13); its colour is read here from the planar bytes.
  assert.deepEqual(await size(), [128, 24]);
  assert.deepEqual(await shown(), [384, 72]);
  const planar = readFileSync(join(work, "view-out"));
  const colour = ((planar[17 * 16 + 5] >> 4) & 1) | (((planar[17 * 16 + 8 + 5] >> 4) & 1) << 1);
  const pixel = page.locator("#pixel");
  await picture.hover({ position: { x: 11 * 3 + 1, y: 13 * 3 + 1 } });
  assert.equal(await pixel.textContent(),
               `Tile 17 ($11), pixel (3, 5), colour ${colour}: bytes $000110 to $00011F of the tiles`);
  await shot(page, "hover");
  await picture.hover({ position: { x: 15 * 24 + 1, y: 2 * 24 + 1 } });
  assert.equal(await pixel.textContent(), "No tile at (120, 16) of the sheet");

  // Zoom from its field, the keys outside a text field (and not inside one), and the wheel.
  await page.getByLabel("Zoom").fill("5");
  assert.deepEqual(await shown(), [640, 120]);
  await page.keyboard.press("+");
  assert.deepEqual(await shown(), [640, 120], "+ typed into a text field");
  await page.getByLabel("Grid").check();
  await page.locator("#report").click();
  await page.keyboard.press("+");
  assert.deepEqual(await shown(), [768, 144]);
  await page.keyboard.press("-");
  await page.keyboard.press("-");
  assert.deepEqual(await shown(), [512, 96]);
  await picture.hover();
  await page.mouse.wheel(0, -100);
  await page.waitForFunction(() => document.getElementById("zoom").value === "5");
  assert.deepEqual(await shown(), [640, 120]);
  assert.deepEqual(await size(), [128, 24], "zoom leaves the sheet's own pixels");
  assert.deepEqual(await page.locator("#tiles-grid").boundingBox().then((b) => [b.width, b.height]), [640, 120]);
  await shot(page, "grid");

  // Columns and layout change the sheet itself; columns out of range are refused as the sheet refuses them.
  await page.getByLabel("Columns").fill("5");
  await page.getByLabel("Layout").selectOption("8x16");
  await page.getByLabel("Palette").selectOption("Green screen");
  await page.locator("#tiles[data-drawn]").waitFor({ state: "attached" });
  assert.deepEqual(await size(), [40, 64]);
  await shot(page, "tall");
  await page.getByLabel("Columns").fill("0");
  assert.equal(await page.locator("#view-refusal").textContent(), "a sheet has 1 to 4096 columns, not 0");
  assert.ok(await page.getByRole("button", { name: "Download sheet" }).isDisabled());
  assert.ok(await page.getByRole("button", { name: "Download tiles" }).isEnabled());
  await shot(page, "refused");
  await page.getByLabel("Columns").fill("16");

  // Light and dark follow the system; the frame of the picture shows in both.
  const frame = {};
  for (const colorScheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme });
    frame[colorScheme] = await page.locator("#tiles-stack").evaluate((e) => getComputedStyle(e).outlineColor);
    await shot(page, colorScheme);
  }
  assert.notEqual(frame.light, frame.dark);

  assert.deepEqual(errors, []);
  for (const url of requests) assert.match(url, /^(file|blob|data):/, `a request to ${url}`);
  await context.close();
});
