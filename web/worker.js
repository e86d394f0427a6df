// A worker of the scan: a module of its own (its script comes before this one in the worker's),
// which checks one part of an image at a time and sends back its candidates. The page joins the parts' candidates
// into the listing with the library's join, so that no part decides what another part's
// candidates hide.
const ready = ZedrinModule();

self.onmessage = async (event) => {
  const zedrin = await ready;
  const { job, part, from, to, minTiles } = event.data;
  const at = zedrin._malloc(Math.max(1, part.length));
  zedrin.HEAPU8.set(part, at);
  const count = zedrin._ZedrinCandidates(at, part.length, from, to, minTiles);
  zedrin._free(at);
  if (count < 0) {
    self.postMessage({ job, refused: zedrin.UTF8ToString(zedrin._ZedrinResultText()) });
    return;
  }
  // Five numbers a candidate (ZedrinCandidates), copied out of the module's memory to be handed over.
  const numbers = new Uint32Array(zedrin.HEAPU8.buffer, zedrin._ZedrinResultNumbers(), count * 5).slice();
  self.postMessage({ job, numbers }, [numbers.buffer]);
};
