// The view's part: the selected stream's report, its tiles as the sheet the command line writes,
// what lies under the pointer, and the stream in each form the command line writes it.
{
  const canvas = document.getElementById("tiles");
  const gridLines = document.getElementById("tiles-grid");
  const report = document.getElementById("report");
  const pixelLine = document.getElementById("pixel");
  const refusal = document.getElementById("view-refusal");
  const zoomInput = document.getElementById("zoom");
  const gridBox = document.getElementById("grid");
  const columnsInput = document.getElementById("columns");
  const layoutSelect = document.getElementById("layout");
  const paletteSelect = document.getElementById("palette");
  const colourInputs = [0, 1, 2, 3].map((i) => document.getElementById(`colour-${i}`));
  const buttons = {
    copy: document.getElementById("copy-report"),
    sheet: document.getElementById("download-sheet"),
    tiles: document.getElementById("download-tiles"),
    stream: document.getElementById("download-stream"),
    assembler: document.getElementById("download-assembler"),
  };
  const maxZoom = 16;

  // Colours 0-3, darkest first as the default greys.
  const palettes = [
    ["Greys", greys],
    ["Green screen", [0x0f380f, 0x306230, 0x8bac0f, 0x9bbc0f]],
    ["Pale greens", [0x081820, 0x346856, 0x88c070, 0xe0f8d0]],
    ["Sky and bricks", [0x5c94fc, 0xc84c0c, 0xfc9838, 0x000000]],
  ];
  for (const [name] of [...palettes, ["Custom"]]) paletteSelect.add(new Option(name, name));

  // The sheet drawn now: its PNG bytes and size, or null while there is none.
  let sheet = null;
  let drawing = 0;
  // The zoom stays as it was while its field holds no zoom (half typed, or out of range).
  let zoom = Number(zoomInput.value);

  const colourText = (rgb) => "#" + rgb.toString(16).padStart(6, "0");
  const palette = () => colourInputs.map((input) => parseInt(input.value.slice(1), 16));
  const tall = () => layoutSelect.value === "8x16";
  const columns = () => Number(columnsInput.value);

  function setPalette(colours) {
    colours.forEach((rgb, i) => { colourInputs[i].value = colourText(rgb); });
  }

  // The library's sheet of the selected tiles with the options shown, or its refusal.
  function makeSheet(tiles) {
    return withBytes(tiles, (at) => {
      const colours = zedrin._malloc(16);
      try {
        new Uint32Array(zedrin.HEAPU8.buffer, colours, 4).set(palette());
        if (zedrin._ZedrinSheet(at, tiles.length, columns(), tall() ? 1 : 0, colours) < 0)
          return { refused: resultText() };
        const [width, height] = resultNumbers(2);
        return { bytes: resultBytes(), width, height };
      } finally {
        zedrin._free(colours);
      }
    });
  }

  function showZoom() {
    const z = zoom;
    for (const element of [canvas, gridLines]) {
      element.style.width = `${canvas.width * z}px`;
      element.style.height = `${canvas.height * z}px`;
    }
    gridLines.style.setProperty("--cell", `${8 * z}px`);
  }

  function zoomBy(step) {
    zoom = Math.min(maxZoom, Math.max(1, zoom + step));
    zoomInput.value = zoom;
    showZoom();
  }

  function enable(selected) {
    for (const button of Object.values(buttons)) button.disabled = !selected;
    buttons.sheet.disabled = !selected || !sheet;
  }

  // The picture is the sheet itself, decoded by the browser: its layout, columns and colours are
  // the library's, pixel for pixel.
  function redraw() {
    const selected = page.selected;
    pixelLine.textContent = "";
    if (!selected) {
      sheet = null;
      canvas.width = canvas.height = 0;
      refusal.textContent = "";
      showZoom();
      enable(null);
      return;
    }
    const made = makeSheet(selected.tiles);
    if (made.refused) {
      sheet = null;
      refusal.textContent = made.refused;
      enable(selected);
      return;
    }
    sheet = made;
    refusal.textContent = "";
    canvas.width = sheet.width;
    canvas.height = sheet.height;
    showZoom();
    enable(selected);
    const mine = ++drawing;
    delete canvas.dataset.drawn;
    createImageBitmap(new Blob([sheet.bytes], { type: "image/png" }),
                      { colorSpaceConversion: "none", premultiplyAlpha: "none" })
      .then((bitmap) => {
        if (mine === drawing) {
          canvas.getContext("2d").drawImage(bitmap, 0, 0);
          canvas.dataset.drawn = "";
        }
        bitmap.close();
      })
      .catch((error) => setStatus(`The picture could not be drawn: ${error.message}`));
  }

  // What the pixel under the pointer belongs to, as the library places tiles on the sheet.
  function describePixel(event) {
    const selected = page.selected;
    const box = canvas.getBoundingClientRect();
    if (!selected || !sheet || box.width === 0) return;
    const x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
    const y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) {
      pixelLine.textContent = "";
      return;
    }
    const found = withBytes(selected.tiles, (at) =>
      zedrin._ZedrinTileAt(at, selected.tiles.length, columns(), tall() ? 1 : 0, x, y));
    if (found < 0) {
      pixelLine.textContent = resultText();
      return;
    }
    if (found === 0) {
      pixelLine.textContent = `No tile at (${x}, ${y}) of the sheet`;
      return;
    }
    const [tile, column, row, colour, place] = resultNumbers(5);
    const tileHex = "$" + tile.toString(16).toUpperCase().padStart(2, "0");
    pixelLine.textContent = `Tile ${tile} (${tileHex}), pixel (${column}, ${row}), colour ${colour}: ` +
      `bytes ${hex(place)} to ${hex(place + 15)} of the tiles`;
  }

  function assembler(selected) {
    const status = withBytes(selected.stream, (at) =>
      zedrin._ZedrinAssembler(at, selected.stream.length, selected.tiles.length));
    if (status < 0) throw new Error(resultText());
    return resultBytes();
  }

  // Plus and minus zoom wherever a person is not typing.
  function typing(target) {
    if (target.isContentEditable || target.tagName === "TEXTAREA" || target.tagName === "SELECT") return true;
    return target.tagName === "INPUT" &&
      !["checkbox", "radio", "button", "submit", "reset", "color", "file", "range"].includes(target.type);
  }

  setPalette(greys);
  page.sheetOptions = () => ({ palette: palette(), tall: tall() });
  page.on("select", (selected) => {
    report.textContent = selected ? selected.report.replace("\r\n", "\n") : "";
    redraw();
  });
  columnsInput.addEventListener("input", redraw);
  layoutSelect.addEventListener("input", () => {
    redraw();
    page.emit("sheet-options");
  });
  paletteSelect.addEventListener("input", () => {
    const chosen = palettes.find(([name]) => name === paletteSelect.value);
    if (chosen) setPalette(chosen[1]);
    redraw();
    page.emit("sheet-options");
  });
  for (const input of colourInputs)
    input.addEventListener("input", () => {
      const colours = palette();
      const same = palettes.find(([, set]) => set.every((rgb, i) => rgb === colours[i]));
      paletteSelect.value = same ? same[0] : "Custom";
      redraw();
      page.emit("sheet-options");
    });
  zoomInput.addEventListener("input", () => {
    const typed = Number(zoomInput.value);
    if (!Number.isInteger(typed) || typed < 1 || typed > maxZoom) return;
    zoom = typed;
    showZoom();
  });
  gridBox.addEventListener("input", () => { gridLines.hidden = !gridBox.checked; });
  canvas.addEventListener("mousemove", describePixel);
  canvas.addEventListener("mouseleave", () => { pixelLine.textContent = ""; });
  canvas.parentElement.addEventListener("wheel", (event) => {
    if (event.deltaY === 0) return;
    event.preventDefault();
    zoomBy(event.deltaY < 0 ? 1 : -1);
  }, { passive: false });
  document.addEventListener("keydown", (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey || typing(event.target)) return;
    const step = { "+": 1, "=": 1, "-": -1, "\u2212": -1 }[event.key];
    if (!step) return;
    event.preventDefault();
    zoomBy(step);
  });

  buttons.copy.addEventListener("click", () => {
    navigator.clipboard.writeText(page.selected.report)
      .catch((error) => setStatus(`The report could not be put on the clipboard: ${error.message}`));
  });
  buttons.sheet.addEventListener("click", () => download(sheet.bytes, `${page.selected.name}.png`, "image/png"));
  buttons.tiles.addEventListener("click", () => download(page.selected.tiles, `${page.selected.name}.chr`));
  buttons.stream.addEventListener("click", () => download(page.selected.stream, `${page.selected.name}.pk`));
  buttons.assembler.addEventListener("click", () =>
    download(assembler(page.selected), `${page.selected.name}.s`, "text/plain"));
}
