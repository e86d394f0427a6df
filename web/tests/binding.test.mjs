// The module's own answers, called from the page's context, against the command line's files.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { noise, openPage, work, zedrin } from "./support.mjs";

// The binding's sheet and Compress called as the page calls them, against the files of zedrin decompress --png and zedrin compress (--smallest).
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
  await page.getByRole("status").filter({ hasText: /streams? found$/ }).waitFor();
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
