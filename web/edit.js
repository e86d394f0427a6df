// The edit's part: an edited sheet or tiles put back into the image at the selected stream, undo,
// the image and its patches from the image as opened, and Compress in the page.
{
  const edited = document.getElementById("edited");
  const room = document.getElementById("room");
  const fill = document.getElementById("fill");
  const newCount = document.getElementById("new-count");
  const putBack = document.getElementById("put-back");
  const undo = document.getElementById("undo");
  const alertBox = document.getElementById("edit-alert");
  const changes = document.getElementById("changes");
  const crc = document.getElementById("crc");
  const toPack = document.getElementById("to-pack");
  const smallest = document.getElementById("smallest");
  const imageButtons = ["download-image", "download-ips", "download-bps"].map((id) => document.getElementById(id));

  // The images before each put back of the file as opened, the last on top.
  let history = [];
  let historyOf = null;

  function refuse(text) { alertBox.textContent = text; }

  // The streams a scan listed, six numbers each as the binding gives them, by offset.
  function streamsOf(listed) {
    return new Map((listed ?? []).map((s) => [s.offset, [s.offset, s.tiles, s.length, s.segments, s.exact, s.overlaps]]));
  }

  // The end of the next scan, which setImage starts.
  let scanWaiter = null;
  page.on("streams", (listed) => {
    const waiter = scanWaiter;
    scanWaiter = null;
    waiter?.(listed);
  });

  function plural(count, noun) { return `${count} ${noun}${count === 1 ? "" : "s"}`; }
  function described(stream) { return `${plural(stream[1], "tile")}, ${plural(stream[2], "byte")}`; }

  // The streams that an edit made, took away or changed, as the scan lists them before and after.
  function streamChanges(before, after) {
    const lines = [];
    const offsets = [...new Set([...before.keys(), ...after.keys()])].sort((a, b) => a - b);
    for (const offset of offsets) {
      const was = before.get(offset), is = after.get(offset);
      if (!was) lines.push(`${hex(offset)}: a stream now, ${described(is)}`);
      else if (!is) lines.push(`${hex(offset)}: no stream now (was ${described(was)})`);
      else if (was.join() !== is.join()) lines.push(`${hex(offset)}: ${described(was)} before, ${described(is)} now`);
    }
    return lines;
  }

  async function replaceImage(bytes, said) {
    const before = streamsOf(page.streams);
    const { name, opened } = page.image;
    const scanned = new Promise((resolve) => { scanWaiter = resolve; });
    await setImage(name, bytes, opened);
    const image = page.image;
    const after = await scanned;
    // Another file opened before the scan ended: its list is no change of this edit, and the
    // edit is no news of that file.
    if (page.image !== image) return false;
    const listed = streamChanges(before, streamsOf(after));
    changes.textContent = [said, ...(listed.length ? ["Streams changed:", ...listed] : [])].join("\n");
    return true;
  }

  // One put back or undo at a time: each starts from the image that the one before left.
  let busy = false;
  async function whenFree(work) {
    if (busy) return;
    busy = true;
    const focused = document.activeElement;
    try {
      await work();
    } finally {
      busy = false;
      showState();
      // A button that has nothing more to do (Undo at the image as opened) hands the keys on to
      // the next thing to do rather than drop them on the page.
      if (focused?.disabled && (focused === undo || focused === putBack)) (putBack.disabled ? edited : putBack).focus();
    }
  }

  // The stream put back or undone stays selected, decoded from the new image, for the next edit of
  // it: listed or typed, as it was selected (the scan part's decodeAt).
  function selectAgain(offset) {
    if (offset !== null && offset !== undefined) decodeAt(hex(offset));
  }

  async function putBackEdit() {
    refuse("");
    const image = page.image, selected = page.selected;
    const file = edited.files[0];
    if (!image || !selected || selected.offset === null || !file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    // Another file opened, or another stream selected, while the edit was read: put back nothing.
    if (page.image !== image || page.selected !== selected) return;
    const name = file.name;
    // A sheet is read with the colours and layout the view writes sheets with, as zedrin insert
    // reads one with the --palette and --layout 8x16 it was written with: a paint program that
    // drops the sheet's record of them leaves nothing else to say what they were.
    const { palette, tall } = page.sheetOptions();
    const status = withBytes(new Uint8Array(new Uint32Array(palette).buffer), (colours) =>
      withBytes(bytes, (at) => withText(image.name, (imageName) => withText(name, (newName) =>
        withText(room.value.trim(), (roomText) => withText(fill.value.trim(), (fillText) =>
          zedrin._ZedrinInsert(image.at, image.bytes.length, selected.offset, at, bytes.length, imageName,
                               newName, roomText, fillText, newCount.checked ? 1 : 0, colours, tall ? 1 : 0)))))));
    if (status < 0) {
      refuse(resultText());
      return;
    }
    const [unchanged, changed] = resultNumbers(2);
    const report = resultText();
    if (unchanged) {
      changes.textContent = report;
      return;
    }
    const newImage = resultBytes();
    history.push(image.bytes);
    historyOf = image.opened;
    if (await replaceImage(newImage, `${report}\n${plural(changed, "byte")} changed`)) selectAgain(selected.offset);
  }

  async function undoLast() {
    if (!history.length || historyOf !== page.image?.opened) return;
    refuse("");
    const offset = page.selected?.offset;
    if (await replaceImage(history.pop(), "Undone: the image as it was before the last put back")) selectAgain(offset);
  }

  function baseName(name) { return name.replace(/\.[^.]*$/, "") || name; }

  function downloadPatch(bps) {
    const image = page.image;
    const status = withBytes(image.opened, (from) =>
      zedrin._ZedrinPatch(from, image.opened.length, image.at, image.bytes.length, bps ? 1 : 0));
    if (status < 0) {
      refuse(resultText());
      return;
    }
    download(resultBytes(), `${baseName(image.name)}.${bps ? "bps" : "ips"}`);
  }

  function crcOf(bytes) {
    withBytes(bytes, (at) => zedrin._ZedrinCrc32(at, bytes.length));
    return resultText();
  }

  // A file read while another is chosen, or Smallest changed, gives way to the later.
  let packing = 0;
  // The file chosen was refused: a change of the view's colours or layout, which the refusal may
  // have named, packs it again (a picker does not report the same file chosen twice).
  let packRefused = false;
  async function pack() {
    const call = ++packing;
    const file = toPack.files[0];
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    await moduleReady();
    if (call !== packing) return;
    refuse("");
    const name = file.name;
    // A sheet is read with the view's colours and layout, as for a put back.
    const { palette, tall } = page.sheetOptions();
    const status = withBytes(new Uint8Array(new Uint32Array(palette).buffer), (colours) =>
      withBytes(bytes, (at) => withText(name, (fileName) =>
        zedrin._ZedrinPack(at, bytes.length, smallest.checked ? 1 : 0, fileName, colours, tall ? 1 : 0))));
    packRefused = status < 0;
    if (status < 0) {
      refuse(resultText());
      return;
    }
    const numbers = resultNumbers(5);
    const report = resultText();
    const both = resultBytes();
    page.selected = { name: baseName(name), offset: null, tiles: both.slice(0, numbers[0]),
                      stream: both.slice(numbers[0]), report, numbers };
    page.emit("select", page.selected);
  }

  function showState() {
    const image = page.image;
    putBack.disabled = !image || !page.selected || page.selected.offset === null || !edited.files.length;
    undo.disabled = !image || !history.length || historyOf !== image.opened;
    for (const button of imageButtons) button.disabled = !image;
  }

  page.on("image", (image) => {
    // Another file opened: its edits start afresh.
    if (historyOf !== image.opened) {
      history = [];
      historyOf = image.opened;
      changes.textContent = "";
      refuse("");
    }
    crc.textContent = `CRC-32 ${crcOf(image.opened)} as opened, ${crcOf(image.bytes)} now`;
    showState();
  });
  page.on("select", showState);
  edited.addEventListener("change", showState);
  putBack.addEventListener("click", () => whenFree(putBackEdit));
  undo.addEventListener("click", () => whenFree(undoLast));
  imageButtons[0].addEventListener("click", () => download(page.image.bytes, page.image.name));
  imageButtons[1].addEventListener("click", () => downloadPatch(false));
  imageButtons[2].addEventListener("click", () => downloadPatch(true));
  toPack.addEventListener("change", pack);
  smallest.addEventListener("change", pack);
  page.on("sheet-options", () => { if (packRefused) pack(); });

  // Ctrl+Z (Cmd+Z) takes back the last put back, except where a text field takes the key itself.
  document.addEventListener("keydown", (event) => {
    if (event.key.toLowerCase() !== "z" || !(event.ctrlKey || event.metaKey) || event.shiftKey || event.altKey)
      return;
    const target = event.target;
    const typing = target.isContentEditable || target.tagName === "TEXTAREA" ||
                   (target.tagName === "INPUT" && !["checkbox", "radio", "button", "file", "submit", "reset",
                                                     "range", "color"].includes(target.type));
    if (typing) return;
    event.preventDefault();
    whenFree(undoLast);
  });
}
