// The page as a whole: every control found by the name a screen reader says, and a layout that
// holds from a phone's width to a wide screen, in light and dark.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { noise, openPage, pageFile, scanned, work } from "./support.mjs";

const shots = resolve(pageFile, "..");

// Each control of the page by its role and exact name, and the fields by their labels (the file
// pickers by label alone, having no role of their own to look them up by).
const controls = [
  ["textbox", "Least tiles"], ["checkbox", "All candidates"], ["table", "Streams"],
  ["textbox", "Offset"], ["button", "Decode"], ["img", "Tiles"], ["spinbutton", "Zoom"], ["checkbox", "Grid"],
  ["spinbutton", "Columns"], ["combobox", "Layout"], ["button", "Copy report"], ["button", "Download sheet"],
  ["button", "Download tiles"], ["button", "Download stream"], ["button", "Download assembler"],
  ["textbox", "Room"], ["textbox", "Fill"], ["checkbox", "Another tile count"],
  ["button", "Put back"], ["button", "Undo"], ["button", "Download image"], ["button", "Download IPS patch"],
  ["button", "Download BPS patch"], ["checkbox", "Smallest"],
];
const labelled = ["Game image", "Least tiles", "All candidates", "Offset", "Zoom", "Grid", "Columns", "Layout",
                  "Colour 0", "Colour 1", "Colour 2", "Colour 3", "Edited sheet or tiles", "Room", "Fill",
                  "Another tile count", "Tiles to pack", "Smallest"];

test("every control is found by its exact name, by role and by label", async () => {
  const { page, errors } = await openPage();
  for (const [role, name] of controls)
    assert.equal(await page.getByRole(role, { name, exact: true }).count(), 1, `${role} ${name}`);
  for (const name of labelled)
    assert.equal(await page.getByLabel(name, { exact: true }).count(), 1, `labelled ${name}`);
  assert.equal(await page.getByRole("status").count(), 1);
  assert.deepEqual(errors, []);
  await page.close();
});

test("from a phone's width to a wide screen the page never scrolls sideways; a long list scrolls in its frame",
     async () => {
  const { page, errors } = await openPage();
  // Noise holds more streams of a tile or more than a screen has rows.
  const imageFile = join(work, "layout-noise.bin");
  writeFileSync(imageFile, noise(1 << 20, 8));
  await page.getByLabel("Least tiles").fill("1");
  await page.getByLabel("Game image").setInputFiles(imageFile);
  await page.getByRole("status").filter({ hasText: scanned }).waitFor();
  await page.getByRole("table", { name: "Streams" }).locator("tbody tr").nth(1).click();
  await page.locator("#tiles[data-drawn]").waitFor({ state: "attached" });
  for (const [width, height] of [[360, 740], [1920, 1080]]) {
    await page.setViewportSize({ width, height });
    for (const colorScheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme });
      const [pageWidth, windowWidth, listShown, listHeight] = await page.evaluate(() => {
        const frame = document.getElementById("streams-frame");
        return [document.documentElement.scrollWidth, window.innerWidth, frame.clientHeight, frame.scrollHeight];
      });
      assert.equal(pageWidth, windowWidth, `${width} ${colorScheme}`);
      assert.ok(listShown < listHeight, `the list scrolls in its frame at ${width}`);
      await page.screenshot({ path: join(shots, `page-layout-${width}-${colorScheme}.png`), fullPage: true });
    }
  }
  assert.deepEqual(errors, []);
  await page.close();
});
