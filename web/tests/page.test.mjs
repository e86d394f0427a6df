// zedrin.html opened from disk in Debian's Chromium, held to the command line's answers on the
// same bytes. Needs build/web/zedrin.html (the web preset) and zedrin (ZEDRIN, or the release build).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const root = resolve(import.meta.dirname, "../..");
const pageFile = process.env.ZEDRIN_PAGE ?? join(root, "build/web/zedrin.html");
const zedrin = process.env.ZEDRIN ?? join(root, "build/release/cli/zedrin");
const corpus = process.env.ZEDRIN_CORPUS_DIR ?? join(root, "../shared/corpus");
const work = mkdtempSync(join(tmpdir(), "zedrin-web-"));

// Bytes of a seeded generator, so that a failure shows again on the next run.
function noise(size, seed) {
  const bytes = new Uint8Array(size);
  let state = seed >>> 0;
  for (let i = 0; i < size; ++i) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

// Tiles that a game might hold: runs and stripes of the four colours, different in each tile.
function tiles(count) {
  const bytes = new Uint8Array(count * 16);
  for (let t = 0; t < count; ++t)
    for (let y = 0; y < 8; ++y) {
      bytes[t * 16 + y] = y < (t % 8) ? 0xff : (0x0f << (t % 4)) & 0xff;
      bytes[t * 16 + 8 + y] = (y + t) % 3 === 0 ? 0xf0 : 0x00;
    }
  return bytes;
}

function packed(tileBytes, name) {
  const tileFile = join(work, `${name}.chr`), streamFile = join(work, `${name}.bin`);
  writeFileSync(tileFile, tileBytes);
  execFileSync(zedrin, ["compress", tileFile, "-o", streamFile, "-q"]);
  return readFileSync(streamFile);
}

// Random bytes with streams placed in them: one near the start, one at an odd offset near the end.
function placedStreams() {
  const image = noise(48 * 1024, 25);
  image.set(packed(tiles(40), "forty"), 0x0400);
  image.set(packed(tiles(9), "nine"), 0xa3b1);
  const file = join(work, "placed.bin");
  writeFileSync(file, image);
  return file;
}

function hex(value) { return "$" + value.toString(16).toUpperCase().padStart(6, "0"); }

// The rows of the table as the command line's list gives them.
function expectedRows(imageFile) {
  const listed = JSON.parse(execFileSync(zedrin, ["scan", imageFile, "--json"], { stdio: ["ignore", "pipe", "ignore"] }));
  return listed.map((s) => [hex(s.offset), String(s.tiles), String(s.length), String(s.segments),
                            s.exact ? "exact" : "differs",
                            s.overlaps === undefined ? "" : "overlaps the stream at " + hex(s.overlaps)]);
}

let browser;
before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: process.getuid?.() === 0 ? ["--no-sandbox"] : [],
  });
});
after(async () => { await browser?.close(); });

async function openPage() {
  const page = await browser.newPage();
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  await page.goto(pathToFileURL(pageFile).href);
  return { page, requests, errors };
}

const images = [
  { name: "streams placed in random bytes", file: placedStreams },
  { name: "a corpus image", file: () => join(corpus, "rom/nrom-template.nes"), corpus: true },
];

for (const { name, file, corpus: needsCorpus } of images) {
  test(`the Streams table and the decode of ${name} are the command line's`, async (t) => {
    if (needsCorpus && !existsSync(join(corpus, "rom"))) {
      t.skip(`no corpus at ${corpus}`);
      return;
    }
    const imageFile = file();
    const expected = expectedRows(imageFile);
    if (!needsCorpus) assert.ok(expected.length > 0, "the fixture holds streams");

    const { page, requests, errors } = await openPage();
    await page.getByLabel("Game image").setInputFiles(imageFile);
    const table = page.getByRole("table", { name: "Streams" });
    await page.getByRole("status").filter({ hasText: /streams?$/ }).waitFor();
    const rows = await table.locator("tbody tr").evaluateAll((trs) =>
      trs.map((tr) => Array.from(tr.cells, (cell) => cell.textContent)));
    assert.deepEqual(rows, expected);

    // The last stream decoded: the report of zedrin decompress, and a picture of 16 tiles a row.
    // (The corpus's images are games without packed streams: there the list is empty on both sides.)
    if (expected.length > 0) {
      const [offset, tileCount] = expected.at(-1);
      await table.locator("tbody tr").last().click();
      const report = execFileSync(zedrin, ["decompress", imageFile, "-s", offset, "-o", join(work, "out.chr")],
                                  { encoding: "utf8" });
      assert.equal(await page.locator("#report").textContent(), report.trimEnd());
      const size = await page.getByRole("img", { name: "Tiles" }).evaluate((c) => [c.width, c.height]);
      assert.deepEqual(size, [128, Math.ceil(Number(tileCount) / 16) * 8]);
    }

    assert.deepEqual(errors, []);
    for (const url of requests) assert.match(url, /^(file|blob|data):/, `a request to ${url}`);
    await page.screenshot({ path: join(resolve(pageFile, ".."), `page-${needsCorpus ? "corpus" : "placed"}.png`) });
    await page.close();
  });
}

// The binding's sheet and Compress, which the page has no controls for yet, called as the page
// will call them, against the files of zedrin decompress --png and zedrin compress (--smallest).
test("the module's sheet and packed streams are the command line's bytes", async () => {
  // Rows of a few common bytes at random, where the smallest packing finds a shorter stream.
  const rowBytes = [0x00, 0x00, 0x00, 0xff, 0x0f, 0xf0, 0x3c];
  const tileBytes = noise(40 * 16, 1).map((b) => rowBytes[b % rowBytes.length]);
  const tileFile = join(work, "binding.chr");
  writeFileSync(tileFile, tileBytes);
  const expected = {};
  for (const [name, extra] of [["default", []], ["smallest", ["--smallest"]]]) {
    const out = join(work, `binding-${name}.bin`);
    execFileSync(zedrin, ["compress", tileFile, "-o", out, "-q", ...extra]);
    expected[name] = [...readFileSync(out)];
  }
  const imageFile = join(work, "binding-image.bin");
  writeFileSync(imageFile, Buffer.from(expected.default));
  const sheetFiles = {};
  for (const [name, extra] of [["plain", []], ["tall", ["--layout", "8x16", "--columns", "5"]]]) {
    sheetFiles[name] = join(work, `binding-${name}.png`);
    execFileSync(zedrin, ["decompress", imageFile, "-o", join(work, "binding-out.chr"), "-q",
                          "--png", sheetFiles[name], ...extra]);
  }

  const { page, errors } = await openPage();
  await page.getByLabel("Game image").setInputFiles(imageFile);
  await page.getByRole("status").filter({ hasText: /streams?$/ }).waitFor();
  const got = await page.evaluate((planar) => {
    const at = toModule(new Uint8Array(planar));
    const palette = zedrin._malloc(16);
    new Uint32Array(zedrin.HEAPU8.buffer, palette, 4).set(greys);
    const call = (status) => (status < 0 ? "refused: " + resultText() : [...resultBytes()]);
    const outcome = {
      default: call(zedrin._ZedrinCompress(at, planar.length, 0)),
      smallest: call(zedrin._ZedrinCompress(at, planar.length, 1)),
      plain: call(zedrin._ZedrinSheet(at, planar.length, 16, 0, palette)),
      tall: call(zedrin._ZedrinSheet(at, planar.length, 5, 1, palette)),
      noColumns: call(zedrin._ZedrinSheet(at, planar.length, 0, 0, palette)),
    };
    zedrin._free(palette);
    zedrin._free(at);
    return outcome;
  }, [...tileBytes]);
  assert.deepEqual(got.default, expected.default);
  assert.deepEqual(got.smallest, expected.smallest);
  assert.notDeepEqual(got.smallest, got.default, "the fixture packs smaller than the default");
  assert.deepEqual(got.plain, [...readFileSync(sheetFiles.plain)]);
  assert.deepEqual(got.tall, [...readFileSync(sheetFiles.tall)]);
  assert.match(got.noColumns, /^refused: /);
  assert.deepEqual(errors, []);
  await page.close();
});
