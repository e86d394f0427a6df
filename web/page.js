"use strict";
// The page's core: the module, the image that is open, the stream that is selected, and the events
// the parts of the page (scan.js, view.js, edit.js) listen to. Everything the libraries decide comes
// from them through the binding (web/*Binding.cpp); the page only moves bytes and draws.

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

// The one module of the page, loaded by the first part that needs it.
let moduleLoading = null;
function moduleReady() {
  moduleLoading ??= loadModule().then((module) => { zedrin = module; });
  return moduleLoading;
}

const statusLine = document.getElementById("status");
const greys = [0x000000, 0x555555, 0xaaaaaa, 0xffffff];
let zedrin = null;

// What the parts share. image: { name, bytes, at, opened } (at: the copy of bytes in the module's
// memory; opened: the bytes as the file was opened, before any edit was put back), replaced as a
// whole when another image is opened or an edit is put back. selected: the stream shown, or null:
// { name, offset, tiles, stream, report, numbers }: name, the base of its downloads' names; offset,
// where it lies in the image (null for a stream packed in the page); tiles, its planar tiles;
// stream, its packed bytes: in an image, the bytes it takes there, its exact length as zedrin scan
// and zedrin info count it (the bits read rounded up to a byte, numbers[2]), none past the image's
// end; report, the library's report of it; numbers, those of the decode (ZedrinDecode: tiles,
// bytes consumed, length, bytes past the end, segments, offset).
const page = {
  image: null,
  selected: null,
  listeners: new Map(),
  // streams: what the last scan listed ({ offset, tiles, length, segments, exact, overlaps }), or
  // null where it was refused.
  streams: null,
  // The colours (four 0xRRGGBB) and layout (tall: 8 x 16) that a sheet downloaded now is written
  // with, as the view shows them; an edited sheet is read back with the same.
  sheetOptions: () => ({ palette: greys, tall: false }),
  // event: "image" (a new page.image; the scan runs again), "streams" (a scan ended, page.streams
  // set), "select" (page.selected changed), "sheet-options" (what page.sheetOptions gives changed).
  on(event, listener) {
    if (!this.listeners.has(event)) this.listeners.set(event, []);
    this.listeners.get(event).push(listener);
  },
  emit(event, value) {
    for (const listener of this.listeners.get(event) ?? []) listener(value);
  },
};

function setStatus(text) { statusLine.textContent = text; }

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

function withBytes(bytes, use) {
  const at = toModule(bytes);
  try { return use(at); } finally { zedrin._free(at); }
}

// Offers bytes as a file to save.
function download(bytes, name, type = "application/octet-stream") {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// Makes bytes the open image, under name, and tells the parts. opened: the bytes as the file was
// opened, when an edit of it is put back.
async function setImage(name, bytes, opened = bytes) {
  await moduleReady();
  if (page.image) zedrin._free(page.image.at);
  page.image = { name, bytes, at: toModule(bytes), opened };
  page.selected = null;
  page.emit("image", page.image);
  page.emit("select", null);
}

async function openFile(file) {
  setStatus(`Reading ${file.name}…`);
  await setImage(file.name, new Uint8Array(await file.arrayBuffer()));
}

document.getElementById("image").addEventListener("change", (event) => {
  if (event.target.files.length) openFile(event.target.files[0]);
});
document.addEventListener("dragover", (event) => {
  event.preventDefault();
  document.body.classList.add("dropping");
});
document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
document.addEventListener("drop", (event) => {
  event.preventDefault();
  document.body.classList.remove("dropping");
  if (event.dataTransfer.files.length) openFile(event.dataTransfer.files[0]);
});
