// The view's part: the selected stream's report and its tiles as a picture.
const canvas = document.getElementById("tiles");
const report = document.getElementById("report");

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

page.on("select", (selected) => {
  if (!selected) {
    report.textContent = "";
    return;
  }
  report.textContent = selected.report.replace("\r\n", "\n");
  draw(selected.tiles, 16);
});
