// What the page's tests share: zedrin.html opened from disk in Debian's Chromium, the command line
// to hold it to, and fixtures made here. Needs build/web/zedrin.html (the web preset) and zedrin
// (ZEDRIN, or the release build).
import { before, after } from "node:test";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

// From the module's URL: Debian 12's Node (18) has no import.meta.dirname.
export const root = resolve(decodeURIComponent(new URL(".", import.meta.url).pathname), "../..");
export const pageFile = process.env.ZEDRIN_PAGE ?? join(root, "build/web/zedrin.html");
export const zedrin = process.env.ZEDRIN ?? join(root, "build/release/cli/zedrin");
export const corpus = process.env.ZEDRIN_CORPUS_DIR ?? join(root, "../shared/corpus");
export const work = mkdtempSync(join(tmpdir(), "zedrin-web-"));

// Bytes of a seeded generator, so that a failure shows again on the next run.
export function noise(size, seed) {
  const bytes = new Uint8Array(size);
  let state = seed >>> 0;
  for (let i = 0; i < size; ++i) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

// Tiles that a game might hold: runs and stripes of the four colours, different in each tile.
export function tiles(count) {
  const bytes = new Uint8Array(count * 16);
  for (let t = 0; t < count; ++t)
    for (let y = 0; y < 8; ++y) {
      bytes[t * 16 + y] = y < (t % 8) ? 0xff : (0x0f << (t % 4)) & 0xff;
      bytes[t * 16 + 8 + y] = (y + t) % 3 === 0 ? 0xf0 : 0x00;
    }
  return bytes;
}

export function packed(tileBytes, name) {
  const tileFile = join(work, `${name}.chr`), streamFile = join(work, `${name}.bin`);
  writeFileSync(tileFile, tileBytes);
  execFileSync(zedrin, ["compress", tileFile, "-o", streamFile, "-q"]);
  return readFileSync(streamFile);
}

// Random bytes with streams placed in them: one near the start, one at an odd offset near the end.
export function placedStreams() {
  const image = noise(48 * 1024, 25);
  image.set(packed(tiles(40), "forty"), 0x0400);
  image.set(packed(tiles(9), "nine"), 0xa3b1);
  const file = join(work, "placed.bin");
  writeFileSync(file, image);
  return file;
}

// What the status line says once a scan has ended: zedrin scan's summary.
export const scanned = /streams? found$/;

export function hex(value) { return "$" + value.toString(16).toUpperCase().padStart(6, "0"); }

// The rows of the table as the command line's list gives them; options: more of zedrin scan's.
export function expectedRows(imageFile, options = []) {
  const listed = JSON.parse(execFileSync(zedrin, ["scan", imageFile, "--json", ...options],
                                         { stdio: ["ignore", "pipe", "ignore"] }));
  return listed.map((s) => [hex(s.offset), String(s.tiles), String(s.length), String(s.segments),
                            s.exact ? "exact" : "differs",
                            s.overlaps === undefined ? "" : "overlaps the stream at " + hex(s.overlaps)]);
}

// One browser a test file, started before its first test.
export let browser;
before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: process.getuid?.() === 0 ? ["--no-sandbox"] : [],
  });
});
after(async () => { await browser?.close(); });

// context: a browser context of the test's own (to grant it permissions), else a new one.
export async function openPage(context = browser) {
  const page = await context.newPage();
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  await page.goto(pathToFileURL(pageFile).href);
  return { page, requests, errors };
}

