// The page's scan and Compress beside the command line's, in one run on the same cores: zedrin.html
// in Debian's Chromium (playwright-core from web/tests) and zedrin and zedrin_bench of the release
// build. Each scan of the page goes the way a person's does: a file chosen in `Game image`, timed
// in the page from the input's change to the Streams table and the status line of the finished
// list, with every core the page uses; the CPU time is that of all the browser's processes.
// Compress is the module's ZedrinCompress of the first 255 tiles of the banks that zedrin_bench
// codes. Pin the run to some cores with taskset: the browser, its workers and zedrin inherit them.
//
//   node bench/web-bench.mjs [ROUNDS]      (default 5; medians of the rounds)
//   e.g. taskset -c 0,1 node bench/web-bench.mjs
//
// ZEDRIN_PAGE, ZEDRIN, ZEDRIN_BENCH, ZEDRIN_CORPUS_DIR and CHROMIUM override the paths.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { createRequire } from "node:module";
import { availableParallelism, tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
const { chromium } = createRequire(join(root, "web/tests/package.json"))("playwright-core");
const pageFile = process.env.ZEDRIN_PAGE ?? join(root, "build/web/zedrin.html");
const zedrin = process.env.ZEDRIN ?? join(root, "build/release/cli/zedrin");
const zedrinBench = process.env.ZEDRIN_BENCH ?? join(root, "build/release/bench/zedrin_bench");
const corpus = process.env.ZEDRIN_CORPUS_DIR ?? join(root, "../shared/corpus");
const rounds = Number(process.argv[2] ?? 5);
const work = mkdtempSync(join(tmpdir(), "zedrin-web-bench-"));
const megabyte = 1 << 20;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The seeded generator of the page's tests, so that the noise is the same bytes in every run.
function noise(size, seed) {
  const bytes = new Uint8Array(size);
  let state = seed >>> 0;
  for (let i = 0; i < size; ++i) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

function pack(tiles) {
  writeFileSync(join(work, "tiles.chr"), tiles);
  execFileSync(zedrin, ["compress", join(work, "tiles.chr"), "-o", join(work, "tiles.pk"), "-q"]);
  return readFileSync(join(work, "tiles.pk"));
}

// As the scan's benchmark makes it: the corpus banks of 64 tiles and more one after another until
// 1 MiB is full, each followed by a packed stream of its first 64 tiles, at odd and even offsets.
function corpusImage() {
  const folder = join(corpus, "chr");
  const banks = readdirSync(folder).sort().map((name) => readFileSync(join(folder, name)))
    .filter((bank) => bank.length >= 64 * 16);
  const parts = [];
  let size = 0;
  for (let k = 0; size < megabyte; ++k) {
    const bank = banks[k % banks.length];
    const part = [bank, pack(bank.subarray(0, 64 * 16))];
    if (k % 2 === 0) part.push(Buffer.from([0xea]));
    for (const bytes of part) { parts.push(bytes); size += bytes.length; }
  }
  return Buffer.concat(parts).subarray(0, megabyte);
}

// CPU seconds of this process's descendants (the browser's processes; their threads included).
const ticks = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));
function childrenCpu() {
  const parent = new Map(), cpu = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(name), Number(fields[1]));
      cpu.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch { /* a process that has ended meanwhile */ }
  }
  let total = 0;
  for (const [pid, used] of cpu) {
    for (let up = parent.get(pid); up !== undefined; up = parent.get(up))
      if (up === process.pid) { total += used; break; }
  }
  return total / ticks;
}

// zedrin scan of a file: wall and CPU seconds (bash's time, to the millisecond), medians of the
// rounds.
function nativeScan(file, extra = []) {
  const walls = [], cpus = [];
  for (let round = 0; round < rounds; ++round) {
    const timing = spawnSync("bash", ["-c", 'TIMEFORMAT="%3R %3U %3S"; time "$@" >/dev/null 2>&1', "bash",
                                      zedrin, "scan", file, ...extra], { encoding: "utf8" }).stderr;
    const [wall, user, system] = timing.trim().split(/\s+/).map(Number);
    walls.push(wall);
    cpus.push(user + system);
  }
  return { wall: median(walls), cpu: median(cpus) };
}

// The page's scan of a file chosen in Game image: from the input's change to the finished list
// (as many rows as zedrin scan lists, and a status line that names the file and no progress).
async function pageScan(page, bytes, label, expected) {
  const walls = [], cpus = [];
  for (let round = 0; round < rounds; ++round) {
    const name = `${label}-${round}.bin`;
    writeFileSync(join(work, name), bytes);
    const done = page.evaluate(([name, expected]) => new Promise((resolve) => {
      let start = null;
      document.addEventListener("change", () => { start = performance.now(); }, { capture: true, once: true });
      const table = document.querySelector('table[aria-label="Streams"]');
      const status = document.querySelector('[role="status"]');
      const finished = () => start !== null && table.tBodies[0].rows.length === expected &&
        status.textContent.includes(name) && !/…|%/.test(status.textContent);
      const observer = new MutationObserver(() => {
        if (!finished()) return;
        observer.disconnect();
        resolve(performance.now() - start);
      });
      observer.observe(document.body, { childList: true, subtree: true, characterData: true });
    }), [name, expected]);
    const cpuBefore = childrenCpu();
    await page.getByLabel("Game image").setInputFiles(join(work, name));
    walls.push((await done) / 1000);
    cpus.push(childrenCpu() - cpuBefore);
  }
  return { wall: median(walls), cpu: median(cpus) };
}

// ZedrinCompress of 255 tiles, seconds a call: the median of rounds of 200 calls.
async function moduleCompress(page, tiles) {
  return page.evaluate(([planar, rounds]) => {
    const at = toModule(new Uint8Array(planar));
    for (let i = 0; i < 20; ++i) zedrin._ZedrinCompress(at, planar.length, 0);
    const times = [];
    for (let round = 0; round < rounds; ++round) {
      const start = performance.now();
      for (let i = 0; i < 200; ++i) zedrin._ZedrinCompress(at, planar.length, 0);
      times.push((performance.now() - start) / 200 / 1000);
    }
    const length = zedrin._ZedrinResultSize();
    zedrin._free(at);
    return { time: times.sort((a, b) => a - b)[rounds >> 1], length };
  }, [[...tiles], rounds]);
}

// zedrin_bench's Compress of the same banks: CPU time of one thread, medians of the rounds.
function nativeCompress() {
  if (!existsSync(zedrinBench)) return new Map();
  const report = JSON.parse(execFileSync(zedrinBench, [
    "--benchmark_filter=^Compress/.*bank_255_tiles$", `--benchmark_repetitions=${rounds}`,
    "--benchmark_report_aggregates_only=true", "--benchmark_format=json"], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }));
  const seconds = { ns: 1e-9, us: 1e-6, ms: 1e-3, s: 1 };
  // One round gives no aggregates, only the run itself.
  return new Map(report.benchmarks.filter((b) => b.aggregate_name === "median" || rounds === 1)
    .map((b) => [b.run_name.replace(/^Compress\//, ""), b.cpu_time * seconds[b.time_unit]]));
}

const ms = (seconds) => (seconds * 1000).toFixed(seconds < 0.01 ? 2 : 1) + " ms";
const us = (seconds) => (seconds * 1e6).toFixed(0) + " µs";
const cpusAllowed = readFileSync("/proc/self/status", "utf8").match(/^Cpus_allowed_list:\s*(.*)$/m)[1];
console.log(`cores: ${availableParallelism()} (${cpusAllowed}); load ${readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}; ` +
            `${rounds} rounds, medians`);

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
  args: process.getuid?.() === 0 ? ["--no-sandbox"] : [],
});
try {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(pageFile).href);
  // The module's start, once, before anything is timed.
  writeFileSync(join(work, "start.bin"), noise(4096, 7));
  await page.getByLabel("Game image").setInputFiles(join(work, "start.bin"));
  await page.getByRole("status").filter({ hasText: "start.bin", hasNotText: /…|%/ }).waitFor();

  const images = [["1 MiB of seeded noise", "noise", noise(megabyte, 25)]];
  if (existsSync(join(corpus, "chr"))) images.push(["1 MiB of corpus banks and their streams", "corpus", corpusImage()]);
  else console.log(`(no corpus at ${corpus}: the corpus image is left out)`);

  console.log("\n| scan | streams | zedrin scan, wall | its CPU | one thread, wall | page, wall | its CPU | page / zedrin |");
  console.log("| --- | --- | --- | --- | --- | --- | --- | --- |");
  for (const [title, label, bytes] of images) {
    const file = join(work, `${label}.bin`);
    writeFileSync(file, bytes);
    const expected = JSON.parse(execFileSync(zedrin, ["scan", file, "--json"], { stdio: ["ignore", "pipe", "ignore"] })).length;
    const native = nativeScan(file);
    const nativeOne = nativeScan(file, ["--threads", "1"]);
    const paged = await pageScan(page, bytes, label, expected);
    console.log(`| ${title} | ${expected} | ${ms(native.wall)} | ${ms(native.cpu)} | ${ms(nativeOne.wall)} | ` +
                `${ms(paged.wall)} | ${ms(paged.cpu)} | ` +
                `${(paged.wall / native.wall).toFixed(2)}x |`);
  }

  if (existsSync(join(corpus, "chr"))) {
    const native = nativeCompress();
    console.log("\n| Compress of 255 tiles | stream | zedrin_bench, CPU | page's ZedrinCompress | page / native |");
    console.log("| --- | --- | --- | --- | --- |");
    const banks = [["bank", "little-things-hello-ca65.chr"], ["level_bank", "nes-scribbles-composite-level.chr"],
                   ["game_bank", "jeznes-graphics.chr"], ["many_segments_bank", "8bitworkshop-road.chr"]];
    for (const [key, name] of banks) {
      const tiles = readFileSync(join(corpus, "chr", name)).subarray(0, 255 * 16);
      const paged = await moduleCompress(page, tiles);
      const nativeTime = native.get(`${key}_255_tiles`);
      console.log(`| \`${name}\` | ${paged.length} bytes | ${nativeTime === undefined ? "-" : us(nativeTime)} | ` +
                  `${us(paged.time)} | ${nativeTime === undefined ? "-" : (paged.time / nativeTime).toFixed(2) + "x"} |`);
    }
  }
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
