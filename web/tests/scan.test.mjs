// The Streams table and the decode of a row, held to the command line's answers on the same bytes.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { corpus, expectedRows, openPage, pageFile, placedStreams, work, zedrin } from "./support.mjs";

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

