// The scan's part: the Streams table of the open image, and the decode of the row selected.
const streamsBody = document.querySelector("#streams tbody");

function scan() {
  const image = page.image;
  const count = zedrin._ZedrinScan(image.at, image.bytes.length, 4, 0, 0, image.bytes.length);
  if (count < 0) { setStatus(resultText()); return; }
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
  setStatus(`${image.name}: ${count} ${count === 1 ? "stream" : "streams"}`);
}

function select(row) {
  for (const other of streamsBody.querySelectorAll("[aria-selected]")) other.removeAttribute("aria-selected");
  row.setAttribute("aria-selected", "true");
  const image = page.image;
  const offset = Number(row.dataset.offset);
  const status = withText(`'${image.name}'`, (holder) =>
    zedrin._ZedrinDecode(image.at, image.bytes.length, offset, holder));
  if (status < 0) {
    page.selected = null;
    page.emit("select", null);
    setStatus(resultText());
    return;
  }
  const numbers = resultNumbers(5);
  page.selected = { name: `${image.name}-${hex(offset).slice(1)}`, offset, numbers, report: resultText(),
                    tiles: resultBytes(), stream: image.bytes.slice(offset, offset + numbers[2]) };
  page.emit("select", page.selected);
}

page.on("image", scan);
streamsBody.addEventListener("click", (event) => {
  const row = event.target.closest("tr");
  if (row) select(row);
});
streamsBody.addEventListener("keydown", (event) => {
  if (event.key === "Enter" && event.target.closest("tr")) select(event.target.closest("tr"));
});
