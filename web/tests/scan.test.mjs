// The scan's part: the Streams table against zedrin scan --json (its options, several workers on a
// large image, a dropped file), its sorting and keys, and the decode at a typed offset against
// zedrin decompress -s, refusals included.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { basename, join, resolve } from "node:path";
import { corpus, expectedRows, noise, openPage, packed, pageFile, placedStreams, scanned, tiles, work, zedrin }
  from "./support.mjs";

const shots = resolve(pageFile, "..");

// A long stream, which holds chance candidates that the listing leaves out, and a short one after it.
function longStream() {
  const image = noise(16 * 1024, 7);
  image.set(packed(tiles(255), "long"), 1000);
  image.set(packed(tiles(9), "short"), 0x2a3b);
  const file = join(work, "long.bin");
  writeFileSync(file, image);
  return file;
}

function rowsOf(page) {
  return page.getByRole("table", { name: "Streams" }).locator("tbody tr").evaluateAll((trs) =>
    trs.map((tr) => Array.from(tr.cells, (cell) => cell.textContent)));
}

function scansEnded(page) {
  return page.evaluate(() => Number(document.getElementById("streams").dataset.scans ?? 0));
}

// Runs act, and waits for the scan it starts to end.
async function rescan(page, act) {
  const before = await scansEnded(page);
  await act();
  // (The page's policy allows no evaluated text, so the wait is a selector's.)
  await page.locator(`#streams[data-scans]:not([data-scans="${before}"])`).waitFor({ state: "attached" });
}

async function open(page, imageFile) {
  await rescan(page, () => page.getByLabel("Game image").setInputFiles(imageFile));
  await page.getByRole("status").filter({ hasText: scanned }).waitFor();
}

// What zedrin says on standard error, without its name and the help it points to.
function refusal(args) {
  const run = spawnSync(zedrin, args, { cwd: work, encoding: "utf8" });
  assert.notEqual(run.status, 0, `zedrin ${args.join(" ")} was taken`);
  return run.stderr.trim().replace(/^zedrin: /, "").replace(/; try 'zedrin \w+ --help'$/, "");
}

function clean({ requests, errors }) {
  assert.deepEqual(errors, []);
  for (const url of requests) assert.match(url, /^(file|blob|data):/, `a request to ${url}`);
}

test("the Streams table is zedrin scan's list, with Least tiles and All candidates, sorted and walked by keys",
     async () => {
  const imageFile = longStream();
  const opened = await openPage();
  const { page } = opened;
  await open(page, imageFile);
  assert.ok((await rowsOf(page)).length > 0, "the fixture holds streams");
  assert.deepEqual(await rowsOf(page), expectedRows(imageFile));
  const summary = execFileSync(zedrin, ["scan", basename(imageFile)], { cwd: work, encoding: "utf8" })
    .trim().split("\n").at(-1);
  const status = await page.getByRole("status").textContent();
  assert.equal(status.replace(/in \d+\.\d\d s/, "in T s"), summary.replace(/in \d+\.\d\d s/, "in T s"));
  await page.screenshot({ path: join(shots, "page-scan-placed.png") });

  const least = page.getByLabel("Least tiles");
  await rescan(page, async () => { await least.fill("1"); await least.press("Enter"); });
  const fewer = expectedRows(imageFile, ["--min-tiles", "1"]);
  assert.deepEqual(await rowsOf(page), fewer);
  await rescan(page, () => page.getByLabel("All candidates").check());
  const all = expectedRows(imageFile, ["--min-tiles", "1", "--all"]);
  assert.ok(all.length > fewer.length, "--all lists more of this fixture");
  assert.deepEqual(await rowsOf(page), all);
  await page.screenshot({ path: join(shots, "page-scan-all.png") });

  // A count the scan does not take leaves the list as it was and says why, as the command line does.
  for (const text of ["0", "256", "x4"]) {
    await least.fill(text);
    await least.press("Enter");
    const expected = refusal(["scan", basename(imageFile), "--min-tiles", text]).replace("scan: --min-tiles", "Least tiles");
    assert.equal(await page.getByRole("alert").textContent(), expected);
  }
  assert.deepEqual(await rowsOf(page), all);
  await page.screenshot({ path: join(shots, "page-scan-least-tiles-refused.png") });
  await rescan(page, async () => { await least.fill("4"); await least.press("Enter"); });
  await rescan(page, () => page.getByLabel("All candidates").uncheck());
  const rows = expectedRows(imageFile);
  assert.deepEqual(await rowsOf(page), rows);
  assert.equal(await page.getByRole("alert").isHidden(), true);

  // Sorting by a column's button, and back; aria-sort tells which way.
  const table = page.getByRole("table", { name: "Streams" });
  const header = (name) => table.getByRole("columnheader", { name });
  const byTiles = [...rows].sort((a, b) => Number(a[1]) - Number(b[1]));
  await header("Tiles").getByRole("button").click();
  assert.equal(await header("Tiles").getAttribute("aria-sort"), "ascending");
  assert.equal(await header("Offset").getAttribute("aria-sort"), null);
  assert.deepEqual(await rowsOf(page), byTiles);
  await header("Tiles").getByRole("button").click();
  assert.equal(await header("Tiles").getAttribute("aria-sort"), "descending");
  assert.deepEqual(await rowsOf(page), [...rows].sort((a, b) => Number(b[1]) - Number(a[1])));
  await page.screenshot({ path: join(shots, "page-scan-sorted.png") });
  await header("Offset").getByRole("button").click();
  assert.equal(await header("Offset").getAttribute("aria-sort"), "ascending");
  assert.deepEqual(await rowsOf(page), rows);

  // Keys: the arrows move from row to row, Enter selects; in the Offset field they stay the field's.
  const bodyRows = table.locator("tbody tr");
  await bodyRows.first().focus();
  await page.keyboard.press("ArrowDown");
  assert.equal(await page.evaluate(() => document.activeElement.dataset.offset), String(parseInt(rows[1][0].slice(1), 16)));
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("End");
  await page.keyboard.press("Enter");
  assert.equal(await bodyRows.last().getAttribute("aria-selected"), "true");
  const [lastOffset] = rows.at(-1);
  const report = execFileSync(zedrin, ["decompress", imageFile, "-s", lastOffset, "-o", join(work, "out.chr")],
                              { encoding: "utf8" });
  assert.equal(await page.locator("#report").textContent(), report.trimEnd());
  const field = page.getByRole("textbox", { name: "Offset" });
  await field.fill("$10");
  await field.press("ArrowUp");
  await field.press("Home");
  assert.equal(await page.evaluate(() => document.activeElement.id), "decode-offset");
  assert.equal(await bodyRows.last().getAttribute("aria-selected"), "true");
  await page.screenshot({ path: join(shots, "page-scan-selected.png") });
  clean(opened);
  await page.close();
});

test("1 MiB of noise is scanned in parts by several workers, with progress, into zedrin scan's list", async () => {
  const imageFile = join(work, "noise.bin");
  writeFileSync(imageFile, noise(1 << 20, 2025));
  const opened = await openPage();
  const { page } = opened;
  // What the status line says while the scan runs, and whether the page ran meanwhile.
  await page.evaluate(() => {
    window.seen = [];
    window.ticks = 0;
    setInterval(() => ++window.ticks, 1);
    new MutationObserver(() => window.seen.push([document.getElementById("status").textContent, window.ticks]))
      .observe(document.getElementById("status"), { childList: true, characterData: true, subtree: true });
  });
  for (const options of [[], ["--min-tiles", "1"]]) {
    const expected = expectedRows(imageFile, options);
    assert.ok(expected.length > 10, "noise holds chance candidates");
    if (options.length) {
      await rescan(page, async () => {
        await page.getByLabel("Least tiles").fill(options[1]);
        await page.getByLabel("Least tiles").press("Enter");
      });
    } else {
      await open(page, imageFile);
    }
    assert.deepEqual(await rowsOf(page), expected);
  }
  const shared = await page.evaluate(() => ({ ...document.getElementById("streams").dataset }));
  assert.ok(Number(shared.parts) > 1, `parts ${shared.parts}`);
  assert.ok(Number(shared.workers) > 1, `workers ${shared.workers}`);
  const seen = await page.evaluate(() => window.seen);
  const progress = seen.filter(([text]) => /^Scanning 'noise\.bin', \d+%$/.test(text));
  assert.ok(progress.some(([text]) => text !== "Scanning 'noise.bin', 0%"), JSON.stringify(seen));
  const first = progress[0][1], done = seen.find(([text]) => scanned.test(text))[1];
  assert.ok(done > first, "the page ran while the workers scanned");
  await page.screenshot({ path: join(shots, "page-scan-noise.png") });
  clean(opened);
  await page.close();
});

test("the corpus images give zedrin scan's list", async (t) => {
  const folder = join(corpus, "rom");
  if (!existsSync(folder)) {
    t.skip(`no corpus at ${corpus}`);
    return;
  }
  const opened = await openPage();
  const { page } = opened;
  for (const name of readdirSync(folder).sort()) {
    const imageFile = join(folder, name);
    await open(page, imageFile);
    assert.deepEqual(await rowsOf(page), expectedRows(imageFile), name);
    await rescan(page, async () => {
      await page.getByLabel("Least tiles").fill("1");
      await page.getByLabel("Least tiles").press("Enter");
    });
    assert.deepEqual(await rowsOf(page), expectedRows(imageFile, ["--min-tiles", "1"]), name);
    await page.getByLabel("Least tiles").fill("4");
  }
  await page.screenshot({ path: join(shots, "page-scan-corpus.png") });
  clean(opened);
  await page.close();
});

test("a file dropped on the page is opened as the picker opens it", async () => {
  const imageFile = placedStreams();
  const opened = await openPage();
  const { page } = opened;
  await rescan(page, () => page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], "dropped.bin"));
    for (const type of ["dragover", "drop"])
      document.body.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [...readFileSync(imageFile)]));
  assert.deepEqual(await rowsOf(page), expectedRows(imageFile));
  assert.match(await page.getByRole("status").textContent(), /^49152 offsets of 'dropped\.bin' scanned in/);
  await page.screenshot({ path: join(shots, "page-scan-dropped.png") });
  clean(opened);
  await page.close();
});

test("Decode takes an offset as zedrin decompress -s takes it, and refuses what it refuses in its words", async () => {
  const imageFile = placedStreams();
  const name = basename(imageFile);
  const opened = await openPage();
  const { page } = opened;
  await open(page, imageFile);
  await page.evaluate(() => {
    window.selections = [];
    page.on("select", (selected) => window.selections.push(selected && selected.offset));
  });
  const image = readFileSync(imageFile);
  const field = page.getByRole("textbox", { name: "Offset" });
  const decode = page.getByRole("button", { name: "Decode" });
  // The placed streams (at $0400 and $A3B1) in each way of writing an offset, and an offset of chance bytes.
  for (const text of ["$400", "0x400", "x400", "1024", "$a3b1", "X00A3B1", "7"]) {
    const out = join(work, "decoded.chr");
    const report = execFileSync(zedrin, ["decompress", name, "-s", text, "-o", out], { cwd: work, encoding: "utf8" });
    const info = JSON.parse(execFileSync(zedrin, ["info", name, "-s", text, "--json"], { cwd: work, encoding: "utf8" }));
    await field.fill(text);
    await decode.click();
    assert.equal(await page.locator("#report").textContent(), report.trimEnd(), text);
    const selected = await page.evaluate(() => ({ offset: page.selected.offset, tiles: [...page.selected.tiles],
                                                  stream: [...page.selected.stream] }));
    assert.equal(selected.offset, info.offset, text);
    assert.deepEqual(selected.tiles, [...readFileSync(out)], text);
    // The bytes the stream takes: its exact length, as zedrin info and zedrin scan count it.
    assert.deepEqual(selected.stream, [...image.subarray(info.offset, info.offset + info.length)], text);
  }
  assert.equal(await page.getByRole("alert").isHidden(), true);
  await field.press("Enter");  // Enter in the field decodes too
  const selections = await page.evaluate(() => window.selections);
  assert.deepEqual(selections.slice(-2), [7, 7]);
  await page.screenshot({ path: join(shots, "page-scan-decoded.png") });

  for (const text of ["1F0", "$", "-5", "$80000000", "$C000", "$FFFFFF", String(image.length)]) {
    await field.fill(text);
    await decode.click();
    const expected = refusal(["decompress", name, "-s", text, "-o", join(work, "refused.chr")]);
    assert.equal(await page.getByRole("alert").textContent(), expected, text);
  }
  assert.equal(await page.evaluate(() => page.selected.offset), 7, "a refusal leaves the selection");
  await page.screenshot({ path: join(shots, "page-scan-decode-refused.png") });
  clean(opened);
  await page.close();
});
