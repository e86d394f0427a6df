"use strict";
// The page: the module's bytes in, tables and pictures out. Everything the libraries decide comes
// from them through the binding (web/Binding.cpp); the page only moves bytes and draws.

const moduleUrl = URL.createObjectURL(
  new Blob([document.getElementById("zedrin-module").textContent], { type: "text/javascript" }));

function loadModule() {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = moduleUrl;
    script.onload = () => ZedrinModule().then(resolve, reject);
    script.onerror = () => reject(new Error("the module did not load"));
    document.head.appendChild(script);
  });
}

const statusLine = document.getElementById("status");
const streamsBody = document.querySelector("#streams tbody");
const canvas = document.getElementById("tiles");
const report = document.getElementById("report");
const greys = [0x000000, 0x555555, 0xaaaaaa, 0xffffff];
let zedrin = null;
let image = null;  // { name, bytes, at }: at is the copy in the module's memory

function hex(value) { return "$" + value.toString(16).toUpperCase().padStart(6, "0"); }

// Copies bytes into the module's memory; the caller frees the pointer.
function toModule(bytes) {
  const at = zedrin._malloc(Math.max(1, bytes.length));
  zedrin.HEAPU8.set(bytes, at);
  return at;
}

function resultNumbers(count) {
  return Array.from(new Uint32Array(zedrin.HEAPU8.buffer, zedrin._ZedrinResultNumbers(), count));
}
function resultBytes() {
  const at = zedrin._ZedrinResultBytes();
  return zedrin.HEAPU8.slice(at, at + zedrin._ZedrinResultSize());
}
function resultText() { return zedrin.UTF8ToString(zedrin._ZedrinResultText()); }

function withText(text, use) {
  const bytes = new TextEncoder().encode(text + "\0");
  const at = toModule(bytes);
  try { return use(at); } finally { zedrin._free(at); }
}

function scan() {
  const count = zedrin._ZedrinScan(image.at, image.bytes.length, 4, 0, 0, image.bytes.length);
  if (count < 0) { statusLine.textContent = resultText(); return; }
  const numbers = resultNumbers(count * 6);
  streamsBody.replaceChildren();
  for (let i = 0; i < count; ++i) {
    const [offset, tiles, length, segments, exact, overlaps] = numbers.slice(i * 6, i * 6 + 6);
    const row = document.createElement("tr");
    row.tabIndex = 0;
    row.dataset.offset = offset;
    const cells = [hex(offset), tiles, length, segments, exact ? "exact" : "differs",
                   overlaps ? "overlaps the stream at " + hex(overlaps - 1) : ""];
    for (const text of cells) {
      const cell = document.createElement("td");
      cell.textContent = text;
      row.appendChild(cell);
    }
    streamsBody.appendChild(row);
  }
  statusLine.textContent = `${image.name}: ${count} ${count === 1 ? "stream" : "streams"}`;
}

function select(row) {
  for (const other of streamsBody.querySelectorAll("[aria-selected]")) other.removeAttribute("aria-selected");
  row.setAttribute("aria-selected", "true");
  const offset = Number(row.dataset.offset);
  const status = withText(`'${image.name}'`, (holder) =>
    zedrin._ZedrinDecode(image.at, image.bytes.length, offset, holder));
  if (status < 0) { report.textContent = resultText(); return; }
  report.textContent = resultText().replace("\r\n", "\n");
  draw(resultBytes(), 16);
}

// Planar tiles, 16 bytes a tile in two bit planes, drawn on the canvas columns tiles a row.
function draw(tiles, columns) {
  const count = tiles.length / 16;
  const rows = Math.max(1, Math.ceil(count / columns));
  canvas.width = columns * 8;
  canvas.height = rows * 8;
  canvas.style.setProperty("--width", canvas.width);
  const context = canvas.getContext("2d");
  const picture = context.createImageData(canvas.width, canvas.height);
  for (let t = 0; t < count; ++t) {
    for (let y = 0; y < 8; ++y) {
      const low = tiles[t * 16 + y], high = tiles[t * 16 + 8 + y];
      for (let x = 0; x < 8; ++x) {
        const colour = greys[((low >> (7 - x)) & 1) | (((high >> (7 - x)) & 1) << 1)];
        const at = (((Math.floor(t / columns) * 8 + y) * canvas.width) + (t % columns) * 8 + x) * 4;
        picture.data.set([colour >> 16, (colour >> 8) & 0xff, colour & 0xff, 255], at);
      }
    }
  }
  context.putImageData(picture, 0, 0);
}

async function open(file) {
  statusLine.textContent = `Reading ${file.name}…`;
  const bytes = new Uint8Array(await file.arrayBuffer());
  zedrin = zedrin || await loadModule();
  if (image) zedrin._free(image.at);
  image = { name: file.name, bytes, at: toModule(bytes) };
  report.textContent = "";
  scan();
}

document.getElementById("image").addEventListener("change", (event) => {
  if (event.target.files.length) open(event.target.files[0]);
});
streamsBody.addEventListener("click", (event) => {
  const row = event.target.closest("tr");
  if (row) select(row);
});
streamsBody.addEventListener("keydown", (event) => {
  if (event.key === "Enter" && event.target.closest("tr")) select(event.target.closest("tr"));
});
document.addEventListener("dragover", (event) => {
  event.preventDefault();
  document.body.classList.add("dropping");
});
document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
document.addEventListener("drop", (event) => {
  event.preventDefault();
  document.body.classList.remove("dropping");
  if (event.dataTransfer.files.length) open(event.dataTransfer.files[0]);
});
