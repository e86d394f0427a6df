// The scan's part: the Streams table of the open image, scanned in parts by workers and joined by
// the library; the decode of the row selected, or of an offset typed as the command line takes it.
const streamsTable = document.getElementById("streams");
const streamsBody = streamsTable.querySelector("tbody");
const streamsFrame = document.getElementById("streams-frame");
const leastTiles = document.getElementById("least-tiles");
const allCandidates = document.getElementById("all-candidates");
const offsetField = document.getElementById("decode-offset");
const scanAlert = document.getElementById("scan-alert");

// Below this a second worker costs more than it saves, as for the command line's threads.
const sharedOffsets = 256 * 1024;
// More parts than workers, so that the workers finish together and progress moves; a part small
// enough that its copy costs nothing next to checking it.
const partsPerWorker = 4;
const partOffsetsAtLeast = 64 * 1024;
// Workers beyond this gain little: each starts a module of its own and takes a copy of its part.
const mostWorkers = 16;
// The module's script and the worker's in one: a worker of a page opened from a file may not
// import the module's blob: script, which belongs to no origin.
const workerUrl = URL.createObjectURL(new Blob(
  [document.getElementById("zedrin-module").textContent, "\n", document.getElementById("zedrin-worker").textContent],
  { type: "text/javascript" }));
const scanWorkers = [];  // { worker, busy }, started as parts need them
let scanning = null;     // the scan under way: { job, image, minTiles, all, parts, next, numbers, ranBy, start }
let lastJob = 0;
let streams = [];        // the listed streams: { offset, tiles, length, segments, exact, overlaps }
let sortKey = "offset", sortAscending = true;

function showRefusal(text) {
  scanAlert.textContent = text;
  scanAlert.hidden = !text;
}

// Tells the other parts that a scan ended: streams as listed, or null where it was refused.
function scanEnded(listed) {
  page.streams = listed;
  page.emit("streams", listed);
}

function quotedName(name) { return `'${name}'`; }

function scan() {
  const image = page.image;
  if (!image) return;
  const minTiles = withText(leastTiles.value, (text) => zedrin._ZedrinLeastTiles(text));
  if (minTiles < 0) {
    showRefusal(resultText());
    scanEnded(null);
    return;
  }
  showRefusal("");
  const size = image.bytes.length;
  const workers = Math.max(1, Math.min(navigator.hardwareConcurrency || 1, mostWorkers));
  const partOffsets = size < sharedOffsets ? size
                                           : Math.max(partOffsetsAtLeast, Math.ceil(size / (workers * partsPerWorker)));
  const parts = [];
  for (let from = 0; from < size; from += partOffsets) parts.push([from, Math.min(size, from + partOffsets)]);
  scanning = { job: ++lastJob, image, minTiles, all: allCandidates.checked, parts, next: 0, numbers: [],
               ranBy: new Set(), start: performance.now() };
  streamsTable.setAttribute("aria-busy", "true");
  if (parts.length === 0) {
    finishScan();
    return;
  }
  setStatus(`Scanning ${quotedName(image.name)}, 0%`);
  while (scanWorkers.length < Math.min(workers, parts.length)) startWorker();
  for (const entry of scanWorkers) if (!entry.busy) feed(entry);
}

function startWorker() {
  const entry = { worker: new Worker(workerUrl), busy: false, index: scanWorkers.length };
  entry.worker.onmessage = (event) => {
    entry.busy = false;
    const { job, numbers, refused } = event.data;
    if (scanning && job === scanning.job) {
      if (refused !== undefined) {
        scanning = null;
        streamsTable.removeAttribute("aria-busy");
        showRefusal(refused);
        scanEnded(null);
      } else {
        scanning.numbers.push(numbers);
        scanning.ranBy.add(entry.index);
        const done = scanning.numbers.length, total = scanning.parts.length;
        if (done === total) finishScan();
        else setStatus(`Scanning ${quotedName(scanning.image.name)}, ${Math.floor((100 * done) / total)}%`);
      }
    }
    feed(entry);
  };
  entry.worker.onerror = (event) => {
    event.preventDefault();
    showRefusal(`the scan stopped: ${event.message}`);
    scanning = null;
    streamsTable.removeAttribute("aria-busy");
    scanEnded(null);
  };
  scanWorkers.push(entry);
}

// Hands the worker the next part of the scan under way, with the bytes it reads.
function feed(entry) {
  if (!scanning || scanning.next === scanning.parts.length) return;
  const [from, to] = scanning.parts[scanning.next++];
  const bytes = scanning.image.bytes;
  const part = bytes.slice(from, zedrin._ZedrinPartEnd(to, bytes.length));
  entry.busy = true;
  entry.worker.postMessage({ job: scanning.job, part, from, to, minTiles: scanning.minTiles }, [part.buffer]);
}

function finishScan() {
  const { image, all, parts, numbers, ranBy, start } = scanning;
  scanning = null;
  const candidates = new Uint32Array(numbers.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of numbers) {
    candidates.set(part, at);
    at += part.length;
  }
  const count = withBytes(new Uint8Array(candidates.buffer),
                          (pointer) => zedrin._ZedrinListStreams(pointer, candidates.length / 5, all ? 1 : 0));
  streamsTable.removeAttribute("aria-busy");
  if (count < 0) {
    showRefusal(resultText());
    scanEnded(null);
    return;
  }
  const listed = resultNumbers(count * 6);
  streams = [];
  for (let i = 0; i < count; ++i) {
    const [offset, tiles, length, segments, exact, overlaps] = listed.slice(i * 6, i * 6 + 6);
    streams.push({ offset, tiles, length, segments, exact, overlaps });
  }
  // How the scan was shared out, for whoever wants to see that every core took part, and the scans
  // ended so far, for whoever waits for the next.
  streamsTable.dataset.parts = parts.length;
  streamsTable.dataset.workers = ranBy.size;
  streamsTable.dataset.scans = Number(streamsTable.dataset.scans ?? 0) + 1;
  showStreams();
  const seconds = (performance.now() - start) / 1000;
  withText(image.name, (name) => zedrin._ZedrinScanSummary(image.bytes.length, name, seconds, count));
  setStatus(resultText());
  scanEnded(streams);
}

const sortValue = {
  offset: (s) => s.offset, tiles: (s) => s.tiles, length: (s) => s.length, segments: (s) => s.segments,
  exact: (s) => s.exact, overlaps: (s) => s.overlaps,
};

function showStreams() {
  const selected = page.selected?.offset;
  const sorted = streams.map((s, i) => [sortValue[sortKey](s), i, s]);
  sorted.sort((a, b) => (a[0] - b[0]) * (sortAscending ? 1 : -1) || a[1] - b[1]);
  const rows = sorted.map(([, , s]) => {
    const row = document.createElement("tr");
    row.tabIndex = -1;
    row.dataset.offset = s.offset;
    if (s.offset === selected) row.setAttribute("aria-selected", "true");
    const cells = [hex(s.offset), s.tiles, s.length, s.segments, s.exact ? "exact" : "differs",
                   s.overlaps ? "overlaps the stream at " + hex(s.overlaps - 1) : ""];
    for (const text of cells) {
      const cell = document.createElement("td");
      cell.textContent = text;
      row.appendChild(cell);
    }
    return row;
  });
  streamsBody.replaceChildren(...rows);
  // One row is reached by Tab, the selected one or else the first; the arrows move among them.
  const current = streamsBody.querySelector("[aria-selected]") ?? streamsBody.rows[0];
  if (current) current.tabIndex = 0;
}

function markSelected(offset) {
  let marked = null;
  for (const row of streamsBody.rows) {
    if (Number(row.dataset.offset) === offset) {
      row.setAttribute("aria-selected", "true");
      marked = row;
    } else {
      row.removeAttribute("aria-selected");
    }
  }
  // Tab comes back to the row marked, however it was selected.
  if (marked) for (const row of streamsBody.rows) row.tabIndex = row === marked ? 0 : -1;
}

// Decodes the stream at the offset that text gives; a refusal is shown in the command line's words.
function decodeAt(text) {
  const image = page.image;
  if (!image) return false;
  const status = withText(text, (offsetText) =>
    withText(image.name, (name) => zedrin._ZedrinDecode(image.at, image.bytes.length, offsetText, name)));
  if (status < 0) {
    showRefusal(resultText());
    return false;
  }
  showRefusal("");
  const numbers = resultNumbers(6);
  const offset = numbers[5];
  // stream: the bytes the stream takes in the image, its exact length as zedrin scan and info count
  // it (numbers[2], the bits read rounded up to a byte), without what lies past the image's end.
  page.selected = { name: `${image.name}-${hex(offset).slice(1)}`, offset, numbers, report: resultText(),
                    tiles: resultBytes(), stream: image.bytes.slice(offset, offset + numbers[2]) };
  markSelected(offset);
  page.emit("select", page.selected);
  return true;
}

function select(row) {
  if (!decodeAt(hex(Number(row.dataset.offset)))) return;
  for (const other of streamsBody.rows) other.tabIndex = -1;
  row.tabIndex = 0;
}

function moveTo(row) {
  if (!row) return;
  for (const other of streamsBody.rows) other.tabIndex = -1;
  row.tabIndex = 0;
  row.focus();
}

// A stream packed in the page is no row of the table: no row stays marked as the one shown.
page.on("select", (selected) => markSelected(selected?.offset ?? null));
page.on("image", () => {
  streams = [];
  streamsBody.replaceChildren();
  scan();
});
leastTiles.addEventListener("change", scan);
allCandidates.addEventListener("change", scan);
document.getElementById("scan-options").addEventListener("submit", (event) => {
  event.preventDefault();
  scan();
});
document.getElementById("decode-form").addEventListener("submit", (event) => {
  event.preventDefault();
  if (!page.image) showRefusal("Choose a game image first.");
  else decodeAt(offsetField.value);
});

for (const button of streamsTable.querySelectorAll("th button")) {
  button.addEventListener("click", () => {
    const key = button.dataset.key;
    sortAscending = key === sortKey ? !sortAscending : true;
    sortKey = key;
    for (const header of streamsTable.querySelectorAll("th")) {
      header.removeAttribute("aria-sort");
      header.querySelector(".sort-mark").textContent = "";
    }
    button.parentElement.setAttribute("aria-sort", sortAscending ? "ascending" : "descending");
    button.querySelector(".sort-mark").textContent = sortAscending ? " ▲" : " ▼";
    showStreams();
  });
}

streamsBody.addEventListener("click", (event) => {
  const row = event.target.closest("tr");
  if (row) select(row);
});
// Keys on the rows only: a text field keeps its own.
streamsBody.addEventListener("keydown", (event) => {
  const row = event.target.closest("tr");
  if (!row || event.altKey || event.ctrlKey || event.metaKey) return;
  const rows = streamsBody.rows;
  const step = Math.max(1, Math.floor(streamsFrame.clientHeight / (row.offsetHeight || 1)) - 1);
  const moves = {
    ArrowDown: () => row.nextElementSibling,
    ArrowUp: () => row.previousElementSibling,
    Home: () => rows[0],
    End: () => rows[rows.length - 1],
    PageDown: () => rows[Math.min(rows.length - 1, row.sectionRowIndex + step)],
    PageUp: () => rows[Math.max(0, row.sectionRowIndex - step)],
  };
  if (event.key === "Enter" || event.key === " ") select(row);
  else if (moves[event.key]) moveTo(moves[event.key]());
  else return;
  event.preventDefault();
});
